#pragma once

#include <QString>

class CMidiDevice;
class ISettingsStore;
class QWidget;

/// Keeps the performance's edits from being lost by accident. It knows (through the device's
/// modified flag) whether the performance on screen has edits that were neither stored nor
/// saved, shows that in the window title ("Caldera — Pf My Sound *"), and asks before the
/// performance is replaced or the editor closes. The question can be turned off with its check
/// box or the settings value kAskValue. UI thread only.
class CChangesGuard
{
  public:
    static constexpr const char *kQuestion =
        "The performance has changes that are not stored. Discard them?";
    static constexpr const char *kQuestionTitle = "Discard Changes";
    static constexpr const char *kDontAskText = "Do not ask again";
    /// Application section, integer: 0 = never ask, anything else (or missing) = ask.
    static constexpr const char *kAskValue = "AskBeforeDiscard";

    /// window, device and settings are not owned and must outlive the guard.
    CChangesGuard(QWidget &window, CMidiDevice &device, ISettingsStore &settings);
    CChangesGuard(const CChangesGuard &) = delete;
    CChangesGuard &operator=(const CChangesGuard &) = delete;

    /// The window title for a performance ("" = none shown yet) with or without edits, and the
    /// file edited offline ("" = none): "Caldera — offline: My.prf — Pf My Sound *".
    static QString Title(const QString &performance, bool changed,
                         const QString &offlineFile = QString());
    /// Sets the window title for the performance now shown (category and name).
    void ShowTitle(const QString &performance);
    /// The file edited offline, named in the title ("" = the instrument itself).
    void SetOfflineFile(const QString &fileName);

    /// True when replacing the performance loses nothing, or the user agreed to discard the
    /// edits, or the question is turned off.
    bool MayDiscard();
    /// The performance on screen was stored, saved or replaced: it has no edits of its own.
    void MarkUnchanged();

  private:
    bool Changed() const;

    QWidget &m_window;          // not owned
    CMidiDevice &m_device;      // not owned
    ISettingsStore &m_settings; // not owned
    QString m_performance;
    QString m_offlineFile;
};
