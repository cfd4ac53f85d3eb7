/*
 * Holds the points of an envelope and converts both ways between their values and pixels. Geometry
 * methods derive positions from the client size on every call, so nothing has to be refreshed when
 * a value changes. MouseMove outside a drag sets the hover point, which the button handlers then
 * act on, so it has to run before them. Edits by drag, key or double click clamp the value and
 * pass through Changed, which reapplies the links before sending. Receive is the opposite path: it
 * stores device values and sends nothing back.
 */
#include "binding/CEnvelopeModel.h"

#include "device/IParameterSink.h"
#include "device/ParameterLocate.h"

#include <algorithm>
#include <optional>

namespace {

// Half the side of a point's box: the inclusive box is 7 pixels wide with radius 3 and 3 pixels
// wide with radius 1.
constexpr int kDetailedPointRadius = 3;
constexpr int kStripPointRadius = 1;

// Takes a long long so that received values and sums wider than int are cut to the range before
// they are narrowed.
int Clamped(long long value, const AxisDefinition &axis)
{
    // std::clamp is undefined when the upper bound is below the lower one, so an inverted range
    // yields min.
    if (axis.max < axis.min) {
        return axis.min;
    }
    return static_cast<int>(std::clamp<long long>(value, axis.min, axis.max));
}

bool HasParameter(const AxisDefinition &axis)
{
    return axis.parameter.EffectiveAddress() != kNoAddress;
}

} // namespace

// m_points is parsed from m_info, not from the moved-from info, which relies on m_info being
// declared before m_points in the class.
CEnvelopeModel::CEnvelopeModel(ItemInfo info, IParameterSink *sink, IBindingPanel *panel,
                               ITimerService *)
    : m_info(std::move(info)), m_sink(sink), m_panel(panel),
      m_points(ParseEnvelopePoints(m_info.parameter.addressText, m_info.part))
{
    // Makes the starting values of linked axes agree before anyone reads them.
    ApplyLinks();
}

std::string CEnvelopeModel::AccessibleText() const
{
    std::string text = m_info.title;
    for (const EnvelopePointDefinition &point : m_points) {
        if (IsNamed(point) && IsAdjustable(point)) {
            text += " " + (point.shortName.empty() ? point.name : point.shortName) + " " +
                    ValueText(point.time) + " " + ValueText(point.level);
        }
    }
    return text;
}

void CEnvelopeModel::SetClientSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool CEnvelopeModel::IsAdjustable(const EnvelopePointDefinition &point)
{
    return point.time.adjust || point.level.adjust;
}

bool CEnvelopeModel::IsNamed(const EnvelopePointDefinition &point)
{
    return !point.name.empty() || !point.shortName.empty();
}

// Geometry

int CEnvelopeModel::SegmentWidth() const
{
    // n points have n - 1 gaps between them; a single point gets the whole width, which also
    // avoids a division by zero. The remainder is dropped: 200 usable pixels and 4 points give 66
    // each, so the graph spans 198.
    const int whole = m_width - 2 * Margin() - 1;
    return PointCount() > 1 ? whole / (PointCount() - 1) : whole;
}

// Adds up the times of all points up to and including this one, so changing one time shifts every
// later point. With a segment of 50 pixels, a time of 64 out of 127 adds 25. The index must be
// valid, as the level is read without a check.
EnvelopePixel CEnvelopeModel::Position(int point) const
{
    const int s = SegmentWidth();
    int x = Margin();
    for (int i = 0; i <= point && i < PointCount(); ++i) {
        const AxisDefinition &time = m_points[static_cast<std::size_t>(i)].time;
        // A time without a range takes no room rather than dividing by zero.
        if (time.max > 0) {
            // Multiplied before dividing, since current / max alone would truncate to 0 for nearly
            // every value.
            x += s * time.current / time.max;
        }
    }
    const AxisDefinition &level = m_points[static_cast<std::size_t>(point)].level;
    return {x, HeightY(level.current - level.min)};
}

