#pragma once

/// Colours are 24-bit values held in an int as 0x00BBGGRR: red in the low byte, blue in the third.
/// Every operation here works on each of red, green and blue separately and keeps each channel
/// within 0..255.

/// "No colour": what a lookup outside its table gives.
constexpr int kNoColor = -1;

/// True for a value 0x000000 .. 0xFFFFFF, i.e. one that is a colour.
constexpr bool IsColor(int value)
{
    return value >= 0 && value <= 0xFFFFFF;
}

/// The channels of a colour, 0..255.
constexpr int RedOf(int color)
{
    return color & 0xFF;
}
constexpr int GreenOf(int color)
{
    return (color >> 8) & 0xFF;
}
constexpr int BlueOf(int color)
{
    return (color >> 16) & 0xFF;
}

/// The colour of three channels, each clamped to 0..255 first.
int RgbColor(int red, int green, int blue);

/// Adds `delta` to each channel, clamping each result to 0..255 (lighten for delta > 0, darken for
/// delta < 0). A channel of 5 shifted by -10 gives 0, never a wrapped value.
int ShiftColor(int color, int delta);

/// Multiplies each channel by `factor` (>= 0), truncates and caps the result at 255.
int ScaleColor(int color, double factor);

/// Per channel weightA * a + weightB * b, truncated and capped at 255 (negative results give 0).
int BlendColors(int a, double weightA, int b, double weightB);

/// The relative luminance of a colour, 0 (black) .. 1 (white), from its sRGB channels as the
/// web content accessibility guidelines define it.
double RelativeLuminance(int color);

/// The contrast ratio of two colours, 1 (equal) .. 21 (black on white); symmetric.
/// Body text wants 4.5 or more.
double ContrastRatio(int a, int b);

/// text moved towards black or white, whichever of the two contrasts more with background,
/// only as far as needed for minRatio against background (text itself when it already has it;
/// black or white when even they fall short).
int ReadableTextColor(int text, int background, double minRatio);
