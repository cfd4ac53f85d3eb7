#pragma once

#include <QIcon>
#include <QPalette>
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
/// The picture of Store and Store to: an arrow going down into the instrument's memory, drawn at
/// whatever size it is asked for (the style's own drive picture comes at 16 pixels only, which
/// looks lost on a zoomed button).
QIcon StoreIcon();
/// The palette of the program's own windows, menus and status bar for the table: the standard
/// one while the panels are light; with dark panels (Dark, High Contrast, or such colours of
/// one's own) a dark palette in the table's colours, so nothing stays a light block beside them.
QPalette WindowPalette(const PanelColors &colors, const QPalette &standard);
} // namespace AppArt
