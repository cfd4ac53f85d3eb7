/*
 * Holds the current colour of each role, derives the further colours that drawing needs and tells
 * observers about changes. The setters end in one of the SetColors overloads, which mask the
 * values, compare them with the present state and call NotifyObservers. Derived colours are
 * computed from the roles at each call, so nothing has to be refreshed after a change. While the
 * readable-text flag is set, several derived text colours pass through Readable together with the
 * backgrounds they are drawn on. Load and Save exchange the roles and the flag with the settings
 * store.
 */
#include "device/CColorTable.h"

#include "base/ColorMath.h"
#include "device/AppSettings.h"
#include "device/ISettingsStore.h"

#include <algorithm>

// Load and Save run over kRoleCount roles but use the value names of CAppSettings, so the two
// counts must agree.
static_assert(CColorTable::kRoleCount == CAppSettings::kColorRoleCount);

namespace {
constexpr int kColorBits = 0xFFFFFF;

// Indexed by role number, like the columns of kSchemes and the stored colour values; a change of
// order has to be made in all of them.
const char *const kRoleNames[CColorTable::kRoleCount] = {
    "Workspace", "Caption",      "Caption Text", "Panel",           "Label Text",
    "Controls",  "Control Text", "Border",       "Selected Border", "3D Face",
};

// In the same order as the rows of kSchemes, since one scheme index selects from both.
const char *const kSchemeNames[CColorTable::kSchemeCount] = {"Blue", "Green", "Red",
                                                             "Grey", "Dark",  "High Contrast"};
constexpr const char *kReadableTextName = "ReadableText";

// Written BBGGRR, blue first, in role order: Workspace, Caption, Caption Text, Panel, Label Text,
// Controls, Control Text, Border, Selected Border, 3D Face.
const CColorTable::Colors kSchemes[CColorTable::kSchemeCount] = {
    {0xB49A90, 0x7A5041, 0xAAEFF4, 0xD6B5A7, 0xF0FFFF, 0xB49082, 0xFFFFF8, 0x7A5041, 0x2BFFCB,
     0xF8E8E4}, // Blue
    {0x000000, 0x5F6354, 0xE0FFFF, 0xAEB1A9, 0xE0FFFF, 0x50554A, 0xFFFFF8, 0x033E00, 0x00FFFF,
     0xF0F2EC}, // Green
    {0x00003E, 0x1F2E61, 0xE2F5FC, 0xA4B3C1, 0xE0FFFF, 0x204264, 0xEFFBFC, 0x00003E, 0xE0FFFF,
     0xD8E4EB}, // Red
    {0xBAAFA7, 0x50403C, 0xAAEFF4, 0xA49993, 0xEBEBEB, 0x514742, 0xEBEBEB, 0x000000, 0x34FFC8,
     0xF0EEEE}, // Grey
    // Dark: near-black panels, light text, a blue accent for the focus frame, light tabs.
    {0x1E1A17, 0x4A3A2B, 0xF7F2EE, 0x2E2924, 0xF2EEEA, 0x1A1714, 0xFFFCFA, 0x6E6258, 0xFFB04A,
     0xDCD4CC}, // Dark
    // High Contrast: black on white tabs, white text on black, yellow focus frame, white frames.
    {0x000000, 0x5A2800, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x00FFFF,
     0xFFFFFF}, // High Contrast
};
} // namespace

CColorTable::CColorTable() : m_colors(SchemeColors(kDefaultScheme))
{}

int CColorTable::Color(int index) const
{
    if (index < 0 || index >= kRoleCount)
        return kNoColor;
    return m_colors[index];
}

void CColorTable::SetColor(ColorRole role, int color)
{
    // Works on a copy, so that SetColors can still compare with the old colours and notify only on
    // a real change.
    Colors colors = m_colors;
    colors[static_cast<int>(role)] = color;
    SetColors(colors);
}

void CColorTable::SetColors(const Colors &colors)
{
    Colors masked = colors;
    // Drops the bits above the three colour bytes before comparing: 0x010000FF and 0x000000FF
    // count as the same colour.
    for (int &color : masked)
        color &= kColorBits;
    if (masked == m_colors)
        return;
    m_colors = masked;
    NotifyObservers();
}

void CColorTable::LoadScheme(ColorScheme scheme)
{
    SetColors(SchemeColors(scheme), SchemeKeepsTextReadable(static_cast<int>(scheme)));
}

// A change of the flag notifies even when the colours stay the same, because derived text colours
// can depend on it. Flag and colours are both stored before the single notification, so observers
// see them as a matching pair. With the flag unchanged, the other overload decides whether there
// is anything to report.
void CColorTable::SetColors(const Colors &colors, bool keepsTextReadable)
{
    if (keepsTextReadable == m_keepsTextReadable) {
        SetColors(colors);
        return;
    }
    m_keepsTextReadable = keepsTextReadable;
    for (int i = 0; i < kRoleCount; ++i)
        m_colors[i] = colors[i] & kColorBits;
    NotifyObservers();
}

