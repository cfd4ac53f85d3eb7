#pragma once

#include "binding/CCheckBinding.h"
#include "panels/CMidiWnd.h"

#include <QAbstractButton>

#include <memory>

/// The check box (kind 8) of "check" and the hidden use box behind a caption: a 14 x 14 framed
/// box with a tick, or a yellow "M" for a mute box and a green "S" for a solo box, and in a grid
/// the title to its right. A click, each click of a double-click and the box's hot key toggle it
/// and send through its CCheckBinding; a use box greys its whole panel while cleared.
class CMidiCheckBox : public CMidiWnd<QAbstractButton>
{
  public:
    explicit CMidiCheckBox(CPanel *panel);

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override;
    ControlKind GetKind() const override { return ControlKind::Check; }
    const ItemInfo &GetInfo() const override;
    void Receive(const CMidiBuffer &message) override;
    void OnHotKey(int keyCode) override;
    void Request() override;
    int EnablingValue() const override;

    /// The control's logic (null before Create).
    CCheckBinding *Binding() { return m_binding.get(); }
    const CCheckBinding *Binding() const { return m_binding.get(); }
    bool IsChecked() const { return m_binding && m_binding->Checked(); }

    /// Toggles and sends as a click does (also what the caption of a use box calls).
    void Click();
    /// The window text: the title (grid) or nothing (strip) until the first change, then the
    /// title followed by " checked" or " not checked".
    QString WindowText() const { return m_windowText; }
    /// The box's rectangle in widget pixels.
    QRect BoxRect() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void Changed();
    bool IsGrid() const;

    std::unique_ptr<CCheckBinding> m_binding;
    QString m_windowText;
};
