#pragma once

#include <array>

/// Where the performance editor shows a panel.
enum class PanelPlace
{
    Selection,  ///< main window: performance number, category and name
    Common,     ///< main window: the common settings and the buttons that open the pages
    PartsTitle, ///< main window: the caption over the part strips
    PartStrips, ///< main window: one strip line per part
    PlgStrips,  ///< main window: one strip line per PLG part
    Page,       ///< a page window a button of the common panel opens
};

/// One panel of the performance editor: the template section it is built from, how many parts
/// it is built for (parts 0 .. partCount - 1, or once without a part when partCount is 0) and
/// where it shows.
struct EditorPanel
{
    const char *section;
    int partCount;
    PanelPlace place;
};

/// The panels of the performance editor in the order the main window builds them, then the
/// pages its buttons open. The dump lists parameters in this order too.
inline constexpr std::array<EditorPanel, 11> kEditorPanels = {{
    {"PerformanceSelection", 0, PanelPlace::Selection},
    {"Perf:Common", 0, PanelPlace::Common},
    {"Perf:Parts", 0, PanelPlace::PartsTitle},
    {"Perf:Part", 4, PanelPlace::PartStrips},
    {"Perf:PLGPart", 3, PanelPlace::PlgStrips},
    {"Perf:General", 0, PanelPlace::Page},
    {"Perf:Effects", 0, PanelPlace::Page},
    {"Perf:MEQ", 0, PanelPlace::Page},
    {"Perf:Controllers", 0, PanelPlace::Page},
    {"Perf:AD", 0, PanelPlace::Page},
    {"Perf:Arpeggiator", 0, PanelPlace::Page},
}};

/// The first panel shown at place.
constexpr const EditorPanel &EditorPanelAt(PanelPlace place)
{
    for (const EditorPanel &panel : kEditorPanels) {
        if (panel.place == place) {
            return panel;
        }
    }
    return kEditorPanels.front();
}
