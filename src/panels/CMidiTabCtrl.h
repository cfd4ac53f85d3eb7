#pragma once

#include <QTabBar>

#include <string>
#include <vector>

class CColorTable;
class CPanel;

/// The tab strip over the part strips: one tab per tab title, in the scheme's colours. Picking a
/// tab shows that tab's controls on every panel added with AddPanel. Not bound to a parameter.
class CMidiTabCtrl : public QTabBar
{
  public:
    explicit CMidiTabCtrl(QWidget *parent);

    /// Replaces the tabs with titles.
    void SetTitles(const std::vector<std::string> &titles);
    /// A panel whose tabs follow the strip (not owned; must outlive the strip or be removed).
    void AddPanel(CPanel *panel);
    void RemovePanel(CPanel *panel);
    /// Re-reads the scheme's colours.
    void ApplyColors();
    /// Takes the panel font and the tab padding at zoom (1 = 100 %).
    void SetZoom(double zoom);
    /// The colour table the strip paints with (null: the default scheme; not owned).
    void SetColorTable(const CColorTable *table);

  private:
    std::vector<CPanel *> m_panels;       // not owned
    const CColorTable *m_table = nullptr; // not owned
    double m_zoom = 1.0;
};
