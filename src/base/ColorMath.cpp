/*
 * Does colour arithmetic by unpacking the channels, computing each one and packing them again.
 * Integer results are clamped by ClampChannel, floating-point ones by TruncateChannel.
 * ReadableTextColor builds on the rest: it measures with ContrastRatio and mixes with BlendColors
 * until the text is legible.
 */
#include "base/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace {
int ClampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

int TruncateChannel(double value)
{
    // The limits are compared as doubles before the cast, because converting a double outside the
    // int range is undefined.
    const double truncated = std::floor(value);
    if (truncated <= 0.0)
        return 0;
    if (truncated >= 255.0)
        return 255;
    return static_cast<int>(truncated);
}
} // namespace

int RgbColor(int red, int green, int blue)
{
    return ClampChannel(red) | (ClampChannel(green) << 8) | (ClampChannel(blue) << 16);
}

int ShiftColor(int color, int delta)
{
    return RgbColor(RedOf(color) + delta, GreenOf(color) + delta, BlueOf(color) + delta);
}

// With factor 1.5 a channel of 200 becomes 255 and one of 101 becomes 151.
int ScaleColor(int color, double factor)
{
    return TruncateChannel(RedOf(color) * factor) |
           (TruncateChannel(GreenOf(color) * factor) << 8) |
           (TruncateChannel(BlueOf(color) * factor) << 16);
}

int BlendColors(int a, double weightA, int b, double weightB)
{
    const auto channel = [&](int shift) {
        const int ca = (a >> shift) & 0xFF;
        const int cb = (b >> shift) & 0xFF;
        return TruncateChannel(weightA * ca + weightB * cb) << shift;
    };
    // Each channel fits its own byte after truncation, so OR joins them without carries.
    return channel(0) | channel(8) | channel(16);
}

double RelativeLuminance(int color)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(RedOf(color)) + 0.7152 * linear(GreenOf(color)) +
           0.0722 * linear(BlueOf(color));
}

double ContrastRatio(int a, int b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int ReadableTextColor(int text, int background, double minRatio)
{
    if (ContrastRatio(text, background) >= minRatio) {
        return text;
    }
    constexpr int kBlack = 0x000000;
    constexpr int kWhite = 0xFFFFFF;
    // On a tie white wins.
    const int target =
        ContrastRatio(kWhite, background) >= ContrastRatio(kBlack, background) ? kWhite : kBlack;
    // Blend in steps of 1/32 towards the target; the first blend that reaches the ratio wins.
    constexpr int kSteps = 32;
    // Ends at 31/32, since a full step would be the target itself, which is returned below.
    for (int step = 1; step < kSteps; ++step) {
        const double weight = static_cast<double>(step) / kSteps;
        const int blended = BlendColors(text, 1.0 - weight, target, weight);
        if (ContrastRatio(blended, background) >= minRatio) {
            return blended;
        }
    }
    return target;
}
