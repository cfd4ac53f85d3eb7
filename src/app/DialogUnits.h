#pragma once

#include <cmath>

// The editor's dialog layout is given in dialog units of its 8-point Tahoma font; these factors
// turn them into 96-dpi template pixels.
inline constexpr double kDialogUnitX = 1.5;
inline constexpr double kDialogUnitY = 1.625;

/// Template pixels of a horizontal distance in dialog units.
inline int DluX(int x)
{
    return static_cast<int>(std::lround(x * kDialogUnitX));
}

/// Template pixels of a vertical distance in dialog units.
inline int DluY(int y)
{
    return static_cast<int>(std::lround(y * kDialogUnitY));
}
