#pragma once

#include "binding/ItemInfo.h"
#include "panels/CPanel.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <string>

/// A page dialog: a modeless window holding one panel built from the section an edit or a
/// button names, chosen by the opener's value when it has a subsection. Its values are requested
/// 10 ms after it opens and again on F5. UI thread only.
class CPanelDlg : public QDialog
{
  public:
    /// owner is the window hosting the opener's panel; services must outlive the dialog.
    CPanelDlg(QWidget *owner, PanelServices services);

    /// Builds the page for the opener's description with baseAddress (-1 for none) and the
    /// selector text, and shows it. A page that builds no control closes at once and returns
    /// false.
    bool Open(const ItemInfo &opener, int baseAddress, const std::string &selectorText);

    /// Destroys page's previous window, if any, and opens a new one owned by the window that
    /// hosts panel. Returns the dialog, or null when it closed at once.
    static CPanelDlg *Reopen(QPointer<CPanelDlg> &page, const CPanel &panel, const ItemInfo &opener,
                             int baseAddress, const std::string &selectorText);

    CPanel &Panel() { return m_panel; }
    const CPanel &Panel() const { return m_panel; }
    /// Zooms the page (1 = 100 %) and fits the window to it.
    void SetZoom(double zoom);
    /// The opener's description as the page keeps it (valueText is the selector).
    const ItemInfo &Opener() const { return m_opener; }

    static constexpr int kOrigin = 9;
    static constexpr int kMarginX = 2;
    static constexpr int kMarginY = 1;
    static constexpr int kSpacing = 8;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void FitToPanel();

    CPanel m_panel;
    ItemInfo m_opener;
    QTimer m_requestTimer;
};
