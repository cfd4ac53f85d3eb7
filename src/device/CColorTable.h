#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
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
    Dark = 4,
    HighContrast = 5,
};

/// One text the editor draws and what it is drawn on (0x00BBGGRR), named for reports.
struct TextPair
{
    std::string name;
    int text;
    int background;
};

/// The current colour table: one colour (0x00BBGGRR, see ColorMath.h) per role, with the colours
/// derived from it. The user interface owns one table for the whole run and hands it by reference
/// to whatever draws; observers hear of every change so open windows can redraw.
/// Not thread-safe: use it on the user-interface thread.
class CColorTable
{
  public:
    static constexpr int kRoleCount = 10;
    static constexpr int kSchemeCount = 6;
    /// The contrast the readable schemes keep between every text and its background.
    static constexpr double kReadableContrast = 4.5;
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

    /// Whether the derived text colours below are kept at kReadableContrast or more against
    /// what they are drawn on. "Dark" and "High Contrast" turn it on, the other schemes off;
    /// colours picked one by one leave it as it is.
    bool KeepsTextReadable() const { return m_keepsTextReadable; }
    void SetKeepsTextReadable(bool keep);
    /// Sets every role and the readable flag at once; observers are told once, if anything
    /// changed.
    void SetColors(const Colors &colors, bool keepsTextReadable);
    /// Text of value controls, captions and check marks drawn disabled: DisabledColor(), or
    /// moved until readable on the disabled field (see DisabledFieldColors).
    int DisabledTextColor() const;
    /// The darker and lighter end of a disabled field's fill: DisabledColor() - 40 and - 20.
    std::pair<int, int> DisabledFieldColors() const;
    /// Labels of a strip that is not in use: half "Label Text", half "Panel" (or readable).
    int DimmedLabelTextColor() const;
    /// Bold labels (the header row): "Caption Text" + 16, times 1.1, on "Caption" + 24, times 1.1.
    int BoldLabelTextColor() const;
    int BoldLabelBackgroundColor() const;
    /// Text of the page tabs and the command buttons: "Caption" - 24 (or readable on the tab
    /// faces and on both ends of a button's face, "3D Face" + 12 and - 18).
    int TabTextColor() const;
    /// Text of a disabled command or panel button: "3D Face" - 90 (or readable on both ends of
    /// the face).
    int DisabledButtonTextColor() const;
    /// The faces of an unselected and of the selected page tab: "3D Face" and "3D Face" + 16.
    std::pair<int, int> TabFaceColors() const;
    /// Every text the panels draw with each background it is drawn on (both ends of a
    /// gradient), for contrast reports.
    std::vector<TextPair> TextPairs() const;

    /// Reads each role's colour from integer "color00" .. "color09" of section "Colors"; a value
    /// that is missing or is not a colour (outside 0..0xFFFFFF) gives the default scheme's colour
    /// of that role. "ReadableText" (0 or 1, missing: 0) gives KeepsTextReadable.
    void Load(const ISettingsStore &store, ColorScheme defaultScheme = kDefaultScheme);
    /// Writes all ten roles' colours as integers "color00" .. "color09" of section "Colors", and
    /// "ReadableText" whenever it is 1 or the store holds a 1 there (so the default scheme's
    /// users get no new value).
    /// Returns false when a value could not be written (the others are still written).
    bool Save(ISettingsStore &store) const;

    /// Registers a function called after the colours changed. The id removes it again.
    ObserverId AddObserver(std::function<void()> onChanged);
    void RemoveObserver(ObserverId id);

    /// "Workspace", "Caption", … "3D Face" for 0..9, "" otherwise.
    static std::string RoleName(int index);
    /// "Blue", "Green", "Red", "Grey", "Dark", "High Contrast" for 0..5, "" otherwise.
    static std::string SchemeName(int index);
    /// A built-in scheme's colour of a role, or kNoColor when either index is out of range.
    static int SchemeColor(int scheme, int role);
    static const Colors &SchemeColors(ColorScheme scheme);
    /// Whether a built-in scheme keeps its texts readable (see KeepsTextReadable).
    static bool SchemeKeepsTextReadable(int scheme);

  private:
    void NotifyObservers();

    /// text, made readable on every one of backgrounds when the table keeps texts readable.
    int Readable(int text, std::initializer_list<int> backgrounds) const;

    Colors m_colors;
    bool m_keepsTextReadable = false;
    struct Observer
    {
        ObserverId id;
        std::function<void()> onChanged;
    };
    std::vector<Observer> m_observers;
    ObserverId m_nextObserverId = 1;
};
