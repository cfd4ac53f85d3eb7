/*
 * Runs a panel button whose click does one of three jobs, picked by which fields of its item
 * record are filled. A section opens a page dialog, otherwise sysex text is sent, otherwise the
 * data goes out as a parameter change. Create stores the record that OnClick later reads, while
 * the colours are checked again at each paint.
 */
#include "panels/CMidiButton.h"

#include "binding/BindingRules.h"
#include "binding/CEditBinding.h"
#include "panels/CMidiEdit.h"

#include <QApplication>

CMidiButton::CMidiButton(CPanel *panel) : CMidiWnd<QPushButton>(panel)
{
    connect(this, &QPushButton::clicked, this, [this] { OnClick(); });
}

CMidiButton::~CMidiButton()
{
    // The QPointer is null if the dialog has already been destroyed, and deleting null does
    // nothing.
    delete m_page.data();
}

bool CMidiButton::Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info)
{
    m_info = info;
    setText(QString::fromStdString(m_info.title));
    ApplyColors();
    setAutoDefault(false);
    return CreateWindow(rect, parent, id);
}

void CMidiButton::ApplyColors()
{
    const PanelColors table = Colors();
    QPalette colors = palette();
    // Remembered so that paintEvent can tell when the table's face colour has moved on.
    m_face = table.Role(ColorRole::Face3D);
    colors.setColor(QPalette::Button, m_face);
    colors.setColor(QPalette::Window, table.Role(ColorRole::Panel));
    colors.setColor(QPalette::ButtonText, table.TabText());
    colors.setColor(QPalette::Disabled, QPalette::ButtonText, table.DisabledButtonText());
    setPalette(colors);
}

void CMidiButton::paintEvent(QPaintEvent *event)
{
    // The check comes before the base class paints, because that drawing uses the current palette.
    if (Colors().Role(ColorRole::Face3D) != m_face ||
        palette().color(QPalette::ButtonText) != Colors().TabText()) {
        ApplyColors();
    }
    QPushButton::paintEvent(event);
}

void CMidiButton::OnClick()
{
    if (!m_info.section.empty()) {
        if (m_panel == nullptr) {
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!m_info.subsection.empty()) {
            // The cast gives null for a missing linked control as well as for one that is not a
            // CMidiEdit. No page opens then, but the request further down is still made.
            const auto *edit = dynamic_cast<const CMidiEdit *>(m_linked);
            if (edit != nullptr && edit->Binding() != nullptr) {
                const CEditBinding &selector = *edit->Binding();
                const auto page = selector.PageToOpen(m_info.addressOffset, m_info.subsection);
                if (page) {
                    CPanelDlg::Reopen(m_page, *m_panel, m_info, page->baseAddress,
                                      page->selectorText);
                }
            }
        } else {
            // With no subsection there is no selector to ask, so -1 and an empty text take the
            // place of its address and text.
            CPanelDlg::Reopen(m_page, *m_panel, m_info, -1, "");
        }
        QApplication::restoreOverrideCursor();
        if (m_info.request > 0) {
            m_panel->RequestAll(m_info.request, 0);
        }
        return;
    }
    const PanelServices *services = m_panel != nullptr ? &m_panel->Services() : nullptr;
    if (!m_info.sysex.empty()) {
        if (services != nullptr && services->sendHex) {
            services->sendHex(m_info.sysex);
        }
        // Returns even when nothing could be sent, so a button with hex text does not fall through
        // to the parameter change.
        return;
    }
    // An effective address of -1 means there is no parameter to send.
    if (m_info.parameter.EffectiveAddress() != -1 && services != nullptr &&
        services->sink != nullptr) {
        services->sink->SendParameterChange(m_info.parameter, m_info.data, true);
    }
}