void CColorTable::SetKeepsTextReadable(bool keep)
{
    if (keep != m_keepsTextReadable) {
        m_keepsTextReadable = keep;
        NotifyObservers();
    }
}

// Takes a plain index, and a number that belongs to no scheme simply gives false.
bool CColorTable::SchemeKeepsTextReadable(int scheme)
{
    return scheme == static_cast<int>(ColorScheme::Dark) ||
           scheme == static_cast<int>(ColorScheme::HighContrast);
}

int CColorTable::Readable(int text, std::initializer_list<int> backgrounds) const
{
    // With the flag off, the colour is returned exactly as derived, whatever its contrast.
    if (!m_keepsTextReadable) {
        return text;
    }
    // Moving towards black or white for one background can spoil another; the backgrounds of
    // one text are near each other, so a second pass settles it.
    int readable = text;
    for (int pass = 0; pass < 2; ++pass) {
        // Each step starts from the result of the one before, so the last background listed has
        // the final say.
        for (const int background : backgrounds) {
            readable = ReadableTextColor(readable, background, kReadableContrast);
        }
    }
    return readable;
}

// The darker colour comes first, for the top of the field; callers unpack the pair in that order.
std::pair<int, int> CColorTable::DisabledFieldColors() const
{
    const int disabled = DisabledColor();
    return {ShiftColor(disabled, -40), ShiftColor(disabled, -20)};
}

int CColorTable::DisabledTextColor() const
{
    const auto [darker, lighter] = DisabledFieldColors();
    // Controls is included because a disabled caption is drawn in this text colour directly on it,
    // outside the field.
    return Readable(DisabledColor(), {darker, lighter, Color(ColorRole::Controls)});
}

int CColorTable::DimmedLabelTextColor() const
{
    return Readable(BlendColors(Color(ColorRole::LabelText), 0.5, Color(ColorRole::Panel), 0.5),
                    {Color(ColorRole::Panel)});
}

int CColorTable::BoldLabelTextColor() const
{
    // Checked against the derived header background, not the Caption role itself, since that is
    // what lies behind this text.
    return Readable(ScaleColor(ShiftColor(Color(ColorRole::CaptionText), 16), 1.1),
                    {BoldLabelBackgroundColor()});
}

int CColorTable::BoldLabelBackgroundColor() const
{
    return ScaleColor(ShiftColor(Color(ColorRole::Caption), 24), 1.1);
}

std::pair<int, int> CColorTable::TabFaceColors() const
{
    const int face = Color(ColorRole::Face3D);
    return {face, ShiftColor(face, 16)};
}

int CColorTable::TabTextColor() const
{
    // One text colour serves four faces: the plain and selected tab, and both ends of a command
    // button.
    const auto [face, selected] = TabFaceColors();
    // The command buttons share the text on a face that runs from +12 to -18.
    return Readable(ShiftColor(Color(ColorRole::Caption), -24),
                    {face, selected, ShiftColor(face, 12), ShiftColor(face, -18)});
}

int CColorTable::DisabledButtonTextColor() const
{
    const int face = Color(ColorRole::Face3D);
    return Readable(ShiftColor(face, -90), {face, ShiftColor(face, 12), ShiftColor(face, -18)});
}

// Lists text colours with what lies behind them. The shifts repeat those used in the derivations,
// such as +12 and -18 for button faces, so a changed shift must be changed in both places. Label,
// caption and value texts appear as the roles hold them, without passing through Readable.
std::vector<TextPair> CColorTable::TextPairs() const
{
    const int controls = Color(ColorRole::Controls);
    const int controlText = Color(ColorRole::ControlText);
    const int caption = Color(ColorRole::Caption);
    const auto [fieldDarker, fieldLighter] = DisabledFieldColors();
    const auto [face, selectedFace] = TabFaceColors();
    return {
        {"label", Color(ColorRole::LabelText), Color(ColorRole::Panel)},
        {"label of a strip not in use", DimmedLabelTextColor(), Color(ColorRole::Panel)},
        {"header label", BoldLabelTextColor(), BoldLabelBackgroundColor()},
        {"caption", Color(ColorRole::CaptionText), caption},
        {"caption, light edge", Color(ColorRole::CaptionText), ShiftColor(caption, 32)},
        {"value, top of field", controlText, ShiftColor(controls, -10)},
        {"value, bottom of field", controlText, ShiftColor(controls, 12)},
        {"disabled value, top of field", DisabledTextColor(), fieldDarker},
        {"disabled value, bottom of field", DisabledTextColor(), fieldLighter},
        {"disabled caption", DisabledTextColor(), controls},
        {"page tab", TabTextColor(), face},
        {"selected page tab", TabTextColor(), selectedFace},
        {"command button, top", TabTextColor(), ShiftColor(face, 12)},
        {"command button, bottom", TabTextColor(), ShiftColor(face, -18)},
        {"disabled button, top", DisabledButtonTextColor(), ShiftColor(face, 12)},
        {"disabled button, bottom", DisabledButtonTextColor(), ShiftColor(face, -18)},
    };
}

