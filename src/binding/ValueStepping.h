#pragma once

#include <optional>

/// The keys an edit control reacts to, independent of any toolkit's key codes.
enum class EditKey
{
    Home,
    End,
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    Plus,  ///< numeric keypad +
    Minus, ///< numeric keypad -
};

/// value kept within min..max (min wins when the range is empty).
int ClampValue(int value, int min, int max);

/// The key a combo acts on for key: Page Up/Down, Home/End and Up/Down swap, so that "up"
/// moves to earlier list entries.
EditKey MirrorComboKey(EditKey key);

/// The other key of key's pair (Home/End, Up/Down, Page Up/Page Down, Left/Right, +/-); holding
/// both resets an edit to its default.
EditKey PartnerKey(EditKey key);

/// The value a key moves to from current (before clamping): End min, Home max, Left/Down/- one
/// less, Right/Up/+ one more, Page Up/Down one step on the quarter-range grid anchored at the
/// middle. nullopt for Page Up at max and Page Down at min (the key is not consumed).
std::optional<int> KeyTarget(EditKey key, int current, int min, int max);

/// Page Up from current: d = (min + max + 1) / 2, b = (max - min - 2) / 4 + 1, q = current - d,
/// d + b * (q / b + (q % b >= 0)), with C++ integer division. Not clamped.
int PageUpTarget(int current, int min, int max);
/// Page Down from current: d + b * (q / b - (q % b <= 0)). Not clamped.
int PageDownTarget(int current, int min, int max);

/// The value of a click at pixel x on a value bar from barLeft to barRight:
/// min + (max - min) * (x - barLeft) / (barRight - barLeft), fraction dropped.
int BarClickValue(int x, int barLeft, int barRight, int min, int max);

/// The value of a bar drag at pixel x over the track left..right:
/// floor((max - min) * (x - left) / (right - left) + min + 0.5), clamped.
int BarDragValue(int x, int left, int right, int min, int max);

/// A relative drag: two pixels per step from where the drag started, unlimited by the screen
/// because the pointer wraps at the screen's edges. Screen x coordinates.
class CRelativeDrag
{
  public:
    /// Starts a drag at pointer x with the control's value.
    void Start(int startValue, int startX);

    /// One pointer move to screen x (screenWidth pixels wide). Returns the new value (clamped;
    /// send it deferred). warpTo is set when the toolkit should put the pointer at that x.
    struct Step
    {
        int value = 0;
        std::optional<int> warpTo;
    };
    Step Move(int x, int screenWidth, int min, int max);

    int StartValue() const { return m_startValue; }
    int StartX() const { return m_startX; }
    int WrapOffset() const { return m_wrap; }

  private:
    int m_startValue = 0;
    int m_startX = 0;
    int m_wrap = 0;
};
