#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class PanelColors;

/// The program's pictures, drawn in code so that they scale cleanly: the application icon and the
/// start-up picture; and the look of the main window's command buttons.
namespace AppArt {
/// The application icon in the usual sizes (16 ... 256 pixels).
QIcon ApplicationIcon();
/// The application icon drawn at one size.
QPixmap IconPixmap(int size);
/// The start-up picture: the program's name, what it edits and its version.
QPixmap SplashPixmap(const QString &title, const QString &version);
/// The style sheet of the main window's command buttons in the colours of the table: a gradient
/// of the 3D face, the caption colour for the text, the selected border for hover and focus.
QString ButtonStyleSheet(const PanelColors &colors);
} // namespace AppArt
