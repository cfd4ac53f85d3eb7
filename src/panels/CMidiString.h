#pragma once

#include "binding/CStringBinding.h"
#include "panels/CBoundControl.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <memory>

/// The text field (kind 7) of "string": a framed field showing its text, one character per
/// parameter. A click, Enter or F2 opens an in-place editor limited to the field's characters;
/// typing a character opens it with that character typed. Enter or leaving the editor commits
/// (the field sends every character through its CStringBinding); Escape cancels.
class CMidiString : public CBoundControl<CStringBinding>
{
  public:
    explicit CMidiString(CPanel *panel);
    ~CMidiString() override;

    ControlKind GetKind() const override { return ControlKind::String; }
    /// The window text: the field's text.
    QString Text() const;
    QString WindowText() const override { return Text(); }

    /// Opens the in-place editor holding the current text, all of it selected.
    void OpenEditor();
    /// The in-place editor while it is open, else null.
    QLineEdit *Editor() const { return m_editor.data(); }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    /// Closes the editor; commit takes its text, takeFocus gives the focus back to the field.
    void CloseEditor(bool commit, bool takeFocus);

    QPointer<QLineEdit> m_editor; // a child while open
};
