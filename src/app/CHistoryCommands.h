#pragma once

#include "binding/CCompareAB.h"
#include "device/CEditHistory.h"

#include <QObject>
#include <QPointer>

#include <map>

class CCalderaDlg;
class CDifferencesDlg;
class CMidiBuffer;
class CPerformanceCommands;
class QAction;
class QMenu;

/// Edit > Undo and Redo, and the A/B compare of the Performance menu ("Remember as A", "Compare
/// A/B", "Differences..."). Undo and Redo: the undo history of the performance edit buffer with its
/// two actions (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y), whose texts name the step ("Undo Paste Part 2").
/// It hears every message the device sends and every message it receives, is told by the
/// performance commands about their bulk changes, and names single edits as the editor's controls
/// are named (the parameter list of caldera-cli dump).
///
/// The window owns the commands object that owns this one; the device outlives both. UI thread.
class CHistoryCommands final : public QObject
{
    Q_OBJECT

  public:
    CHistoryCommands(CCalderaDlg &window, CPerformanceCommands &performance, QObject *parent);
    ~CHistoryCommands() override;
    CHistoryCommands(const CHistoryCommands &) = delete;
    CHistoryCommands &operator=(const CHistoryCommands &) = delete;

    /// Adds the actions to a map of command id to action (the window's commands).
    void RegisterActions(std::map<int, QAction *> &actions) const;
    /// Puts Undo and Redo and a separator at the top of the Edit menu.
    void AddToMenu(QMenu &edit);
    /// Puts the compare entries and a separator before the Performance menu's last entry (Exit).
    void AddToPerformanceMenu(QMenu &performance);
    /// A message the device received (or fed to the controls).
    void OnReceive(const CMidiBuffer &buffer) { m_history.OnReceive(buffer); }
    /// Another performance is selected or received: the steps are forgotten and A is no longer
    /// heard (A itself is kept).
    void Clear();

    CEditHistory &History() { return m_history; }
    CCompareAB &Compare() { return m_compare; }
    /// The Differences window while it is open; null otherwise.
    CDifferencesDlg *DifferencesWindow() const;
    /// Opens (or raises) the Differences window.
    void ShowDifferences();
    QAction *UndoAction() const { return m_undo; }
    QAction *RedoAction() const { return m_redo; }

  private:
    void UpdateActions();
    /// The name of the control that shows the parameter at address, from the copy of the edit
    /// buffer (so effect pages are named after the effect type they belong to).
    EditStepName NameOf(std::uint32_t address);
    /// How patch selectors name their patches in the comparison (as caldera-cli does).
    DumpBanks Banks();
    void UpdateCompareActions();

    CCalderaDlg &m_window;               // not owned
    CPerformanceCommands &m_performance; // not owned
    CEditHistory m_history;
    CCompareAB m_compare;
    QAction *m_undo = nullptr;        // owned through Qt
    QAction *m_redo = nullptr;        // owned through Qt
    QAction *m_rememberA = nullptr;   // owned through Qt
    QAction *m_compareAB = nullptr;   // owned through Qt
    QAction *m_differences = nullptr; // owned through Qt
    QPointer<CDifferencesDlg> m_differencesDlg;
};
