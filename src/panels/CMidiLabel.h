#pragma once

#include "binding/ItemInfo.h"
#include "panels/CMidiWnd.h"
#include "panels/FieldPainting.h"

#include <QWidget>

/// A label (kind 2): a title, a header (bold, on the lightened caption colours) or, with an
/// empty title, a spacer that draws only its background. Bound to nothing.
class CMidiLabel : public CMidiWnd<QWidget>
{
  public:
    explicit CMidiLabel(CPanel *panel);

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override;
    ControlKind GetKind() const override { return ControlKind::Label; }
    const ItemInfo &GetInfo() const override { return m_info; }
    void Receive(const CMidiBuffer &) override {}
    void Request() override {}

    /// The colours of the label's look: text and background.
    QColor TextColor() const;
    QColor BackgroundColor() const;
    /// Where the title is drawn, and the title as drawn there: whole, or shortened to fit, in
    /// which case the tooltip holds it whole.
    QRect TitleRect() const;
    FittedText DrawnTitle() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void UpdateTitleTip();

    ItemInfo m_info;
};
