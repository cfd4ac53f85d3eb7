/*
 * Builds the manual's path from the program folder and wraps the desktop's open call, so callers
 * can pass another Opener instead.
 */
#include "app/Manual.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace Manual {

QString Find(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString beside = folder.filePath(QStringLiteral("manual.pdf"));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    // Returned without an existence check; cleanPath folds the "..".
    return QDir::cleanPath(folder.filePath(QStringLiteral("../share/caldera/manual.pdf")));
}

Opener DesktopOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

} // namespace Manual
