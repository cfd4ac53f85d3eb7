#pragma once

#include "binding/CParameterValue.h"
#include "binding/ItemInfo.h"
#include "binding/ValueStepping.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CIniFile;
class CMidiBuffer;
class IBindingPanel;
class IParameterSink;
class ITimerService;

/// One end of a range control: each end has its own parameter.
enum class RangeEnd
{
    Low,
    High,
};

/// A rectangle of a range control in its own pixels, right and bottom exclusive.
struct RangeRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const RangeRect &) const = default;
};

/// The track of a range control of width x height pixels: the client rectangle less one pixel on
/// each side, then with keys set 256 pixels (2 per note) from 30 pixels in, 3 pixels in from top
/// and bottom; with classic set the 2-pixel bar of the edit control (2 pixels in at the sides,
/// 4 to 2 pixels above the bottom); otherwise space pixels in at the sides (28 when space is 0)
/// and 4 at top and bottom.
RangeRect RangeTrack(const RangeInfo &info, int width, int height);

/// What a left button press on a range control starts.
enum class RangeDrag
{
    None = 0,         ///< outside the control
    RelativeLow = 2,  ///< a relative drag of the low end (left half)
    Track = 3,        ///< on the track: the click sets the low end, dragging the high end
    RelativeHigh = 4, ///< a relative drag of the high end (right half)
};

/// What a left button press at (x, y) starts: Track on the track (grown one pixel up and down);
/// elsewhere inside the client rectangle less one pixel a relative drag, RelativeLow in the left
/// half, RelativeHigh in the right half; None outside.
RangeDrag RangePressMode(const RangeRect &track, int x, int y, int width, int height);

/// Page Up and Page Down on one end step on multiples of e = (max - min - 2) / 4 + 1 from the
/// end's value d: Page Up to e * (d / e + 1); Page Down on the low end to e * (d / e - 1), on the
/// high end to e * (d / e - 1) when d is a multiple of e, else e * (d / e). Not clamped.
int RangePageStep(int min, int max);
int RangePageUpTarget(int value, int min, int max);
int RangePageDownTarget(RangeEnd end, int value, int min, int max);

/// Whether the key picture has a black key at offset pixels from the track's left edge: even
/// offsets whose remainder by 24 (one octave, 2 pixels per note) is 2, 6, 12, 16 or 20.
bool IsBlackKeyOffset(int offset);

/// A run of selected columns [from, to) in pixels from the track's left edge.
struct RangeSpan
{
    int from = 0;
    int to = 0;
    bool operator==(const RangeSpan &) const = default;
};

/// The selected part of the key picture (trackWidth pixels, 2 per note): from 2 * low to
/// 2 * high + 2; when low > high the two outer parts. Empty while an end is unknown (-1).
std::vector<RangeSpan> KeySelection(int low, int high, int trackWidth);

/// The selected part of the bar picture over a track trackWidth pixels wide: from
/// floor(w * (low - min) / (max - min) + 0.5) - 1 to floor(w * (high - min + 1) / (max - min) +
/// 0.5) + 1, clamped to the track; when high < low the two outer parts. Empty while an end is
/// unknown (-1).
std::vector<RangeSpan> BarSelection(int low, int high, int min, int max, int trackWidth);

/// Colours of the range picture. Highlight (the highlight control colour), Disabled (the disabled
/// colour) and Border ("Border") come from the colour scheme; the others are fixed.
enum class RangeColour
{
    Highlight,
    Disabled,
    Border,
    Black,
    PaleYellow,  ///< selected keys (255, 255, 240)
    LightViolet, ///< selected part of the bar (200, 190, 242)
};

/// One fill of the range picture, in the control's pixels, right and bottom exclusive. A striped
/// fill covers only its columns at an even distance from the track's left edge.
struct RangeFill
{
    RangeRect rect;
    RangeColour colour = RangeColour::Highlight;
    bool striped = false;
    bool operator==(const RangeFill &) const = default;
};

/// The picture of a range with ends low and high over track, painted in order. Keys: the track
/// in Highlight, the selected keys in PaleYellow (Disabled without the enabled look), then each
/// black key 2 pixels wide and 7 high at the top of the track in Border, or in Black inside the
/// selection with the enabled look. Otherwise: the track in Highlight and the selected part in
/// LightViolet (Disabled), solid in classic mode, else striped.
std::vector<RangeFill> RangePicture(const RangeInfo &info, const RangeRect &track, int low,
                                    int high, bool enabledLook);

/// The logic of a range control without pixels: two values on two parameters (low may exceed
/// high), their deferred sends, receiving and requesting, the arithmetic of keys, wheel and
/// double-click, and note or velocity learning of one end with its blink phase. The widget paints
/// RangePicture and the texts and runs a 333 ms blink timer while learning. Not copyable; UI
/// thread only.
class CRangeBinding
{
  public:
    /// sink (the device), panel and timers may be null; none is owned and all must outlive this.
    /// Without timers a deferred value waits until SendPending.
    CRangeBinding(RangeInfo info, IParameterSink *sink, IBindingPanel *panel,
                  ITimerService *timers = nullptr);
    CRangeBinding(const CRangeBinding &) = delete;
    CRangeBinding &operator=(const CRangeBinding &) = delete;

