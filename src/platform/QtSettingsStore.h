#pragma once

#include "device/ISettingsStore.h"

#include <QSettings>
#include <QString>

/// The per-user settings store on QSettings: organisation "Orbweave", application named after
/// the executable. Section "" holds top-level values; any other section is a QSettings group.
/// Integers are stored as integers; each write is flushed at once.
class CQtSettingsStore final : public ISettingsStore
{
  public:
    /// The program's store. `application` defaults to QCoreApplication::applicationName(),
    /// the executable's base name unless the program sets another.
    CQtSettingsStore();
    CQtSettingsStore(const QString &organisation, const QString &application);
    CQtSettingsStore(const CQtSettingsStore &) = delete;
    CQtSettingsStore &operator=(const CQtSettingsStore &) = delete;

    int GetInt(const std::string &section, const std::string &name,
               int defaultValue) const override;
    bool WriteInt(const std::string &section, const std::string &name, int value) override;
    std::string GetString(const std::string &section, const std::string &name,
                          const std::string &defaultValue) const override;
    bool WriteString(const std::string &section, const std::string &name,
                     const std::string &value) override;

    /// The file or registry path behind the store.
    QString FileName() const { return m_settings.fileName(); }

  private:
    static QString Key(const std::string &section, const std::string &name);
    bool Flush();

    QSettings m_settings;
};
