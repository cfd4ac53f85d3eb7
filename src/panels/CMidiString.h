#pragma once

#include "binding/CStringBinding.h"
#include "panels/CMidiWnd.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <memory>

/// The text field (kind 7) of "string": a framed field showing its text, one character per
/// parameter. A click, Enter or F2 opens an in-place editor limited to the field's characters;
/// typing a character opens it with that character typed. Enter or leaving the editor commits
/// (the field sends every character through its CStringBinding); Escape cancels.
class CMidiString : public CMidiWnd<QWidget>
{
  public:
    explicit CMidiString(CPanel *panel);
    ~CMidiString() override;

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override;
    ControlKind GetKind() const override { return ControlKind::String; }
    const ItemInfo &GetInfo() const override;
    void Receive(const CMidiBuffer &message) override;
    void Request() override;

    /// The control's logic (null before Create).
    CStringBinding *Binding() { return m_binding.get(); }
    const CStringBinding *Binding() const { return m_binding.get(); }
    /// The window text: the field's text.
    QString Text() const;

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
    void Changed();

    std::unique_ptr<CStringBinding> m_binding;
    QPointer<QLineEdit> m_editor; // a child while open
};
