/*
 * Computes a value bar as a list of spans that rely on painting order: a gradient is laid down
 * first and Highlight then covers the part beyond the value. The gradient thus keeps its full
 * length, and a column's colour does not shift as the value moves. The sign of offset chooses
 * between a bar from the left edge and one from a zero point.
 */
#include "binding/ValueBar.h"

#include <algorithm>

Rgb BarColourRgb(BarColour colour)
{
    switch (colour) {
    case BarColour::Orange:
        return {255, 192, 0};
    case BarColour::Yellow:
        return {255, 255, 64};
    case BarColour::Red:
        return {224, 0, 0};
    case BarColour::Pink:
        return {255, 128, 192};
    case BarColour::Green:
        return {0, 192, 0};
    case BarColour::LightGreen:
        return {64, 255, 64};
    case BarColour::Highlight:
    case BarColour::Disabled:
        break;
    }
    return {};
}

std::vector<BarSpan> ValueBarSpans(int left, int right, int min, int max, int value, int offset,
                                   bool note, bool enabled)
{
    std::vector<BarSpan> spans = {{left, right, BarColour::Highlight, BarColour::Highlight}};
    if (value == -1 || value < min || value > max) {
        return spans;
    }
    const int width = right - left;
    // Maps a value to its column, rounding toward left for values in range. On a bar 0..100 for
    // 0..127, value 64 gives 50.39, so column 50. A single-value range would divide by zero and
    // gets left instead.
    auto x = [&](int u) {
        if (max == min) {
            return left;
        }
        return left + static_cast<int>(static_cast<double>(width) * (u - min) / (max - min));
    };
    const int xv = x(value);
    const bool bipolar = offset < 0;
    const int zero = bipolar ? std::min(x(-offset), right) : left;

    BarColour c1 = BarColour::Orange;
    BarColour c2 = BarColour::Yellow;
    // A bipolar bar takes the colours of the value's sign, except for the mark at zero.
    if (bipolar && (note || xv != zero)) {
        const bool positive = value + offset >= 0;
        c1 = positive ? BarColour::Red : BarColour::Green;
        c2 = positive ? BarColour::Pink : BarColour::LightGreen;
    }
    if (!enabled) {
        c1 = BarColour::Disabled;
        c2 = BarColour::Disabled;
    }
    const BarColour h = BarColour::Highlight;

    if (note) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, even on a bar narrower than two pixels.
        const int n = std::clamp(xv + 1, left + 2, std::max(left + 2, right));
        spans.push_back({n - 2, n, c1, c2});
        return spans;
    }
    if (!bipolar) {
        spans.push_back({left, right, c1, c2});
        // At the left edge the cover starts one column later, so the minimum still shows a sliver
        // of colour.
        spans.push_back({xv == left ? xv + 1 : xv, right, h, h});
    } else if (xv > zero) {
        spans.push_back({zero, right, c1, c2});
        spans.push_back({xv, right, h, h});
    } else if (xv < zero) {
        // The colours are swapped because spans run left to right: c1 must sit at the zero point
        // and c2 at the far end.
        spans.push_back({left, zero, c2, c1});
        spans.push_back({left, xv, h, h});
    } else {
        // At zero: the unipolar colours up to one column past the zero point, covered up to one
        // column before it, leaving a 2-pixel mark.
        spans.push_back({left, zero + 1, c2, c1});
        spans.push_back({left, xv - 1, h, h});
    }
    return spans;
}