int CEnvelopeModel::HeightY(int aboveMin) const
{
    const int low = m_points.empty() ? 0 : m_points[0].level.min;
    const int high = m_points.empty() ? 127 : m_points[0].level.max;
    const int m = Margin();
    const int plot = m_height - Reserved() - 2 * m - 1;
    // A level range of one or two values would divide by zero or less; it plots as one step.
    const int divisor = std::max(1, high - low - 1);
    // Pixel y grows downwards, so higher levels are subtracted from the bottom. With height 150,
    // margin 5 and 44 reserved, plot is 95 and the bottom is 100; on a 0 to 127 scale level 0
    // lands on 100, level 63 on 53 and level 127 on 5.
    return (m_height - Reserved() - m - 1) - plot * aboveMin / divisor;
}

int CEnvelopeModel::LevelY(int level) const
{
    return HeightY(level - (m_points.empty() ? 0 : m_points[0].level.min));
}

EnvelopeBox CEnvelopeModel::GraphArea() const
{
    const int m = Margin();
    const int segments = std::max(0, PointCount() - 1);
    return {m, m, SegmentWidth() * segments + m + 1, m_height - Reserved() - m};
}

int CEnvelopeModel::ZeroLineY() const
{
    if (m_points.empty() || m_points[0].level.offset >= 0) {
        return -1;
    }
    // The level that cancels the offset displays as 0: with an offset of -64 that is level 64.
    return LevelY(-m_points[0].level.offset);
}

EnvelopeBox CEnvelopeModel::PointCircle(int point) const
{
    const EnvelopePixel p = Position(point);
    const int r = m_detailed ? kDetailedPointRadius : kStripPointRadius;
    return {p.x - r, p.y - r, p.x + r, p.y + r};
}

int CEnvelopeModel::TableColumnWidth() const
{
    const auto named = std::count_if(m_points.begin(), m_points.end(), IsNamed);
    // One column more than there are named points, so the divisor is at least 1 even when no point
    // has a name.
    return (m_width - 2 * Margin()) / static_cast<int>(named + 1);
}

int CEnvelopeModel::HitTest(int x, int y) const
{
    // Searched backwards because points with short times can overlap; the later one wins. Points
    // with no adjustable axis are passed over, so hover and selection by mouse land only on points
    // that can be edited.
    for (int k = PointCount() - 1; k >= 0; --k) {
        const EnvelopePixel p = Position(k);
        if (x >= p.x - kHitRadius && x <= p.x + kHitRadius && y >= p.y - kHitRadius &&
            y <= p.y + kHitRadius && IsAdjustable(m_points[static_cast<std::size_t>(k)])) {
            return k;
        }
    }
    return -1;
}

bool CEnvelopeModel::Allows(Axis axis) const
{
    if (axis == Axis::Time) {
        return m_constraint != EnvelopeConstraint::LevelOnly;
    }
    return m_constraint != EnvelopeConstraint::TimeOnly;
}

bool CEnvelopeModel::ShowsTimeGuide() const
{
    return m_dragging && m_selected >= 0 &&
           m_points[static_cast<std::size_t>(m_selected)].time.adjust && Allows(Axis::Time);
}

bool CEnvelopeModel::ShowsLevelGuide() const
{
    return m_dragging && m_selected >= 0 &&
           m_points[static_cast<std::size_t>(m_selected)].level.adjust && Allows(Axis::Level);
}

// Texts

std::string CEnvelopeModel::ValueText(const AxisDefinition &axis)
{
    if (!axis.adjust) {
        return "--";
    }
    // With an offset of -64, a current value of 70 reads "+6", 64 reads "0" and 60 reads "-4";
    // with an offset of 0, 70 reads plain "70".
    const int shown = axis.offset + axis.current;
    return (axis.offset < 0 && shown > 0 ? "+" : "") + std::to_string(shown);
}

bool CEnvelopeModel::IsTimeBold(int point) const
{
    return point == m_selected && Allows(Axis::Time);
}

bool CEnvelopeModel::IsLevelBold(int point) const
{
    return point == m_selected && Allows(Axis::Level);
}

// Gestures

AxisDefinition &CEnvelopeModel::AxisOf(int point, Axis axis)
{
    EnvelopePointDefinition &p = m_points[static_cast<std::size_t>(point)];
    return axis == Axis::Time ? p.time : p.level;
}

