#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

class ISettingsStore;

/// The ten colour roles of everything the editor draws itself, in table order.
enum class ColorRole
{
    Workspace = 0,      // background of the main window and of the panel dialogs
    Caption = 1,        // caption controls, envelope label fill; tab strip text (darkened)
    CaptionText = 2,    // caption text
    Panel = 3,          // panel areas, corner pixels of unfocused controls
    LabelText = 4,      // label and check-box text
    Controls = 5,       // background of value controls
    ControlText = 6,    // text of value controls
    Border = 7,         // frame of a value control without focus
    SelectedBorder = 8, // frame of the focused value control
    Face3D = 9,         // page tab strip
};

/// The built-in colour schemes, in the order the colour dialog lists them.
enum class ColorScheme
{
    Blue = 0,
    Green = 1,
    Red = 2,
    Grey = 3,
};

/// The current colour table: one colour (0x00BBGGRR, see ColorMath.h) per role, with the colours
/// derived from it. The user interface owns one table for the whole run and hands it by reference
/// to whatever draws; observers hear of every change so open windows can redraw.
/// Not thread-safe: use it on the user-interface thread.
class CColorTable
{
  public:
    static constexpr int kRoleCount = 10;
    static constexpr int kSchemeCount = 4;
    /// The scheme a fresh table holds and the one that supplies colours missing from the store.
    static constexpr ColorScheme kDefaultScheme = ColorScheme::Green;
    /// How far the highlight control colour lies from "Controls", and the disabled colour from
    /// the highlight control colour (per channel).
    static constexpr int kHighlightShift = 24;
    static constexpr int kDisabledShift = 20;

    using Colors = std::array<int, kRoleCount>;
    using ObserverId = int;

    /// A table holding the default scheme.
    CColorTable();
    CColorTable(const CColorTable &) = delete;
    CColorTable &operator=(const CColorTable &) = delete;

    /// The colour of a role.
    int Color(ColorRole role) const { return m_colors[static_cast<int>(role)]; }
    /// The colour of a 0-based role index, or kNoColor outside 0..9.
    int Color(int index) const;
    const Colors &GetColors() const { return m_colors; }

    /// Sets one role's colour (bits above the 24 colour bits are dropped).
    void SetColor(ColorRole role, int color);
    /// Sets every role at once (bits above the 24 colour bits are dropped). Observers are told
    /// once, and only when a colour actually changed.
    void SetColors(const Colors &colors);
    /// Takes over a built-in scheme's colours.
    void LoadScheme(ColorScheme scheme);

    /// "Controls" shifted by +24; when that changes nothing (every channel already at 255),
    /// "Controls" shifted by -24. The fill of value bars and inactive arrows.
    int HighlightControlColor() const;
    /// The highlight control colour shifted by +20: text and fills of disabled controls.
    int DisabledColor() const;
    /// Per channel 0.67 x "Control Text" + 0.33 x "Controls", capped at 255: the hot arrow.
    int DimmedTextColor() const;

    /// Reads each role's colour from integer "color00" .. "color09" of section "Colors"; a value
    /// that is missing or is not a colour (outside 0..0xFFFFFF) gives the default scheme's colour
    /// of that role.
    void Load(const ISettingsStore &store, ColorScheme defaultScheme = kDefaultScheme);
    /// Writes all ten roles' colours as integers "color00" .. "color09" of section "Colors".
    /// Returns false when a value could not be written (the others are still written).
    bool Save(ISettingsStore &store) const;

    /// Registers a function called after the colours changed. The id removes it again.
    ObserverId AddObserver(std::function<void()> onChanged);
    void RemoveObserver(ObserverId id);

    /// "Workspace", "Caption", … "3D Face" for 0..9, "" otherwise.
    static std::string RoleName(int index);
    /// "Blue", "Green", "Red", "Grey" for 0..3, "" otherwise.
    static std::string SchemeName(int index);
    /// A built-in scheme's colour of a role, or kNoColor when either index is out of range.
    static int SchemeColor(int scheme, int role);
    static const Colors &SchemeColors(ColorScheme scheme);

  private:
    void NotifyObservers();

    Colors m_colors;
    struct Observer
    {
        ObserverId id;
        std::function<void()> onChanged;
    };
    std::vector<Observer> m_observers;
    ObserverId m_nextObserverId = 1;
};