    /// Loads the value list of the format (store may be null) and adjusts the maximum to it as
    /// an edit does. Done once when the control is created.
    void LoadValueList(const CIniFile *store);

    const RangeInfo &Info() const { return m_info; }
    int Min() const { return m_info.min; }
    int Max() const { return m_info.max; }

    /// The end's value, -1 until received or set.
    int Value(RangeEnd end) const { return End(end).Value(); }
    int Low() const { return Value(RangeEnd::Low); }
    int High() const { return Value(RangeEnd::High); }
    /// The last value given to SetValue for the end (before clamping).
    int PendingValue(RangeEnd end) const { return End(end).PendingValue(); }
    /// Both ends are known.
    bool HasValues() const { return Low() != -1 && High() != -1; }

    /// The display text of the end's value.
    std::string DisplayText(RangeEnd end) const;
    /// The window text: the low text, "|" and the high text; both texts are empty while an end
    /// is learning.
    std::string WindowText() const;
    std::string AccessibleText() const { return WindowText(); }
    /// Whether the end's text is drawn now: not while that end learns and the blink phase is on.
    bool TextVisible(RangeEnd end) const;

    /// SetLow and SetHigh: ends learning of both ends; remembers the value as pending; clamps it
    /// to min..max; stops when unchanged and not sending; stores it; with send marks the
    /// performance modified and, when the end's parameter has an address, sends the change
    /// (shown) and a request. Returns true when the control needs a redraw.
    bool SetValue(RangeEnd end, int value, bool send);
    bool SetLow(int value, bool send) { return SetValue(RangeEnd::Low, value, send); }
    bool SetHigh(int value, bool send) { return SetValue(RangeEnd::High, value, send); }

    /// Shows a value at once and leaves it to be sent 10 ms after the end's last such call.
    bool SetValueDeferred(RangeEnd end, int value);
    bool HasPendingSend(RangeEnd end) const { return End(end).HasPendingSend(); }
    bool HasPendingSend() const
    {
        return HasPendingSend(RangeEnd::Low) || HasPendingSend(RangeEnd::High);
    }
    /// Sends the end's pending value now (SetValue (end, pending, true)) when one waits, as the
    /// end's timer does.
    void SendPending(RangeEnd end) { End(end).SendPending(); }
    /// Called after a deferred send has gone out (the widget redraws).
    void SetSentListener(std::function<void(bool sent)> listener)
    {
        m_sentListener = std::move(listener);
    }

    /// Takes each end the message carries (not sent). While a deferred value of an end waits to
    /// be sent, that end keeps it. Returns whether the message carried either end.
    bool Receive(const CMidiBuffer &message);
    /// Asks for the low and then the high parameter, unless no request is set; an end without an
    /// address is not asked for.
    void Request();

    /// A key; ctrl selects the low end, otherwise the high end. With its partner key held:
    /// low = min and high = max. End min, Home max, Left/Down/- one less, Right/Up/+ one more,
    /// Page Up/Down as RangePageUpTarget/RangePageDownTarget. All sent at once; every key of
    /// EditKey is consumed.
    bool OnKey(EditKey key, bool partnerHeld, bool ctrl);
    /// One wheel notch: up adds 1, down subtracts 1, to the low end with ctrl, else the high
    /// end; sent at once.
    void OnWheel(bool up, bool ctrl);
    /// Double-click: low = min and high = max, both sent.
    void OnDoubleClick();

    /// The right button in the left (low end) or right half: ends learning; unless note or
    /// velocity is set, nothing more; a click on the half whose end was learning only ends it;
    /// otherwise that end learns, with the blink phase on. Returns whether an end now learns.
    bool OnContextClick(bool leftHalf);
    /// Leaves learning (Escape, focus lost, a click). Returns whether an end was learning.
    bool StopLearning();
    bool IsLearning() const { return m_learning.has_value(); }
    std::optional<RangeEnd> LearningEnd() const { return m_learning; }
    bool BlinkPhase() const { return m_blinkPhase; }
    /// The blink timer fired: flips the phase.
    void ToggleBlink() { m_blinkPhase = !m_blinkPhase; }
    /// A note-on while learning: the learning end takes the note number (note set) or the
    /// velocity (velocity set) and sends it. Returns whether it was taken.
    bool OnNoteOn(int noteNumber, int velocity);

    /// The end's parameter.
    const ParameterRef &Parameter(RangeEnd end) const
    {
        return end == RangeEnd::Low ? m_info.low : m_info.high;
    }

  private:
    CParameterValue &End(RangeEnd end) { return end == RangeEnd::Low ? m_low : m_high; }
    const CParameterValue &End(RangeEnd end) const { return end == RangeEnd::Low ? m_low : m_high; }
    void SendDeferred(RangeEnd end, int value);
    void MarkModified();

    RangeInfo m_info;
    IParameterSink *m_sink = nullptr; // not owned
    IBindingPanel *m_panel = nullptr; // not owned
    std::function<void(bool)> m_sentListener;
    CParameterValue m_low;
    CParameterValue m_high;
    std::optional<RangeEnd> m_learning;
    bool m_blinkPhase = false;
};