bool CEnvelopeModel::MouseMove(int x, int y)
{
    if (!m_dragging) {
        const int before = m_hover;
        m_hover = HitTest(x, y);
        // Leaving the points drops the constraint, so a mode chosen with the right button lasts
        // only while the pointer stays on a point.
        if (m_hover < 0) {
            m_constraint = EnvelopeConstraint::Both;
        }
        return m_hover != before;
    }
    if (m_selected < 0) {
        return false;
    }
    const EnvelopePixel p = m_anchor;
    AxisDefinition &time = AxisOf(m_selected, Axis::Time);
    AxisDefinition &level = AxisOf(m_selected, Axis::Level);
    if (time.adjust && Allows(Axis::Time)) {
        const int v = m_grabTime + x - p.x;
        time.current = Clamped(v, time);
        // Moves the grab value by what the range cut off. Grabbed at 100 with a maximum of 127, 40
        // pixels to the right gives v = 140, current 127 and a new grab value of 87; one pixel
        // back gives 87 + 39 = 126, so the point follows at once.
        m_grabTime += time.current - v;
        Changed(m_selected, Axis::Time, false);
    }
    if (level.adjust && Allows(Axis::Level)) {
        // Reversed against the time axis, because moving the mouse up lowers y but has to raise
        // the level.
        const int v = m_grabLevel + p.y - y;
        level.current = Clamped(v, level);
        m_grabLevel += level.current - v;
        Changed(m_selected, Axis::Level, false);
    }
    return true;
}

// The constraint matters only for a point with two adjustable axes. HitTest returns no point
// without an adjustable axis, so one whose level is fixed must have an adjustable time.
EnvelopeCursor CEnvelopeModel::Cursor() const
{
    if (m_hover < 0) {
        return EnvelopeCursor::Arrow;
    }
    const EnvelopePointDefinition &point = m_points[static_cast<std::size_t>(m_hover)];
    if (point.time.adjust && point.level.adjust) {
        switch (m_constraint) {
        case EnvelopeConstraint::LevelOnly:
            return EnvelopeCursor::UpDown;
        case EnvelopeConstraint::TimeOnly:
            return EnvelopeCursor::LeftRight;
        case EnvelopeConstraint::Both:
            break;
        }
        return EnvelopeCursor::MoveAll;
    }
    return point.level.adjust ? EnvelopeCursor::UpDown : EnvelopeCursor::LeftRight;
}

bool CEnvelopeModel::RightButtonDown()
{
    if (m_hover < 0) {
        return false;
    }
    // Depends on the enum values 0, 1 and 2: both, then level only, then time only, then both
    // again.
    m_constraint = static_cast<EnvelopeConstraint>((static_cast<int>(m_constraint) + 1) % 3);
    return true;
}

bool CEnvelopeModel::LeftButtonDown()
{
    if (m_hover < 0) {
        m_selected = -1;
        return true;
    }
    m_selected = m_hover;
    m_dragging = true;
    m_grabTime = AxisOf(m_selected, Axis::Time).current;
    m_grabLevel = AxisOf(m_selected, Axis::Level).current;
    // Taken once, together with the two grab values, so that every move in the drag is measured
    // from the same start.
    m_anchor = Position(m_selected);
    return true;
}

bool CEnvelopeModel::LeftButtonUp()
{
    if (!m_dragging) {
        return false;
    }
    m_dragging = false;
    // Moves during the drag send changes without a request, so the values are asked for once here
    // at the end.
    Request();
    return true;
}

bool CEnvelopeModel::DoubleClick(int x, int y)
{
    if (m_selected < 0 || HitTest(x, y) != m_selected) {
        return false;
    }
    // Both defaults are set before the first Changed, so the links it applies already see the new
    // pair.
    for (const Axis axis : {Axis::Time, Axis::Level}) {
        AxisDefinition &a = AxisOf(m_selected, axis);
        if (a.adjust) {
            a.current = Clamped(a.defaultValue, a);
        }
    }
    Changed(m_selected, Axis::Time, true);
    Changed(m_selected, Axis::Level, true);
    return true;
}

bool CEnvelopeModel::Step(Axis axis, int delta)
{
    if (m_selected < 0) {
        return false;
    }
    AxisDefinition &a = AxisOf(m_selected, axis);
    if (!a.adjust) {
        return false;
    }
    // Widened before adding so that the sum cannot overflow int ahead of the clamp.
    a.current = Clamped(static_cast<long long>(a.current) + delta, a);
    Changed(m_selected, axis, true);
    return true;
}

