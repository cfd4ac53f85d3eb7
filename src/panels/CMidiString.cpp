#include "panels/CMidiString.h"

#include "panels/CMidiEditAccessible.h"
#include "panels/FieldPainting.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <functional>

namespace {
/// The single-line editor opened over a text field: Enter commits, Escape cancels, and losing
/// the focus commits (except to its own context menu).
class CInPlaceEdit : public QLineEdit
{
  public:
    explicit CInPlaceEdit(QWidget *parent) : QLineEdit(parent) {}

    std::function<void()> onCommit;
    std::function<void()> onCancel;
    std::function<void()> onFocusLost;

  protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onCommit) {
                onCommit();
            }
            return;
        case Qt::Key_Escape:
            if (onCancel) {
                onCancel();
            }
            return;
        default:
            QLineEdit::keyPressEvent(event);
        }
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason && onFocusLost) {
            onFocusLost();
        }
    }
};

bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
} // namespace

CMidiString::CMidiString(CPanel *panel) : CBoundControl<CStringBinding>(panel)
{
    CMidiEditAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
}

CMidiString::~CMidiString()
{
    // The editor is a child; its focus-loss callback must not reach a half-destroyed field.
    if (auto *editor = static_cast<CInPlaceEdit *>(m_editor.data())) {
        editor->onFocusLost = nullptr;
    }
}

QString CMidiString::Text() const
{
    return m_binding ? QString::fromLatin1(m_binding->Text()) : QString();
}

void CMidiString::OpenEditor()
{
    if (!m_binding) {
        return;
    }
    if (m_editor) {
        m_editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto *editor = new CInPlaceEdit(this);
    editor->setFont(font());
    editor->setFrame(false);
    editor->setTextMargins(Px(2), 0, 0, 0);
    editor->setGeometry(rect().adjusted(1, 1, -1, -1));
    // Each character is one 7-bit data byte: only ASCII can be typed.
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x00-\\x7F]*")), editor));
    editor->setMaxLength(m_binding->Chars());
    editor->setText(Text().left(m_binding->Chars()));
    editor->selectAll();
    editor->onCommit = [this] { CloseEditor(true, true); };
    editor->onCancel = [this] { CloseEditor(false, true); };
    editor->onFocusLost = [this] { CloseEditor(true, false); };
    m_editor = editor;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

void CMidiString::CloseEditor(bool commit, bool takeFocus)
{
    auto *editor = static_cast<CInPlaceEdit *>(m_editor.data());
    if (editor == nullptr) {
        return;
    }
    // Forgotten first: hiding the editor moves the focus, which must not close it again.
    m_editor = nullptr;
    editor->onFocusLost = nullptr;
    const QString text = editor->text();
    if (takeFocus) {
        setFocus(Qt::OtherFocusReason);
    }
    editor->hide();
    editor->deleteLater();
    if (commit && m_binding) {
        m_binding->Commit(text.toLatin1().toStdString());
    }
    Changed();
}

void CMidiString::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const PanelColors colors = Colors();
    const bool enabledLook = DrawsEnabled();
    PaintFieldFrame(painter, rect(), hasFocus(), enabledLook, colors);
    painter.setFont(font());
    painter.setPen(enabledLook ? colors.Role(ColorRole::ControlText) : colors.DisabledText());
    painter.drawText(rect().translated(Px(4), -Px(1)),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text());
}

void CMidiString::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        OpenEditor();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CMidiString::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        OpenEditor();
        return;
    }
    if (IsArrowKey(key)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    if (!command && !typed.isEmpty() && typed.at(0).isPrint()) {
        OpenEditor();
        if (m_editor) {
            QKeyEvent copy(event->type(), key, event->modifiers(), typed, event->isAutoRepeat(),
                           static_cast<quint16>(event->count()));
            QCoreApplication::sendEvent(m_editor.data(), &copy);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMidiString::focusInEvent(QFocusEvent *)
{
    update();
}

void CMidiString::focusOutEvent(QFocusEvent *)
{
    update();
}
