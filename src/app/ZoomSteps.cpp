/*
 * Picks zoom percents from the fixed step table. The bound searches and the largest-fit scan rely
 * on kZoomSteps being sorted in ascending order.
 */
#include "app/ZoomSteps.h"

#include <algorithm>

int ValidZoomPercent(int percent)
{
    return std::find(kZoomSteps.begin(), kZoomSteps.end(), percent) != kZoomSteps.end()
               ? percent
               : kDefaultZoomPercent;
}

int NextZoomPercent(int percent, int direction)
{
    if (direction > 0) {
        // upper_bound finds the first step above percent: 110 and 100 both give 125.
        const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
        return next != kZoomSteps.end() ? *next : kZoomSteps.back();
    }
    if (direction < 0) {
        // lower_bound finds the first step not below percent, so the one before it is smaller: 110
        // gives 100, 125 gives 100.
        const auto at = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
        return at != kZoomSteps.begin() ? *(at - 1) : kZoomSteps.front();
    }
    return percent;
}

int FirstStartZoomPercent(int availableWidth, int availableHeight, int windowWidth,
                          int windowHeight)
{
    int chosen = kDefaultZoomPercent;
    if (availableWidth <= 0 || availableHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        return chosen;
    }
    for (const int step : kZoomSteps) {
        // Whole numbers: width * step / 100 <= available * 45 / 100, likewise 62 for the height.
        const bool fitsWidth = windowWidth * step <= availableWidth * 45;
        const bool fitsHeight = windowHeight * step <= availableHeight * 62;
        // Later, larger steps overwrite earlier ones. An 800 x 600 window on 3840 x 2160 reaches
        // 200: 160000 <= 172800 and 120000 <= 133920.
        if (step >= kDefaultZoomPercent && fitsWidth && fitsHeight) {
            chosen = step;
        }
    }
    return chosen;
}
