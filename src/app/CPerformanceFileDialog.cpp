/*
 * Runs the load and save dialogs for performance files and keeps their folder in the settings.
 * Both requests set up a dialog that starts in StartFolder and pass it to Run, which shows it and
 * stores the folder of the accepted file, so the next dialog of either kind opens there.
 */
#include "app/CPerformanceFileDialog.h"

#include "device/ISettingsStore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QStringList Filters()
{
    // The performance filter comes first, so a new dialog starts with it selected.
    return {QString::fromUtf8(CPerformanceFileDialog::kPerformanceFilter),
            QString::fromUtf8(CPerformanceFileDialog::kSysexFilter)};
}

/// "prf" or "syx": the extension of a filter line.
QString SuffixOf(const QString &filter)
{
    // Any text other than the sysex filter falls back to "prf".
    return filter == QString::fromUtf8(CPerformanceFileDialog::kSysexFilter)
               ? QStringLiteral("syx")
               : QStringLiteral("prf");
}

} // namespace

QString CPerformanceFileDialog::StartFolder() const
{
    const QString remembered = QString::fromStdString(m_settings.GetString("", kFolderValue, ""));
    // A remembered folder may since have been deleted or sit on a drive that is gone, so it is
    // used only while it is still a directory.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        return remembered;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

std::optional<QString> CPerformanceFileDialog::AskLoadPath(QWidget *parent)
{
    QFileDialog dialog(parent, QString::fromUtf8(kLoadTitle), StartFolder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(Filters());
    return Run(dialog);
}

std::optional<QString> CPerformanceFileDialog::AskSavePath(QWidget *parent,
                                                           const QString &proposedName)
{
    QFileDialog dialog(parent, QString::fromUtf8(kSaveTitle), StartFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(Filters());
    // The dialog adds the suffix to a bare name before it asks about overwriting, so the
    // question names the file that will really be written.
    dialog.setDefaultSuffix(SuffixOf(dialog.selectedNameFilter()));
    // Keeps the suffix in step with the chosen type: after a switch to the sysex filter, a typed
    // "My" becomes "My.syx" instead of "My.prf".
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString &filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    if (!proposedName.isEmpty()) {
        dialog.selectFile(proposedName);
    }
    return Run(dialog);
}

std::optional<QString> CPerformanceFileDialog::Run(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Room for the name, size and date columns.
    dialog.resize(720, 440);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().constFirst();
    // Reached only after a file was accepted, so cancelling leaves the remembered folder alone.
    m_settings.WriteString("", kFolderValue, QFileInfo(path).absolutePath().toStdString());
    return path;
}
