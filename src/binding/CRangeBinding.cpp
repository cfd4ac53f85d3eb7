/*
 * Works out the geometry, picture and values of a control with two ends. The free functions keep
 * no state: they derive the track, the effect of a press, page targets and coloured fills from
 * their arguments. CRangeBinding holds the two parameters; user input, learned notes, received
 * messages and deferred sends reach them through SetValue, which ends learning, clamps, stores
 * and, when asked, sends. Callers may therefore hand it targets outside min..max. The two values
 * need not be ordered: low above high selects the two outer parts.
 */
#include "binding/CRangeBinding.h"

#include "binding/BindingRules.h"
#include "device/IParameterSink.h"
#include "device/ParameterLocate.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kKeyTrackInset = 30;
constexpr int kKeyTrackWidth = 256; // 128 notes, 2 pixels each
constexpr int kDefaultSpace = 28;
constexpr int kBlackKeyHeight = 7;

/// Column x of the bar picture: floor(x + 0.5) of a position computed in floating point.
int RoundColumn(double x)
{
    // floor rounds down left of zero too, where the cast alone would truncate towards it: -2.7
    // gives -3, not -2.
    return static_cast<int>(std::floor(x + 0.5));
}

/// Spans [0, first) and [second, width) of the outer parts, or [first, second) when not wrapped,
/// each clipped to the track and dropped when empty.
std::vector<RangeSpan> Spans(int first, int second, bool wrapped, int width)
{
    // std::clamp needs a lower bound that is not above the upper one, so a negative width counts
    // as 0; every span is then empty and dropped.
    const auto clip = [width](int x) { return std::clamp(x, 0, std::max(width, 0)); };
    std::vector<RangeSpan> spans;
    const auto add = [&spans, &clip](int from, int to) {
        from = clip(from);
        to = clip(to);
        if (to > from) {
            spans.push_back({from, to});
        }
    };
    if (wrapped) {
        add(0, first);
        add(second, width);
    } else {
        add(first, second);
    }
    return spans;
}
} // namespace

RangeRect RangeTrack(const RangeInfo &info, int width, int height)
{
    const RangeRect client{1, 1, width - 1, height - 1};
    // keys takes precedence over classic, and its track stays 256 pixels wide whatever the
    // control's width. A 300 x 20 control gives columns 31 to 287 and rows 4 to 16, both ends
    // exclusive.
    if (info.keys != 0) {
        return {client.left + kKeyTrackInset, client.top + 3,
                client.left + kKeyTrackInset + kKeyTrackWidth, client.bottom - 3};
    }
    if (info.classic != 0) {
        return {client.left + 2, client.bottom - 4, client.right - 2, client.bottom - 2};
    }
    const int space = info.space != 0 ? info.space : kDefaultSpace;
    return {client.left + space, client.top + 4, client.right - space, client.bottom - 4};
}

RangeDrag RangePressMode(const RangeRect &track, int x, int y, int width, int height)
{
    const RangeRect inner{1, 1, width - 1, height - 1};
    if (!inner.Contains(x, y)) {
        return RangeDrag::None;
    }
    // Tested before the halves, because the track can lie across both. A track with rows 4 to 16
    // (exclusive) also accepts a press on rows 3 and 16.
    const RangeRect grown{track.left, track.top - 1, track.right, track.bottom + 1};
    if (grown.Contains(x, y)) {
        return RangeDrag::Track;
    }
    return x < width / 2 ? RangeDrag::RelativeLow : RangeDrag::RelativeHigh;
}

int RangePageStep(int min, int max)
{
    // A minimum far above the maximum would make the step 0 or negative; one is the smallest
    // step that still moves.
    return std::max((max - min - 2) / 4 + 1, 1);
}

int RangePageUpTarget(int value, int min, int max)
{
    // For 0..127 the step is 125 / 4 + 1 = 32, so 100 goes to 128, which SetValue later clamps to
    // 127.
    const int e = RangePageStep(min, max);
    return e * (value / e + 1);
}

int RangePageDownTarget(RangeEnd end, int value, int min, int max)
{
    const int e = RangePageStep(min, max);
    // With a step of 32, a high end at 100 drops to the multiple below it, 96, while a low end at
    // 100 goes one further, to 64. A high end already on 96 needs this branch as well, or it would
    // stay where it is.
    if (end == RangeEnd::Low || value % e == 0) {
        return e * (value / e - 1);
    }
    return e * (value / e);
}

bool IsBlackKeyOffset(int offset)
{
    if (offset < 0 || offset % 2 != 0) {
        return false;
    }
    // Note 61 starts at offset 122, and 122 % 24 = 2 makes it a black key.
    switch (offset % 24) {
    case 2:
    case 6:
    case 12:
    case 16:
    case 20:
        return true;
    default:
        return false;
    }
}

