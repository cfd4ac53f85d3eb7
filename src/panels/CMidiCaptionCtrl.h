#pragma once

#include "binding/ItemInfo.h"
#include "panels/CMidiWnd.h"
#include "panels/FieldPainting.h"

#include <QWidget>

#include <functional>

/// The caption of a panel (kind 1): the panel's title on the caption colours, with a soft
/// gradient in a grid and plain (or, when the panel is not in use, as a disabled field) in a
/// strip. When the section has a use box, clicking the caption toggles it.
class CMidiCaptionCtrl : public CMidiWnd<QWidget>
{
  public:
    explicit CMidiCaptionCtrl(CPanel *panel);

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override;
    ControlKind GetKind() const override { return ControlKind::Caption; }
    const ItemInfo &GetInfo() const override { return m_info; }
    void Receive(const CMidiBuffer &) override {}
    void Request() override {}

    /// Replaces the text the caption shows (the window's own titles: page names, board names).
    void SetTitle(const std::string &title);
    /// The hidden use box the caption toggles (null for none; owned by the panel).
    void SetLinkedCheck(IMidiWnd *box);
    /// What a click does to the linked box (set by whoever provides check boxes).
    void SetToggle(std::function<void()> toggle) { m_toggle = std::move(toggle); }
    /// Where the title is drawn, and the title as drawn there: whole, or shortened to fit, in
    /// which case the tooltip holds it whole.
    QRect TitleRect() const;
    FittedText DrawnTitle() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void Toggle();
    void UpdateTitleTip();

    CaptionInfo m_info;
    IMidiWnd *m_linked = nullptr; // not owned
    std::function<void()> m_toggle;
};
