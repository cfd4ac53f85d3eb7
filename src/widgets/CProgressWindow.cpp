/*
 * Shows the progress of an operation in a window-modal dialog while the event loop keeps running.
 * The operation sets the range, calls Show with its ICancel object, advances the bar and finally
 * calls Hide. A Cancel click and an accepted Escape both end in OnCancel, which only passes the
 * request on, so the window stays until Hide is called.
 */
#include "widgets/CProgressWindow.h"

#include "device/ICancel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CProgressWindow::CProgressWindow(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_owner(owner)
{
    // Shown without blocking the caller; input to the owner waits while it is on show.
    setWindowModality(Qt::WindowModal);
    m_text = new QLabel(this);
    m_text->setMinimumWidth(260);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 0);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so without this Enter could press Cancel.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &CProgressWindow::OnCancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);
}

CProgressWindow::~CProgressWindow() = default;

void CProgressWindow::SetRange(int steps)
{
    // A range of 0 shows the busy bar of an operation whose length is unknown.
    m_bar->setRange(0, steps > 0 ? steps : 0);
    // Needed when the old value still fits the new range: 3 of 10 would otherwise stay at 3 of 5.
    m_bar->setValue(0);
}

void CProgressWindow::Step()
{
    if (m_bar->maximum() > 0 && m_bar->value() < m_bar->maximum()) {
        m_bar->setValue(m_bar->value() + 1);
    }
}

void CProgressWindow::Show(const std::string &title, const std::string &text, ICancel &cancel)
{
    // Kept until Hide or the next Show, so the object must live that long.
    m_cancel = &cancel;
    setWindowTitle(QString::fromStdString(title));
    m_text->setText(QString::fromStdString(text));
    // An earlier operation may have left it disabled, so EnableCancel(false) only lasts when
    // called after Show.
    m_cancelButton->setEnabled(true);
    // The size must be settled first, because the centring below uses rect().
    adjustSize();
    if (m_owner) {
        const QRect owner = m_owner->window()->geometry();
        move(owner.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void CProgressWindow::SetText(const std::string &text)
{
    m_text->setText(QString::fromStdString(text));
}

void CProgressWindow::EnableCancel(bool enable)
{
    m_cancelButton->setEnabled(enable);
}

void CProgressWindow::Hide()
{
    m_cancel = nullptr;
    hide();
}

QString CProgressWindow::Text() const
{
    return m_text->text();
}

void CProgressWindow::reject()
{
    // Escape and the close box: the same as Cancel while it is enabled.
    if (m_cancelButton->isEnabled()) {
        OnCancel();
    }
}

void CProgressWindow::OnCancel()
{
    ICancel *cancel = m_cancel;
    if (cancel != nullptr) {
        cancel->Cancel();
    }
}
