#pragma once

#include <QIcon>
#include <QPixmap>

/// The program's pictures, drawn in code so that they scale cleanly: the application icon and the
/// start-up picture.
namespace AppArt {
/// The application icon in the usual sizes (16 ... 256 pixels).
QIcon ApplicationIcon();
/// The application icon drawn at one size.
QPixmap IconPixmap(int size);
/// The start-up picture: the program's name, what it edits and its version.
QPixmap SplashPixmap(const QString &title, const QString &version);
} // namespace AppArt
