/*
 * Switches the editor between the instrument and a performance file held in the virtual
 * instrument. Opening takes two steps: Open checks the file, records its path and asks the device
 * for the virtual ports, and OnConnected later loads the file, once the connection answers. The
 * path doubles as the offline state, and a pending flag links the two steps. End clears both and
 * hands the ports back. Each of these transitions marks the edits unchanged and clears the
 * history, so undo does not reach across two sources.
 */
#include "app/COfflineCommands.h"

#include "app/CCalderaDlg.h"
#include "app/CChangesGuard.h"
#include "app/CHistoryCommands.h"
#include "app/CPerformanceFileDialog.h"
#include "device/CMotifES.h"
#include "device/CPerformanceCommands.h"
#include "sim/CVirtualMotifESService.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

COfflineCommands::COfflineCommands(CCalderaDlg &window, CPerformanceCommands &performance,
                                   CHistoryCommands &history, CPerformanceFileDialog &files,
                                   QObject *parent)
    : QObject(parent), m_window(window), m_performance(performance), m_history(history),
      m_files(files)
{
    m_edit = new QAction(QString::fromUtf8(kEditOfflineText), this);
    m_edit->setData(CCalderaDlg::kEditFileOffline);
    m_end = new QAction(QString::fromUtf8(kEndOfflineText), this);
    m_end->setData(CCalderaDlg::kEndOfflineEditing);
    connect(m_edit, &QAction::triggered, this, &COfflineCommands::EditFileOffline);
    connect(m_end, &QAction::triggered, this, [this] { End(); });
    UpdateActions();
}

void COfflineCommands::RegisterActions(std::map<int, QAction *> &actions) const
{
    actions[CCalderaDlg::kEditFileOffline] = m_edit;
    actions[CCalderaDlg::kEndOfflineEditing] = m_end;
}

void COfflineCommands::AddToMenu(QMenu &performance)
{
    performance.addAction(m_edit);
    performance.addAction(m_end);
}

void COfflineCommands::EditFileOffline()
{
    // Asked before the file dialog, so a user who keeps the edits never has to pick a file.
    if (!m_window.Changes().MayDiscard()) {
        return;
    }
    if (const std::optional<QString> path = m_files.AskLoadPath(&m_window)) {
        Open(*path);
    }
}

bool COfflineCommands::Open(const QString &path)
{
    std::string problem;
    // Checked before any state changes, so a refused file leaves the current session, its edits
    // and its history as they were. An empty problem text means the file was readable but held no
    // performance.
    if (!m_performance.HoldsPerformance(path.toStdString(), problem)) {
        const QString file = QDir::toNativeSeparators(path);
        const QString text = problem.empty()
                                 ? QStringLiteral("%1 holds no performance.").arg(file)
                                 : QStringLiteral("%1 is damaged (%2); nothing was opened.")
                                       .arg(file, QString::fromStdString(problem));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error Loading File"), text,
                        QMessageBox::Ok, &m_window);
        box.exec();
        return false;
    }
    m_path = path;
    // Raised before the ports change, because OnConnected does nothing while this flag is down.
    m_loadPending = true;
    const QString name = QFileInfo(path).fileName();
    // What was shown belonged to the instrument, which keeps it.
    m_window.Changes().SetOfflineFile(name);
    m_window.Changes().MarkUnchanged();
    m_history.Clear();
    UpdateActions();
    m_window.Device().UseOtherPorts(kVirtualMotifESPortName, kVirtualMotifESPortName,
                                    kOfflinePrefix + name.toStdString());
    return true;
}

bool COfflineCommands::End()
{
    // Nothing to leave counts as success, and the user is not asked about edits made on the
    // instrument.
    if (!IsOffline()) {
        return true;
    }
    if (!m_window.Changes().MayDiscard()) {
        return false;
    }
    m_path.clear();
    m_loadPending = false;
    m_window.Changes().SetOfflineFile(QString());
    m_window.Changes().MarkUnchanged();
    m_history.Clear();
    UpdateActions();
    m_window.Device().UseOtherPorts("", "", "");
    return true;
}

bool COfflineCommands::OnConnected()
{
    if (!m_loadPending) {
        return false;
    }
    // Lowered first, so the file is loaded once per Open: a later reconnect returns false above
    // instead of loading the file over the edits made since.
    m_loadPending = false;
    constexpr int kPerformanceMode = 1;
    m_window.Device().SetMode(kPerformanceMode);
    m_history.Clear();
    // The load asks for the edit buffer, so the panels show the file.
    m_performance.LoadFromFile(m_path.toStdString());
    m_window.Changes().MarkUnchanged();
    return true;
}

void COfflineCommands::UpdateActions()
{
    m_end->setEnabled(IsOffline());
}
