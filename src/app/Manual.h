#pragma once

#include <QString>
#include <QUrl>

#include <functional>

/// Where the editor finds "manual.pdf" and how it opens it.
namespace Manual {
/// Opens a document with the desktop's default action; false when nothing could open it.
using Opener = std::function<bool(const QUrl &)>;

/// "manual.pdf" beside the program, else in the data folder beside the program's folder
/// ("<prefix>/bin" -> "<prefix>/share/caldera", in the build folder as well as installed). The
/// first of the two that exists; the data folder's path when neither does.
QString Find(const QString &programFolder);
/// The desktop's default action (QDesktopServices).
Opener DesktopOpener();
} // namespace Manual
