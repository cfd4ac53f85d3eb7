#pragma once

#include "binding/ItemInfo.h"
#include "panels/CPanel.h"
#include "panels/IMidiWnd.h"
#include "panels/PanelColors.h"

#include <QWidget>

#include <cmath>

/// Joins a widget class T with IMidiWnd: the owning panel (not owned), the font, the window's
/// creation and the look decisions every control shares.
template <class T> class CMidiWnd : public T, public IMidiWnd
{
  public:
    /// panel may be null for a control on its own; it must outlive the control.
    explicit CMidiWnd(CPanel *panel) : T(nullptr), m_panel(panel) {}

    void Initialize() override
    {
        m_font = PanelFont(GetInfo().bold != 0, m_panel != nullptr ? m_panel->Zoom() : 1.0);
        this->setFont(m_font);
        const ControlKind kind = GetKind();
        if (kind == ControlKind::Edit || kind == ControlKind::Check || kind == ControlKind::Patch) {
            this->setToolTip(QString::fromStdString(GetInfo().tip));
        }
    }
    QWidget *GetWindow() override { return this; }
    void OnHotKey(int) override {}
    void LearnNote(int, int) override {}
    void ControlChange(int, int) override {}
    int EnablingValue() const override { return -1; }

    CPanel *Panel() const { return m_panel; }
    /// The colours of the panel's table.
    PanelColors Colors() const
    {
        return PanelColors(m_panel != nullptr ? m_panel->Services().colors : nullptr);
    }

  protected:
    /// Places the window; the id becomes the "controlId" property.
    bool CreateWindow(const QRect &rect, QWidget *parent, int id)
    {
        if (parent == nullptr) {
            return false;
        }
        this->setParent(parent);
        this->setGeometry(rect);
        this->setProperty("controlId", id);
        this->setVisible(!rect.isEmpty() || GetInfo().hidden == 0);
        if (GetInfo().hidden != 0) {
            this->hide();
        }
        return true;
    }

    /// Drawn with the enabled look: enabled window, and the panel (if any) in use and enabled.
    bool DrawsEnabled() const
    {
        if (!this->isEnabled()) {
            return false;
        }
        return m_panel == nullptr || m_panel->DrawsEnabled();
    }

    /// Template pixels to widget pixels.
    int Px(int templatePixels) const
    {
        const double scale = m_panel != nullptr ? m_panel->Scale() : 1.0;
        return static_cast<int>(std::lround(templatePixels * scale));
    }

    CPanel *m_panel = nullptr; // not owned
    QFont m_font;
};