std::vector<RangeSpan> KeySelection(int low, int high, int trackWidth)
{
    if (low == -1 || high == -1) {
        return {};
    }
    // Low 60 and high 64 select [120, 130), the + 2 taking in the last note's own columns.
    // Swapped, low 64 and high 60 leave out only the notes between them: [0, 122) and [128, 256).
    if (low > high) {
        return Spans(2 * high + 2, 2 * low, true, trackWidth);
    }
    return Spans(2 * low, 2 * high + 2, false, trackWidth);
}

std::vector<RangeSpan> BarSelection(int low, int high, int min, int max, int trackWidth)
{
    if (low == -1 || high == -1) {
        return {};
    }
    // A maximum not above the minimum is taken as a range of 1, which keeps the divisor below from
    // being zero or negative.
    const double range = max > min ? static_cast<double>(max - min) : 1.0;
    // On 200 columns over 0..127, low 32 and high 95 fall at 50.4 and 151.2, are rounded to 50 and
    // 151 and then widened by one column on each side to [49, 152).
    const int from = RoundColumn(trackWidth * (low - min) / range) - 1;
    const int to = RoundColumn(trackWidth * (high - min + 1) / range) + 1;
    if (high < low) {
        // The low end's column starts the upper part, the high end's column ends the lower part.
        return Spans(to, from, true, trackWidth);
    }
    return Spans(from, to, false, trackWidth);
}

std::vector<RangeFill> RangePicture(const RangeInfo &info, const RangeRect &track, int low,
                                    int high, bool enabledLook)
{
    std::vector<RangeFill> fills;
    const auto shifted = [&track](const RangeSpan &span, int top, int bottom) {
        return RangeRect{track.left + span.from, top, track.left + span.to, bottom};
    };
    if (info.keys != 0) {
        fills.push_back({track, RangeColour::Highlight, false});
        const std::vector<RangeSpan> selection = KeySelection(low, high, track.Width());
        const RangeColour selected = enabledLook ? RangeColour::PaleYellow : RangeColour::Disabled;
        for (const RangeSpan &span : selection) {
            fills.push_back({shifted(span, track.top, track.bottom), selected, false});
        }
        // Black keys must come after the selection, whose fills span the full track height and
        // would cover them.
        for (int k = 0; k < track.Width(); k += 2) {
            if (!IsBlackKeyOffset(k)) {
                continue;
            }
            // Testing the key's left column is enough, since KeySelection puts its edges on even
            // columns and so never cuts through a key.
            const bool inside =
                std::any_of(selection.begin(), selection.end(),
                            [k](const RangeSpan &span) { return k >= span.from && k < span.to; });
            const RangeColour colour =
                inside && enabledLook ? RangeColour::Black : RangeColour::Border;
            fills.push_back(
                {shifted({k, k + 2}, track.top, track.top + kBlackKeyHeight), colour, false});
        }
        return fills;
    }
    const bool striped = info.classic == 0;
    fills.push_back({track, RangeColour::Highlight, striped});
    const RangeColour selected = enabledLook ? RangeColour::LightViolet : RangeColour::Disabled;
    for (const RangeSpan &span : BarSelection(low, high, info.min, info.max, track.Width())) {
        fills.push_back({shifted(span, track.top, track.bottom), selected, striped});
    }
    return fills;
}

// The ends are built from m_info, not from info, which has been moved from by then; this relies on
// m_info being declared before them. Their callbacks capture this, so the object must stay at its
// address.
CRangeBinding::CRangeBinding(RangeInfo info, IParameterSink *sink, IBindingPanel *panel,
                             ITimerService *timers)
    : m_info(std::move(info)), m_sink(sink), m_panel(panel),
      m_low(m_info.low, 0, sink, timers,
            [this](int pending) { SendDeferred(RangeEnd::Low, pending); }),
      m_high(m_info.high, 0, sink, timers,
             [this](int pending) { SendDeferred(RangeEnd::High, pending); })
{}

void CRangeBinding::SendDeferred(RangeEnd end, int value)
{
    // The pending value arrives unclamped, and SetValue brings it into range. The listener is
    // called afterwards, so it sees the stored value.
    SetValue(end, value, true);
    if (m_sentListener) {
        m_sentListener(true);
    }
}

void CRangeBinding::LoadValueList(const CIniFile *store)
{
    // The list has to be loaded first, because the new maximum is computed from it.
    m_info.format.LoadValueList(store);
    m_info.max = MaximumForList(m_info.max, m_info.low, m_info.format.valueList);
}

std::string CRangeBinding::DisplayText(RangeEnd end) const
{
    return m_info.format.GetDisplayText(Value(end));
}

std::string CRangeBinding::WindowText() const
{
    if (IsLearning()) {
        return "|";
    }
    return DisplayText(RangeEnd::Low) + "|" + DisplayText(RangeEnd::High);
}

