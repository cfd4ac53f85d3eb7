#pragma once

#include "binding/CCheckBinding.h"
#include "panels/CBoundControl.h"

#include <QAbstractButton>

#include <memory>

/// The check box (kind 8) of "check" and the hidden use box behind a caption: a 14 x 14 framed
/// box with a tick, or a yellow "M" for a mute box and a green "S" for a solo box, and in a grid
/// the title to its right. A click, each click of a double-click and the box's hot key toggle it
/// and send through its CCheckBinding; a use box greys its whole panel while cleared.
class CMidiCheckBox : public CBoundControl<CCheckBinding, QAbstractButton>
{
  public:
    explicit CMidiCheckBox(CPanel *panel);

    ControlKind GetKind() const override { return ControlKind::Check; }
    bool IsChecked() const { return m_binding && m_binding->Checked(); }

    /// Toggles and sends as a click does (also what the caption of a use box calls).
    void Click();
    /// The window text: the title (grid) or nothing (strip) until the first change, then the
    /// title followed by " checked" or " not checked".
    QString WindowText() const override { return m_windowText; }
    /// The box's rectangle in widget pixels.
    QRect BoxRect() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void Created() override;
    void OnChanged() override;
    bool IsGrid() const;

    QString m_windowText;
};
