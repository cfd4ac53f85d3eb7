#include "platform/QtSettingsStore.h"

#include "platform/AppIdentity.h"

#include <QCoreApplication>
#include <QVariant>

#include <limits>

CQtSettingsStore::CQtSettingsStore()
    : CQtSettingsStore(QString::fromLatin1(AppIdentity::kCompany),
                       QCoreApplication::applicationName())
{}

CQtSettingsStore::CQtSettingsStore(const QString &organisation, const QString &application)
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, organisation, application)
{}

QString CQtSettingsStore::Key(const std::string &section, const std::string &name)
{
    const QString valueName = QString::fromStdString(name);
    if (section.empty())
        return valueName;
    return QString::fromStdString(section) + QLatin1Char('/') + valueName;
}

bool CQtSettingsStore::Flush()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

int CQtSettingsStore::GetInt(const std::string &section, const std::string &name,
                             int defaultValue) const
{
    const QVariant value = m_settings.value(Key(section, name));
    if (!value.isValid())
        return defaultValue;
    // A value read back from the file is text, which must be a whole decimal number. Read it
    // as 64 bits and check the range: QVariant::toInt would silently cut a larger number.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(number);
}

bool CQtSettingsStore::WriteInt(const std::string &section, const std::string &name, int value)
{
    m_settings.setValue(Key(section, name), value);
    return Flush();
}

std::string CQtSettingsStore::GetString(const std::string &section, const std::string &name,
                                        const std::string &defaultValue) const
{
    const QVariant value = m_settings.value(Key(section, name));
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
        return value.toString().toStdString();
    default:
        // Missing, or a form no text of ours takes: an unquoted comma in the file makes a
        // list, "@Invalid()" an empty value.
        return defaultValue;
    }
}

bool CQtSettingsStore::WriteString(const std::string &section, const std::string &name,
                                   const std::string &value)
{
    m_settings.setValue(Key(section, name), QString::fromStdString(value));
    return Flush();
}
