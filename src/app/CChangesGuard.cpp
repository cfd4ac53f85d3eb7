/*
 * Builds the window title from the performance name, the offline file and the device's modified
 * flag, and asks before edits are discarded. The flag stays in the device and is read when needed,
 * while name and file are kept here so that a change to one can rebuild the title with the other.
 * MayDiscard only answers the question; clearing the flag is left to MarkUnchanged.
 */
#include "app/CChangesGuard.h"

#include "device/AppSettings.h"
#include "device/CMidiDevice.h"
#include "device/ISettingsStore.h"
#include "platform/AppIdentity.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QWidget>

CChangesGuard::CChangesGuard(QWidget &window, CMidiDevice &device, ISettingsStore &settings)
    : m_window(window), m_device(device), m_settings(settings)
{}

QString CChangesGuard::Title(const QString &performance, bool changed, const QString &offlineFile)
{
    QString title = QString::fromUtf8(AppIdentity::kTitle);
    if (!offlineFile.isEmpty()) {
        title += QStringLiteral(" \u2014 offline: ") + offlineFile;
    }
    if (!performance.isEmpty()) {
        title += QStringLiteral(" \u2014 ") + performance;
    }
    if (changed) {
        title += QStringLiteral(" *");
    }
    return title;
}

void CChangesGuard::ShowTitle(const QString &performance)
{
    // Trims the name and collapses runs of blanks, so "My  Sound " is shown as "My Sound".
    m_performance = performance.simplified();
    m_window.setWindowTitle(Title(m_performance, Changed(), m_offlineFile));
}

void CChangesGuard::SetOfflineFile(const QString &fileName)
{
    m_offlineFile = fileName;
    m_window.setWindowTitle(Title(m_performance, Changed(), m_offlineFile));
}

bool CChangesGuard::Changed() const
{
    return m_device.IsModified();
}

bool CChangesGuard::MayDiscard()
{
    // Without edits the setting is not even read. A missing value falls back to 1, so the question
    // is on by default.
    if (!Changed() || m_settings.GetInt(CAppSettings::kAppSection, kAskValue, 1) == 0) {
        return true;
    }
    QMessageBox question(QMessageBox::Question, QString::fromUtf8(kQuestionTitle),
                         QString::fromUtf8(kQuestion), QMessageBox::Yes | QMessageBox::No,
                         &m_window);
    // Enter keeps the edits, and a result other than Yes counts as a refusal.
    question.setDefaultButton(QMessageBox::No);
    auto *dontAsk = new QCheckBox(QString::fromUtf8(kDontAskText), &question);
    question.setCheckBox(dontAsk);
    const bool discard = question.exec() == QMessageBox::Yes;
    // The choice not to be asked again only counts with a discard: "No, and never ask" would
    // otherwise lock the edits in.
    if (discard && dontAsk->isChecked()) {
        m_settings.WriteInt(CAppSettings::kAppSection, kAskValue, 0);
    }
    return discard;
}

void CChangesGuard::MarkUnchanged()
{
    m_device.SetModified(false);
    m_window.setWindowTitle(Title(m_performance, false, m_offlineFile));
}
