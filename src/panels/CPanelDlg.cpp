#include "panels/CPanelDlg.h"

#include "panels/FieldPainting.h"
#include "panels/PanelColors.h"

#include <QKeyEvent>
#include <QPainter>

CPanelDlg::CPanelDlg(QWidget *owner, PanelServices services)
    : QDialog(owner), m_panel(std::move(services))
{
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_requestTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] { m_panel.RequestAll(0, 0); });
}

bool CPanelDlg::Open(const ItemInfo &opener, int baseAddress, const std::string &selectorText)
{
    m_opener = ItemInfo();
    m_opener.addressOffset = opener.addressOffset;
    m_opener.section = opener.section;
    m_opener.subsection = opener.subsection;
    m_opener.flag = opener.flag;
    m_opener.rows = opener.rows;
    m_opener.columnWidth = opener.columnWidth;
    m_opener.part = opener.part;
    m_opener.valueText = selectorText;

    m_panel.Init(this, kOrigin, kOrigin, m_opener.rows, m_opener.columnWidth);
    m_panel.SetMargins(kMarginX, kMarginY);
    m_panel.SetSpacing(kSpacing);
    m_panel.SetBaseAddress(baseAddress);
    if (!m_opener.section.empty()) {
        if (!m_opener.subsection.empty()) {
            m_panel.Build(m_opener.section, "value", selectorText, m_opener.part, m_opener.flag);
        } else {
            m_panel.BuildByName(m_opener.section, m_opener.part, m_opener.flag);
        }
    }
    if (m_panel.ControlCount() == 0) {
        close();
        return false;
    }
    setWindowTitle(QString::fromStdString(" " + m_panel.GetTitle()));
    FitToPanel();
    if (parentWidget() != nullptr) {
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
    m_panel.EnableControls();
    show();
    raise();
    activateWindow();
    m_requestTimer.start(10);
    return true;
}

void CPanelDlg::FitToPanel()
{
    const QRect area =
        m_panel.ToWidget({0, 0, m_panel.TotalWidth() + 18, m_panel.TotalHeight() + 18});
    setFixedSize(area.size());
}

void CPanelDlg::SetZoom(double zoom)
{
    m_panel.SetZoom(zoom);
    FitToPanel();
    update();
}

CPanelDlg *CPanelDlg::Reopen(QPointer<CPanelDlg> &page, const CPanel &panel, const ItemInfo &opener,
                             int baseAddress, const std::string &selectorText)
{
    delete page.data();
    QWidget *owner = panel.Parent() != nullptr ? panel.Parent()->window() : nullptr;
    page = new CPanelDlg(owner, panel.Services());
    page->m_panel.SetZoom(panel.Zoom());
    page->m_panel.SetSpokenName(panel.SpokenName());
    if (!page->Open(opener, baseAddress, selectorText)) {
        return nullptr;
    }
    return page.data();
}

void CPanelDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor workspace = PanelColors(m_panel.Services().colors).Role(ColorRole::Workspace);
    FillVerticalGradient(painter, 0, width(), 0, height(), workspace,
                         PanelColors::Shift(workspace, -16));
}

void CPanelDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        m_panel.RequestAll(0, 0);
        return;
    }
    QDialog::keyPressEvent(event);
}
