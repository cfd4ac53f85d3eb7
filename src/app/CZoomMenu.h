#pragma once

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QActionGroup;
class QMenuBar;
class QWidget;

/// View > Zoom: one checkable entry per zoom step, and Zoom In, Zoom Out and Actual Size on
/// Ctrl++ (also Ctrl+=), Ctrl+- and Ctrl+0. It reports the chosen percent through choose and
/// leaves applying it to the window. Owned by the window through Qt. UI thread only.
class CZoomMenu : public QObject
{
  public:
    /// choose receives the percent of the entry or key the user picked.
    CZoomMenu(QWidget &window, std::function<void(int percent)> choose);

    /// Adds the "&Zoom" submenu at the top of the menu bar's "&View" menu (made when missing).
    void AddTo(QMenuBar &bar);
    /// Checks the entry of percent and enables the in and out entries as far as they lead.
    void SetCurrent(int percent);
    int Current() const { return m_current; }

    /// The entry of a zoom step, or null.
    QAction *StepAction(int percent) const;
    QAction *ZoomInAction() const { return m_in; }
    QAction *ZoomOutAction() const { return m_out; }
    QAction *ActualSizeAction() const { return m_actual; }

  private:
    QWidget &m_window; // not owned
    std::function<void(int)> m_choose;
    int m_current = 100;
    QActionGroup *m_group = nullptr;  // owned through Qt
    std::map<int, QAction *> m_steps; // owned through the group
    QAction *m_in = nullptr;          // owned through Qt
    QAction *m_out = nullptr;         // owned through Qt
    QAction *m_actual = nullptr;      // owned through Qt
};
