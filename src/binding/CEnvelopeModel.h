#pragma once

#include "binding/EnvelopeDefinition.h"
#include "binding/ItemInfo.h"

#include <string>
#include <vector>

class CMidiBuffer;
class IBindingPanel;
class IParameterSink;
class ITimerService;

/// Which axes a drag and the keys change: both, the level only or the time only.
enum class EnvelopeConstraint
{
    Both = 0,
    LevelOnly = 1,
    TimeOnly = 2,
};

/// The pointer shape over the control.
enum class EnvelopeCursor
{
    Arrow,
    MoveAll,
    UpDown,
    LeftRight,
};

/// The keys the envelope control reacts to.
enum class EnvelopeKey
{
    Up,
    Down,
    PageUp,
    PageDown,
    Left,
    Right,
    Space,
};

/// A point in client pixels.
struct EnvelopePixel
{
    int x = 0;
    int y = 0;
    bool operator==(const EnvelopePixel &) const = default;
};

/// A rectangle in client pixels, right and bottom inclusive.
struct EnvelopeBox
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const EnvelopeBox &) const = default;
};

/// The envelope control without pixels: the points of an "eg" element's point list, each a
/// time and a level bound to a parameter (or to none), their positions for a client size, the
/// selected and hovered point, dragging with its constraint mode, keys, double-click defaults,
/// the watch links and the value texts; every change a gesture makes goes to the device at once.
/// Values are always kept within each axis' min and max. Not copyable; UI thread only.
class CEnvelopeModel
{
  public:
    static constexpr int kDetailedMargin = 5;
    static constexpr int kStripMargin = 3;
    static constexpr int kTableHeight = 44; ///< the value table below the graph when detailed
    static constexpr int kRowStep = 14;     ///< between the name row and each value row
    static constexpr int kHitRadius = 4;

    /// The points are read from the address text of info (the point list) for info's part. sink
    /// and panel may be null; neither is owned and both must outlive this. timers is taken for
    /// the same shape as the other bindings; the device paces the requests.
    CEnvelopeModel(ItemInfo info, IParameterSink *sink, IBindingPanel *panel,
                   ITimerService *timers = nullptr);
    CEnvelopeModel(const CEnvelopeModel &) = delete;
    CEnvelopeModel &operator=(const CEnvelopeModel &) = delete;

    const ItemInfo &Info() const { return m_info; }
    const std::vector<EnvelopePointDefinition> &Points() const { return m_points; }
    int PointCount() const { return static_cast<int>(m_points.size()); }
    /// The text for accessibility tools: the title, then each named point's values.
    std::string AccessibleText() const;

    // State.
    int Selected() const { return m_selected; }
    int Hover() const { return m_hover; }
    bool IsDragging() const { return m_dragging; }
    EnvelopeConstraint Constraint() const { return m_constraint; }
    int GrabTime() const { return m_grabTime; }
    int GrabLevel() const { return m_grabLevel; }
    /// Detailed (a page in grid mode): wider margins, bigger points and the value table.
    bool IsDetailed() const { return m_detailed; }
    void SetDetailed(bool detailed) { m_detailed = detailed; }
    void SetClientSize(int width, int height);

    static bool IsAdjustable(const EnvelopePointDefinition &point);
    static bool IsNamed(const EnvelopePointDefinition &point);

    // Geometry for the client size.
    int Margin() const { return m_detailed ? kDetailedMargin : kStripMargin; }
    int Reserved() const { return m_detailed ? kTableHeight : 0; }
    int SegmentWidth() const;
    EnvelopePixel Position(int point) const;
    /// The y of a level value on the scale of point 0.
    int LevelY(int level) const;
    /// The graph area: (m, m) to (s x (n - 1) + m + 1, H - R - m).
    EnvelopeBox GraphArea() const;
    /// The y of the dotted line where the level displays as 0, or -1 when point 0's level
    /// offset is not negative (or there are no points).
    int ZeroLineY() const;
    /// The circle drawn for a point (inclusive box).
    EnvelopeBox PointCircle(int point) const;
    /// The column width of the value table.
    int TableColumnWidth() const;
    /// The adjustable point whose hit box holds (x, y), the last such point first; -1 for none.
    int HitTest(int x, int y) const;
    /// Whether the guide line of the time (vertical) / level (horizontal) axis is drawn.
    bool ShowsTimeGuide() const;
    bool ShowsLevelGuide() const;

    // Texts.
    /// "%d" of offset + current, "+" in front when the offset is negative and the result
    /// positive; "--" when the axis is not adjustable.
    static std::string ValueText(const AxisDefinition &axis);
    /// Whether the point's time / level text is drawn bold: it is the selected point and the
    /// constraint mode lets the axis change.
    bool IsTimeBold(int point) const;
    bool IsLevelBold(int point) const;

    // Gestures. Each returns whether the control must be redrawn.
    bool MouseMove(int x, int y);
    EnvelopeCursor Cursor() const;
    /// Right button: on the hover point the constraint mode steps to the next.
    bool RightButtonDown();
    /// Left button: the hover point becomes the selected point and a drag starts from its
    /// position; while dragging, the value is its value at the start plus the mouse's distance
    /// from that position in pixels, kept in range (what the range cut off is remembered, so the
    /// point follows again as soon as the mouse turns back). The widget hides and captures the
    /// pointer when IsDragging() is then true. Elsewhere nothing is selected.
    bool LeftButtonDown();
    /// Left button up: ends a drag and asks for every bound value. Returns whether a drag ended;
    /// the widget then puts the pointer on Position(Selected()).
    bool LeftButtonUp();
    /// Double click at (x, y): on the selected point, its adjustable axes go to their defaults
    /// and are sent with a request.
    bool DoubleClick(int x, int y);
    /// A key: returns whether the control consumes it (arrows always, Page Up/Down when they
    /// change a level, Space never).
    bool KeyDown(EnvelopeKey key);

    // Values.
    /// Sets an axis' current value within its range (nothing is sent).
    void SetTime(int point, int value);
    void SetLevel(int point, int value);
    /// Copies the watched values: -1 from the previous point, 1 from the next, each kept within
    /// the receiving axis' range.
    void ApplyLinks();

    // Binding.
    /// Takes every axis whose parameter the message carries. Returns whether any did.
    bool Receive(const CMidiBuffer &message);
    /// Asks for every bound axis, each point's time before its level (none with no_request).
    void Request();

  private:
    enum class Axis
    {
        Time,
        Level,
    };

    AxisDefinition &AxisOf(int point, Axis axis);
    /// The y of a level aboveMin steps over its axis' minimum, on the scale of point 0.
    int HeightY(int aboveMin) const;
    bool Allows(Axis axis) const;
    /// Sends the axis' value (with notification) and, when final, a request.
    void Changed(int point, Axis axis, bool final);
    /// Adds delta to the selected point's axis when it is adjustable; returns whether it was.
    bool Step(Axis axis, int delta);

    ItemInfo m_info;
    IParameterSink *m_sink = nullptr; // not owned
    IBindingPanel *m_panel = nullptr; // not owned
    std::vector<EnvelopePointDefinition> m_points;
    int m_width = 0;
    int m_height = 0;
    bool m_detailed = true;
    int m_selected = -1;
    int m_hover = -1;
    bool m_dragging = false;
    EnvelopeConstraint m_constraint = EnvelopeConstraint::Both;
    int m_grabTime = 0;
    int m_grabLevel = 0;
    // Where the point sat when the drag began: the mouse's distance from it is the change. (Its
    // live position would move under the mouse and make the value swing back and forth.)
    EnvelopePixel m_anchor;
};
