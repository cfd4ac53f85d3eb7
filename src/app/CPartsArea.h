#pragma once

#include "binding/EditorPanels.h"
#include "panels/CPanel.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CColorTable;
class CMidiTabCtrl;
class CMotifES;
class QWidget;

/// The lower area of the editor window: the parts caption, the header row, the label and parts
/// frames, the four part strips, the three PLG strips and the page tab strip that chooses which
/// page of the strips shows. Its widgets are children of the workspace (owned through Qt); the
/// panels are owned here. UI thread only.
class CPartsArea
{
  public:
    static constexpr int kPartStripCount = EditorPanelAt(PanelPlace::PartStrips).partCount;
    static constexpr int kPlgStripCount = EditorPanelAt(PanelPlace::PlgStrips).partCount;

    /// device and colors must outlive the area; scale turns template pixels into widget pixels
    /// (zoom included); zoom is the user's (1 = 100 %).
    CPartsArea(CMotifES &device, const CColorTable &colors, double scale, double zoom = 1.0);
    ~CPartsArea();
    CPartsArea(const CPartsArea &) = delete;
    CPartsArea &operator=(const CPartsArea &) = delete;

    /// Builds every panel of the area in workspace, below the top-left corner of place, and
    /// shows the first page.
    void Build(QWidget *workspace, QWidget *place, const PanelServices &services);

    /// Shows page index of the part strips (tab strip, parts caption, every strip). A strip that
    /// held the keyboard focus keeps it: on the page's control at the same height, else on its
    /// first control, so the next key goes to the same part.
    void SelectPage(int index);
    int CurrentPage() const { return m_currentPage; }
    int PageCount() const;
    /// Takes the PLG board names and voice banks of the three slots into the PLG strips.
    void RefreshPlgStrips();
    /// Repaints the tab strip in the colours of the table.
    void ApplyColors();
    /// Takes a new scale (widget pixels per template pixel, zoom included) and zoom (1 = 100 %)
    /// and places every panel, frame and the tab strip anew.
    void SetZoom(double scale, double zoom);

    CPanel *PartsTitle() const { return m_partsTitle.get(); }
    CPanel *Header() const { return m_header.get(); }
    /// Part strip index (0..3), or null.
    CPanel *PartStrip(int index) const;
    /// PLG strip index (0..2), or null.
    CPanel *PlgStrip(int index) const;
    CMidiTabCtrl *PageTabs() const { return m_tabs; }

  private:
    int Px(double templatePixels) const;
    void CreateFrames();
    /// Places the caption, the frames and the tab strip at the current scale.
    void Place();
    /// The part or PLG strip holding the focus, or null; y gets the focused control's top in
    /// workspace pixels.
    CPanel *FocusedStrip(int &y) const;
    /// Focus to the shown control of strip that takes the focus and lies nearest to height y.
    void FocusStripNear(CPanel &strip, int y) const;

    CMotifES &m_device;          // not owned
    const CColorTable &m_colors; // not owned
    double m_scale = 1.0;
    double m_zoom = 1.0;
    QWidget *m_workspace = nullptr; // not owned
    int m_currentPage = -1;

    CMidiTabCtrl *m_tabs = nullptr;  // owned through Qt
    QWidget *m_labelFrame = nullptr; // owned through Qt
    QWidget *m_partsFrame = nullptr; // owned through Qt
    std::unique_ptr<CPanel> m_partsTitle;
    std::unique_ptr<CPanel> m_header;
    std::array<std::unique_ptr<CPanel>, kPartStripCount> m_partStrips;
    std::array<std::unique_ptr<CPanel>, kPlgStripCount> m_plgStrips;
};
