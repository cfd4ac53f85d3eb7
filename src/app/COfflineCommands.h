#pragma once

#include <QObject>
#include <QString>

#include <map>

class CCalderaDlg;
class CHistoryCommands;
class CPerformanceCommands;
class CPerformanceFileDialog;
class QAction;
class QMenu;

/// Editing a performance file without the instrument: Performance > "Edit File Offline..."
/// connects the editor to the built-in virtual instrument (without touching the remembered
/// ports), puts the file into its edit buffer once it answers, and names the file in the window
/// title and the status bar ("offline: My.prf"). Every panel then works on the file; Save to
/// File writes it back without asking for a name. "End Offline Editing" (and choosing ports in
/// the MIDI setup) returns to the remembered ports.
///
/// The window owns the commands object that owns this one; the device outlives both. UI thread.
class COfflineCommands final : public QObject
{
    Q_OBJECT

  public:
    static constexpr const char *kEditOfflineText = "Edit File O&ffline...";
    static constexpr const char *kEndOfflineText = "&End Offline Editing";
    /// The status bar's connection text and the title's mark: "offline: " and the file name.
    static constexpr const char *kOfflinePrefix = "offline: ";

    COfflineCommands(CCalderaDlg &window, CPerformanceCommands &performance,
                     CHistoryCommands &history, CPerformanceFileDialog &files, QObject *parent);
    COfflineCommands(const COfflineCommands &) = delete;
    COfflineCommands &operator=(const COfflineCommands &) = delete;

    /// Adds the two actions to a map of command id to action (the window's commands).
    void RegisterActions(std::map<int, QAction *> &actions) const;
    /// Appends both entries to the menu.
    void AddToMenu(QMenu &performance);

    /// The command: asks before edits are dropped, asks for the file and opens it.
    void EditFileOffline();
    /// Opens the file offline without the file dialog; false (with a message) when it holds no
    /// intact performance, and then nothing changes.
    bool Open(const QString &path);
    /// Back to the remembered ports; false when the user keeps the edits instead.
    bool End();

    bool IsOffline() const { return !m_path.isEmpty(); }
    /// The file being edited offline ("" when not offline).
    QString Path() const { return m_path; }
    /// The virtual instrument answered: true when it took over (the file goes to the edit
    /// buffer), false to receive as usual.
    bool OnConnected();

  private:
    void UpdateActions();

    CCalderaDlg &m_window;               // not owned
    CPerformanceCommands &m_performance; // not owned
    CHistoryCommands &m_history;         // not owned
    CPerformanceFileDialog &m_files;     // not owned
    QAction *m_edit = nullptr;           // owned through Qt
    QAction *m_end = nullptr;            // owned through Qt
    QString m_path;
    bool m_loadPending = false;
};