int CColorTable::HighlightControlColor() const
{
    const int controls = Color(ColorRole::Controls);
    const int lighter = ShiftColor(controls, kHighlightShift);
    // If shifting up leaves the colour as it was, it is shifted down instead, so that the
    // highlight still differs from the normal control.
    return lighter != controls ? lighter : ShiftColor(controls, -kHighlightShift);
}

int CColorTable::DisabledColor() const
{
    // Starts from the highlight colour, so a change to kHighlightShift also moves the disabled
    // fields and their text.
    return ShiftColor(HighlightControlColor(), kDisabledShift);
}

int CColorTable::DimmedTextColor() const
{
    // About two thirds text and one third control colour; the result does not pass through
    // Readable.
    return BlendColors(Color(ColorRole::ControlText), 0.67, Color(ColorRole::Controls), 0.33);
}

void CColorTable::Load(const ISettingsStore &store, ColorScheme defaultScheme)
{
    const Colors &defaults = SchemeColors(defaultScheme);
    Colors colors{};
    for (int i = 0; i < kRoleCount; ++i) {
        const int stored = store.GetInt(CAppSettings::kColorsSection,
                                        CAppSettings::ColorValueName(i), defaults[i]);
        // A rejected value is replaced for its own role only; the other stored colours are kept.
        colors[i] = IsColor(stored) ? stored : defaults[i];
    }
    // Only a stored 1 turns the flag on; a missing value counts as 0.
    m_keepsTextReadable = store.GetInt(CAppSettings::kColorsSection, kReadableTextName, 0) == 1;
    SetColors(colors);
}

bool CColorTable::Save(ISettingsStore &store) const
{
    CAppSettings settings(store);
    bool ok = true;
    // SetColor stands before "&& ok", so one failed write does not keep the remaining roles from
    // being written.
    for (int i = 0; i < kRoleCount; ++i)
        ok = settings.SetColor(i, m_colors[i]) && ok;
    // The flag is written when it is set, or when a stored non-zero value has to be cleared.
    // Otherwise the store is left without a needless 0.
    if (m_keepsTextReadable ||
        store.GetInt(CAppSettings::kColorsSection, kReadableTextName, 0) != 0) {
        ok = store.WriteInt(CAppSettings::kColorsSection, kReadableTextName,
                            m_keepsTextReadable ? 1 : 0) &&
             ok;
    }
    return ok;
}

CColorTable::ObserverId CColorTable::AddObserver(std::function<void()> onChanged)
{
    // Numbers are not handed out again after a removal, so an old id cannot remove a newer
    // observer.
    const ObserverId id = m_nextObserverId++;
    m_observers.push_back({id, std::move(onChanged)});
    return id;
}

void CColorTable::RemoveObserver(ObserverId id)
{
    // An unknown or already removed id matches nothing and is ignored.
    std::erase_if(m_observers, [id](const Observer &o) { return o.id == id; });
}

void CColorTable::NotifyObservers()
{
    // By id, so an observer may add or remove observers while it is called: one removed on the
    // way is not called any more, one added on the way hears of the next change.
    std::vector<ObserverId> ids;
    for (const Observer &o : m_observers)
        ids.push_back(o.id);
    for (ObserverId id : ids) {
        // Looked up afresh for each id, because a callback may have resized m_observers and made
        // earlier iterators invalid. An observer that itself changes a colour starts a nested
        // round, which finishes before this one goes on.
        auto it = std::find_if(m_observers.begin(), m_observers.end(),
                               [id](const Observer &o) { return o.id == id; });
        if (it == m_observers.end())
            continue;
        const std::function<void()> onChanged = it->onChanged; // survives its own removal
        onChanged();
    }
}

std::string CColorTable::RoleName(int index)
{
    if (index < 0 || index >= kRoleCount)
        return "";
    return kRoleNames[index];
}

std::string CColorTable::SchemeName(int index)
{
    if (index < 0 || index >= kSchemeCount)
        return "";
    return kSchemeNames[index];
}

int CColorTable::SchemeColor(int scheme, int role)
{
    if (scheme < 0 || scheme >= kSchemeCount || role < 0 || role >= kRoleCount)
        return kNoColor;
    // Scheme 0, role 0 gives 0xB49A90, the Workspace of Blue: blue B4, green 9A, red 90.
    return kSchemes[scheme][role];
}

const CColorTable::Colors &CColorTable::SchemeColors(ColorScheme scheme)
{
    // Unlike SchemeColor, this does not check the range, so scheme must be one of the table's
    // rows. The reference points into the constant table and stays valid.
    return kSchemes[static_cast<int>(scheme)];
}
