#pragma once

#include <vector>

/// Colours of an edit's value bar. Highlight (the highlight control colour) and Disabled (the
/// disabled colour) come from the colour scheme; the others are fixed (BarColourRgb).
enum class BarColour
{
    Highlight,
    Disabled,
    Orange,     ///< unipolar start (255, 192, 0)
    Yellow,     ///< unipolar end (255, 255, 64)
    Red,        ///< bipolar, value at or above zero (224, 0, 0)
    Pink,       ///< (255, 128, 192)
    Green,      ///< bipolar, value below zero (0, 192, 0)
    LightGreen, ///< (64, 255, 64)
};

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb &) const = default;
};

/// The fixed colours; Highlight and Disabled answer black (they belong to the scheme).
Rgb BarColourRgb(BarColour colour);

/// One horizontal run of the bar, columns from (inclusive) to to (exclusive), filled with a
/// gradient that changes column by column from start to end (a solid fill when they are equal).
struct BarSpan
{
    int from = 0;
    int to = 0;
    BarColour start = BarColour::Highlight;
    BarColour end = BarColour::Highlight;
    bool operator==(const BarSpan &) const = default;
};

/// What a value bar shows, as runs painted in order over the bar's columns left..right: first
/// the whole bar in Highlight; then, for a value within min..max, the coloured part. Unipolar
/// (offset >= 0): orange to yellow over the bar, covered again from the value's column on.
/// Bipolar (offset < 0): from the zero point towards the value, red to pink at or above zero,
/// green below; at zero a 2-pixel mark. With note set only a 2-pixel marker at the value.
/// With enabled false both colours are Disabled.
std::vector<BarSpan> ValueBarSpans(int left, int right, int min, int max, int value, int offset,
                                   bool note, bool enabled);
