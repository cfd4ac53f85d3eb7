#pragma once

#include <QString>

#include <optional>

class ISettingsStore;
class QFileDialog;
class QWidget;

/// The open and save dialogs of performance files: their titles, the two file types, the folder
/// they start in and the folder they remember. A dialog starts in the folder last used for
/// performance files (kept in the settings store), at first in the user's documents folder; the
/// program's own folder is not writable once installed. UI thread only.
class CPerformanceFileDialog
{
  public:
    static constexpr const char *kLoadTitle = "Load Performance";
    static constexpr const char *kSaveTitle = "Save Performance";
    static constexpr const char *kPerformanceFilter = "Performance Files (*.prf)";
    static constexpr const char *kSysexFilter = "Sysex Files (*.syx)";
    /// The settings value (application section) of the folder last used.
    static constexpr const char *kFolderValue = "PerformanceFolder";

    /// settings must outlive this object.
    explicit CPerformanceFileDialog(ISettingsStore &settings) : m_settings(settings) {}

    /// The folder the dialogs start in: the remembered one while it exists, else the user's
    /// documents folder.
    QString StartFolder() const;

    /// Asks for an existing .prf or .syx file to load; remembers its folder. Nothing when the
    /// dialog was cancelled.
    std::optional<QString> AskLoadPath(QWidget *parent);
    /// Asks for the file to save, proposing proposedName in the start folder; a name typed
    /// without extension gets the one of the chosen file type, and an existing file is only
    /// taken after the overwrite question. Remembers the folder. Nothing when cancelled.
    std::optional<QString> AskSavePath(QWidget *parent, const QString &proposedName);

  private:
    std::optional<QString> Run(QFileDialog &dialog);

    ISettingsStore &m_settings; // not owned
};
