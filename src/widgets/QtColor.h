#pragma once

#include <QColor>

/// The Qt colour of a 0x00BBGGRR colour (red in the low byte).
inline QColor ToQColor(int color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

/// The 0x00BBGGRR colour of a Qt colour (alpha dropped).
inline int FromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}
