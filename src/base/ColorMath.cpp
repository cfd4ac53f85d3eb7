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
    return channel(0) | channel(8) | channel(16);
}
