/*
 * Finds the program's and the user's data folders through Qt and builds a device's folder beneath
 * a data folder, creating it on demand.
 */
#include "platform/Folders.h"

#include "platform/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

std::optional<QString> DeviceFolder(const QString &model, const QString &dataFolder)
{
    if (dataFolder.isEmpty() || model.isEmpty())
        return std::nullopt;
    const QString path = dataFolder + QLatin1Char('/') + QLatin1String(AppIdentity::kCompany) +
                         QLatin1String("/CMidiDevice/") + model;
    // mkpath also succeeds when the folder already exists, so only a real failure returns nothing.
    if (!QDir().mkpath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}
