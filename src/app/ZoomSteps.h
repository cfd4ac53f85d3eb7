#pragma once

#include <array>

/// The window's zoom steps, in percent of the described 96-dpi layout, smallest first.
inline constexpr std::array<int, 5> kZoomSteps = {75, 100, 125, 150, 200};
inline constexpr int kDefaultZoomPercent = 100;

/// percent when it is one of the steps, else the default.
int ValidZoomPercent(int percent);

/// The step after percent towards larger (direction > 0) or smaller (direction < 0) zoom; the
/// last step stays where it is. A percent between steps moves to the neighbouring step.
int NextZoomPercent(int percent, int direction);

/// The zoom a first start chooses for a screen whose free area is availableWidth x
/// availableHeight (logical pixels) and a window of windowWidth x windowHeight at 100 %: the
/// largest step of at least 100 % at which the window takes at most 45 % of the width and 62 %
/// of the height, so a 1080p screen keeps 100 % and a 4K screen without system scaling gets
/// 200 %. Unknown sizes give 100 %.
int FirstStartZoomPercent(int availableWidth, int availableHeight, int windowWidth,
                          int windowHeight);