bool CRangeBinding::TextVisible(RangeEnd end) const
{
    return !(m_learning == end && m_blinkPhase);
}

bool CRangeBinding::SetValue(RangeEnd end, int value, bool send)
{
    // Kept for the return value: when learning ends but the value stays the same, the control
    // still needs a redraw.
    const bool wasLearning = StopLearning();
    CParameterValue &parameter = End(end);
    parameter.SetPendingValue(value);
    value = ClampValue(value, m_info.min, m_info.max);
    // send bypasses this shortcut. A deferred value is already stored when its send falls due, and
    // would otherwise never go out.
    if (value == parameter.Value() && !send) {
        return wasLearning;
    }
    parameter.SetValue(value);
    if (!send || m_sink == nullptr) {
        return true;
    }
    MarkModified();
    parameter.Send(value, true);
    return true;
}

bool CRangeBinding::SetValueDeferred(RangeEnd end, int value)
{
    // The performance is not marked modified here; that happens when SendDeferred calls SetValue
    // again with send true.
    End(end).SendDeferred(value);
    return SetValue(end, value, false);
}

bool CRangeBinding::Receive(const CMidiBuffer &message)
{
    bool carried = false;
    // Both ends are tried, as one message may carry both. A value taken here goes through SetValue
    // and so also ends learning.
    for (const RangeEnd end : {RangeEnd::Low, RangeEnd::High}) {
        const std::optional<long long> raw = End(end).Read(message);
        if (!raw) {
            continue;
        }
        carried = true;
        // A value the user has just set waits to be sent; the reply to an earlier send must not
        // replace it, or the end of a drag would send the stale value back.
        if (!HasPendingSend(end)) {
            SetValue(end, static_cast<int>(*raw), false);
        }
    }
    return carried;
}

void CRangeBinding::Request()
{
    if (m_info.noRequest != 0) {
        return;
    }
    m_low.Request();
    m_high.Request();
}

bool CRangeBinding::OnKey(EditKey key, bool partnerHeld, bool ctrl)
{
    if (partnerHeld) {
        SetLow(m_info.min, true);
        SetHigh(m_info.max, true);
        return true;
    }
    const RangeEnd end = ctrl ? RangeEnd::Low : RangeEnd::High;
    const int value = Value(end);
    int target = value;
    switch (key) {
    case EditKey::PageUp:
        target = RangePageUpTarget(value, m_info.min, m_info.max);
        break;
    case EditKey::PageDown:
        target = RangePageDownTarget(end, value, m_info.min, m_info.max);
        break;
    default:
        // End, Home and the single steps move as on an edit; only Page Up/Down differ.
        target = KeyTarget(key, value, m_info.min, m_info.max).value_or(value);
        break;
    }
    // Because send is true, a key that changes nothing, such as Page Up at the maximum, sends the
    // value again.
    SetValue(end, target, true);
    return true;
}

void CRangeBinding::OnWheel(bool up, bool ctrl)
{
    const RangeEnd end = ctrl ? RangeEnd::Low : RangeEnd::High;
    // With 0..127, an end still unknown at -1 becomes 0 on a notch either way: up gives 0, down
    // gives -2, which is clamped.
    SetValue(end, Value(end) + (up ? 1 : -1), true);
}

void CRangeBinding::OnDoubleClick()
{
    SetLow(m_info.min, true);
    SetHigh(m_info.max, true);
}

bool CRangeBinding::OnContextClick(bool leftHalf)
{
    // Saved before StopLearning clears it; the comparison below needs it to make a second click on
    // the same half cancel learning.
    const std::optional<RangeEnd> was = m_learning;
    StopLearning();
    if (m_info.note == 0 && m_info.velocity == 0) {
        return false;
    }
    const RangeEnd end = leftHalf ? RangeEnd::Low : RangeEnd::High;
    if (was == end) {
        return false;
    }
    m_learning = end;
    m_blinkPhase = true;
    return true;
}

bool CRangeBinding::StopLearning()
{
    const bool was = m_learning.has_value();
    m_learning.reset();
    m_blinkPhase = false;
    return was;
}

bool CRangeBinding::OnNoteOn(int noteNumber, int velocity)
{
    if (!m_learning) {
        return false;
    }
    // Copied out because SetValue resets m_learning, so each context click learns one note at
    // most. When both note and velocity are set, the note number wins.
    const RangeEnd end = *m_learning;
    if (m_info.note != 0) {
        SetValue(end, noteNumber, true);
    } else if (m_info.velocity != 0) {
        SetValue(end, velocity, true);
    } else {
        return false;
    }
    return true;
}

void CRangeBinding::MarkModified()
{
    // m_sink is used unchecked, so callers must test it first, as SetValue does. Without a panel
    // the change always counts.
    if (m_panel == nullptr || m_panel->CountsForModified()) {
        m_sink->OnModified();
    }
}
