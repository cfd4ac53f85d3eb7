/*
 * Holds the arithmetic that turns keys, bar clicks and pointer drags into new values. Most
 * functions depend on their arguments alone; CRelativeDrag keeps an anchor between calls, so Start
 * must precede the first Move of a drag. KeyTarget and BarClickValue can return values outside
 * min..max, which ClampValue brings back, whereas BarDragValue and Move clamp their own results.
 */
#include "binding/ValueStepping.h"

#include <cmath>

int ClampValue(int value, int min, int max)
{
    if (value > max) {
        value = max;
    }
    if (value < min) {
        value = min;
    }
    return value;
}

EditKey MirrorComboKey(EditKey key)
{
    switch (key) {
    case EditKey::PageUp:
        return EditKey::PageDown;
    case EditKey::PageDown:
        return EditKey::PageUp;
    case EditKey::End:
        return EditKey::Home;
    case EditKey::Home:
        return EditKey::End;
    case EditKey::Up:
        return EditKey::Down;
    case EditKey::Down:
        return EditKey::Up;
    default:
        return key;
    }
}

EditKey PartnerKey(EditKey key)
{
    switch (key) {
    case EditKey::Home:
        return EditKey::End;
    case EditKey::End:
        return EditKey::Home;
    case EditKey::Up:
        return EditKey::Down;
    case EditKey::Down:
        return EditKey::Up;
    case EditKey::Left:
        return EditKey::Right;
    case EditKey::Right:
        return EditKey::Left;
    case EditKey::PageUp:
        return EditKey::PageDown;
    case EditKey::PageDown:
        return EditKey::PageUp;
    case EditKey::Plus:
        return EditKey::Minus;
    case EditKey::Minus:
        return EditKey::Plus;
    }
    return key;
}

// For 0..127, d is 64 and b is 32: 70 goes to 96, and 10 goes to 32 because -54 / 32 truncates to
// -1. From 96 the result is 128, one past the range. b is at least 1 as long as min <= max, so the
// divisions are defined.
int PageUpTarget(int current, int min, int max)
{
    const int d = (min + max + 1) / 2;
    const int b = (max - min - 2) / 4 + 1;
    const int q = current - d;
    return d + b * (q / b + (q % b >= 0 ? 1 : 0));
}

// Mirrors PageUpTarget: in 0..127, 70 drops to 64, and 64, already on the grid, drops to 32.
int PageDownTarget(int current, int min, int max)
{
    const int d = (min + max + 1) / 2;
    const int b = (max - min - 2) / 4 + 1;
    const int q = current - d;
    return d + b * (q / b - (q % b <= 0 ? 1 : 0));
}

std::optional<int> KeyTarget(EditKey key, int current, int min, int max)
{
    switch (key) {
    case EditKey::End:
        return min;
    case EditKey::Home:
        return max;
    case EditKey::Left:
    case EditKey::Down:
    case EditKey::Minus:
        return current - 1;
    case EditKey::Right:
    case EditKey::Up:
    case EditKey::Plus:
        return current + 1;
    case EditKey::PageUp:
        if (current == max) {
            return std::nullopt;
        }
        return PageUpTarget(current, min, max);
    case EditKey::PageDown:
        if (current == min) {
            return std::nullopt;
        }
        return PageDownTarget(current, min, max);
    }
    return std::nullopt;
}

int BarClickValue(int x, int barLeft, int barRight, int min, int max)
{
    if (barRight == barLeft) {
        return min;
    }
    // Widening before the multiplication prevents overflow of the product. At the middle of a
    // 100-pixel bar for 0..127, 63.5 becomes 63, where BarDragValue rounds to 64.
    return min + static_cast<int>(static_cast<long long>(max - min) * (x - barLeft) /
                                  (barRight - barLeft));
}

int BarDragValue(int x, int left, int right, int min, int max)
{
    if (right == left) {
        return min;
    }
    const double v =
        std::floor(static_cast<double>(max - min) * (x - left) / (right - left) + min + 0.5);
    // Limits are tested while v is still a double, since converting one outside the int range is
    // undefined.
    if (v >= max) {
        return max;
    }
    if (v <= min) {
        return min;
    }
    return static_cast<int>(v);
}

void CRelativeDrag::Start(int startValue, int startX)
{
    m_startValue = startValue;
    m_startX = startX;
    m_wrap = 0;
}

CRelativeDrag::Step CRelativeDrag::Move(int x, int screenWidth, int min, int max)
{
    Step step;
    // m_wrap adds back the distance hidden by pointer warps. On a 1920-pixel screen, a drag from
    // 1900 to 1919 warps to 0 and sets m_wrap to 1919; a later x of 5 then counts as 24 pixels.
    const int moved = m_wrap + x - m_startX;
    int value = moved / 2 + m_startValue;
    int pointerX = x;
    if (screenWidth > 1 && x >= screenWidth - 1) {
        step.warpTo = 0;
        m_wrap += screenWidth - 1;
        pointerX = 0;
    } else if (screenWidth > 1 && x <= 0) {
        step.warpTo = screenWidth - 1;
        m_wrap -= screenWidth - 1;
        pointerX = screenWidth - 1;
    }
    // At an end, a small move away from it steps at once instead of after two pixels.
    if (value == min && moved > 0) {
        value = m_startValue + 1;
    }
    if (value == max && moved < 0) {
        value = m_startValue - 1;
    }
    value = ClampValue(value, min, max);
    if (value == min || value == max) {
        // Re-anchor at the end so that turning back acts at once.
        m_startValue = value;
        // Uses the position after any warp, because the next x is measured from there. Overshoot
        // is dropped: after running past a max of 127, one pixel back already gives 126.
        m_startX = pointerX;
        m_wrap = 0;
    }
    step.value = value;
    return step;
}