bool CEnvelopeModel::KeyDown(EnvelopeKey key)
{
    switch (key) {
    case EnvelopeKey::Up:
    case EnvelopeKey::Down:
        Step(Axis::Level, key == EnvelopeKey::Up ? 1 : -1);
        return true;
    case EnvelopeKey::Right:
    case EnvelopeKey::Left:
        Step(Axis::Time, key == EnvelopeKey::Right ? 1 : -1);
        return true;
    case EnvelopeKey::PageUp:
    case EnvelopeKey::PageDown:
        return Step(Axis::Level, key == EnvelopeKey::PageUp ? 10 : -10);
    case EnvelopeKey::Space:
        // Starts after the selected point, wraps round and ends on that point itself. With nothing
        // selected (-1) the search begins at point 0, and without points the loop never runs, so
        // there is no modulo by zero.
        for (int i = 1; i <= PointCount(); ++i) {
            const int k = (m_selected + i) % PointCount();
            if (IsAdjustable(m_points[static_cast<std::size_t>(k)])) {
                m_selected = k;
                break;
            }
        }
        return false;
    }
    return false;
}

// Values

void CEnvelopeModel::SetTime(int point, int value)
{
    // An index outside the points is ignored. Links are not reapplied here; a caller that needs
    // them calls ApplyLinks.
    if (point >= 0 && point < PointCount()) {
        AxisDefinition &time = AxisOf(point, Axis::Time);
        time.current = Clamped(value, time);
    }
}

void CEnvelopeModel::SetLevel(int point, int value)
{
    if (point >= 0 && point < PointCount()) {
        AxisDefinition &level = AxisOf(point, Axis::Level);
        level.current = Clamped(value, level);
    }
}

// Points are visited in ascending order, so a run of -1 links carries a value through all of them
// in one pass. A first point watching -1 or a last point watching 1 has no neighbour and keeps its
// value.
void CEnvelopeModel::ApplyLinks()
{
    for (int d = 0; d < PointCount(); ++d) {
        for (const Axis axis : {Axis::Time, Axis::Level}) {
            AxisDefinition &a = AxisOf(d, axis);
            if (a.watch == -1 && d > 0) {
                a.current = Clamped(AxisOf(d - 1, axis).current, a);
            } else if (a.watch == 1 && d + 1 < PointCount()) {
                a.current = Clamped(AxisOf(d + 1, axis).current, a);
            }
        }
    }
}

// Binding

void CEnvelopeModel::Changed(int point, Axis axis, bool final)
{
    // Runs before the value is read, since a link may overwrite the axis that was just edited;
    // what is sent is the value after linking. It also runs for axes without a parameter, because
    // others may follow them.
    ApplyLinks();
    const AxisDefinition &a = AxisOf(point, axis);
    if (!HasParameter(a) || m_sink == nullptr) {
        return;
    }
    // Without a panel each change counts as a modification.
    if (m_panel == nullptr || m_panel->CountsForModified()) {
        m_sink->OnModified();
    }
    m_sink->SendParameterChange(a.parameter, a.current, true);
    if (final) {
        m_sink->SendParameterRequest(a.parameter);
    }
}

bool CEnvelopeModel::Receive(const CMidiBuffer &message)
{
    bool found = false;
    // Does not stop at the first match: one message may carry several axes, and several axes may
    // share a parameter.
    for (EnvelopePointDefinition &point : m_points) {
        for (AxisDefinition *axis : {&point.time, &point.level}) {
            if (!HasParameter(*axis)) {
                continue;
            }
            if (const std::optional<long long> value =
                    ReadParameterValue(axis->parameter, message)) {
                axis->current = Clamped(*value, *axis);
                found = true;
            }
        }
    }
    if (found) {
        ApplyLinks();
    }
    return found;
}

void CEnvelopeModel::Request()
{
    if (m_info.noRequest != 0 || m_sink == nullptr) {
        return;
    }
    for (const EnvelopePointDefinition &point : m_points) {
        for (const AxisDefinition *axis : {&point.time, &point.level}) {
            if (HasParameter(*axis)) {
                m_sink->SendParameterRequest(axis->parameter);
            }
        }
    }
}
