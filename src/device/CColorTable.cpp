#include "device/CColorTable.h"

#include "base/ColorMath.h"
#include "device/AppSettings.h"
#include "device/ISettingsStore.h"

#include <algorithm>

static_assert(CColorTable::kRoleCount == CAppSettings::kColorRoleCount);

namespace {
constexpr int kColorBits = 0xFFFFFF;

const char *const kRoleNames[CColorTable::kRoleCount] = {
    "Workspace", "Caption",      "Caption Text", "Panel",           "Label Text",
    "Controls",  "Control Text", "Border",       "Selected Border", "3D Face",
};

const char *const kSchemeNames[CColorTable::kSchemeCount] = {"Blue", "Green", "Red", "Grey"};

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
    Colors colors = m_colors;
    colors[static_cast<int>(role)] = color;
    SetColors(colors);
}

void CColorTable::SetColors(const Colors &colors)
{
    Colors masked = colors;
    for (int &color : masked)
        color &= kColorBits;
    if (masked == m_colors)
        return;
    m_colors = masked;
    NotifyObservers();
}

void CColorTable::LoadScheme(ColorScheme scheme)
{
    SetColors(SchemeColors(scheme));
}

int CColorTable::HighlightControlColor() const
{
    const int controls = Color(ColorRole::Controls);
    const int lighter = ShiftColor(controls, kHighlightShift);
    return lighter != controls ? lighter : ShiftColor(controls, -kHighlightShift);
}

int CColorTable::DisabledColor() const
{
    return ShiftColor(HighlightControlColor(), kDisabledShift);
}

int CColorTable::DimmedTextColor() const
{
    return BlendColors(Color(ColorRole::ControlText), 0.67, Color(ColorRole::Controls), 0.33);
}

void CColorTable::Load(const ISettingsStore &store, ColorScheme defaultScheme)
{
    const Colors &defaults = SchemeColors(defaultScheme);
    Colors colors{};
    for (int i = 0; i < kRoleCount; ++i) {
        const int stored = store.GetInt(CAppSettings::kColorsSection,
                                        CAppSettings::ColorValueName(i), defaults[i]);
        colors[i] = IsColor(stored) ? stored : defaults[i];
    }
    SetColors(colors);
}

bool CColorTable::Save(ISettingsStore &store) const
{
    CAppSettings settings(store);
    bool ok = true;
    for (int i = 0; i < kRoleCount; ++i)
        ok = settings.SetColor(i, m_colors[i]) && ok;
    return ok;
}

CColorTable::ObserverId CColorTable::AddObserver(std::function<void()> onChanged)
{
    const ObserverId id = m_nextObserverId++;
    m_observers.push_back({id, std::move(onChanged)});
    return id;
}

void CColorTable::RemoveObserver(ObserverId id)
{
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
    return kSchemes[scheme][role];
}

const CColorTable::Colors &CColorTable::SchemeColors(ColorScheme scheme)
{
    return kSchemes[static_cast<int>(scheme)];
}
