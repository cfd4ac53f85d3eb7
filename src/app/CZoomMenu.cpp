/*
 * Turns the zoom table into menu actions and reports each pick as a percent through the callback,
 * without changing its own state. The constructor creates all actions and their shortcuts; AddTo
 * only places them in a menu. Check marks and the limits of Zoom In and Zoom Out follow m_current,
 * which moves only when SetCurrent is called, so whoever applies the zoom has to call it
 * afterwards.
 */
#include "app/CZoomMenu.h"

#include "app/ZoomSteps.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

CZoomMenu::CZoomMenu(QWidget &window, std::function<void(int)> choose)
    : QObject(&window), m_window(window), m_choose(std::move(choose))
{
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    for (const int step : kZoomSteps) {
        QAction *action = m_group->addAction(QStringLiteral("%1 %").arg(step));
        action->setCheckable(true);
        action->setData(step);
        // Connected to triggered, not toggled: setChecked in SetCurrent emits toggled only, so
        // refreshing the marks never calls m_choose again.
        connect(action, &QAction::triggered, this, [this, step] { m_choose(step); });
        m_steps[step] = action;
    }
    m_in = new QAction(QStringLiteral("Zoom &In"), this);
    m_in->setShortcuts(
        {QKeySequence(QKeySequence::ZoomIn), QKeySequence(QStringLiteral("Ctrl+="))});
    // m_current is read when the action fires, so the step starts from the latest SetCurrent, for
    // example 100 to 125.
    connect(m_in, &QAction::triggered, this, [this] { m_choose(NextZoomPercent(m_current, 1)); });
    m_out = new QAction(QStringLiteral("Zoom &Out"), this);
    m_out->setShortcuts({QKeySequence(QKeySequence::ZoomOut)});
    connect(m_out, &QAction::triggered, this, [this] { m_choose(NextZoomPercent(m_current, -1)); });
    m_actual = new QAction(QStringLiteral("&Actual Size"), this);
    m_actual->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    connect(m_actual, &QAction::triggered, this, [this] { m_choose(kDefaultZoomPercent); });
    // The keys work wherever the focus is in the window, with the menu closed.
    for (QAction *action : {m_in, m_out, m_actual}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut is live only while its action belongs to a widget, hence the window as well
        // as the menu.
        m_window.addAction(action);
    }
    SetCurrent(m_current);
}

void CZoomMenu::AddTo(QMenuBar &bar)
{
    QMenu *view = nullptr;
    for (QAction *action : bar.actions()) {
        if (action->menu() != nullptr && action->text() == QStringLiteral("&View")) {
            view = action->menu();
        }
    }
    if (view == nullptr) {
        view = bar.addMenu(QStringLiteral("&View"));
    }
    // Taken before the submenu goes in; null for an empty menu, where insertMenu then appends and
    // no separator is needed.
    QAction *first = view->actions().isEmpty() ? nullptr : view->actions().front();
    auto *zoom = new QMenu(QStringLiteral("&Zoom"), view);
    for (const auto &[step, action] : m_steps) {
        zoom->addAction(action);
    }
    zoom->addSeparator();
    zoom->addAction(m_in);
    zoom->addAction(m_out);
    zoom->addAction(m_actual);
    view->insertMenu(first, zoom);
    if (first != nullptr) {
        view->insertSeparator(first);
    }
}

void CZoomMenu::SetCurrent(int percent)
{
    m_current = percent;
    for (const auto &[step, action] : m_steps) {
        // A percent between steps, such as 110, leaves every entry unchecked, while both in and
        // out stay enabled.
        action->setChecked(step == percent);
    }
    m_in->setEnabled(percent < kZoomSteps.back());
    m_out->setEnabled(percent > kZoomSteps.front());
}

QAction *CZoomMenu::StepAction(int percent) const
{
    const auto found = m_steps.find(percent);
    return found != m_steps.end() ? found->second : nullptr;
}
