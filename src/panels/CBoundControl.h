#pragma once

#include "panels/CMidiWnd.h"
#include "platform/CQtTimerService.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

class CIniFile;

/// A control over its binding (the control's logic without pixels): makes the binding from the
/// control's item record, loads its value list, places the window, hands received messages,
/// requests, hot keys, learned notes and controller moves to the binding, and after every change
/// renames the window for accessibility tools and redraws. The binding's deferred sends run on
/// the control's own timers. The control itself keeps only its painting and its gestures.
template <class BindingT, class Widget = QWidget> class CBoundControl : public CMidiWnd<Widget>
{
  public:
    /// The record the binding keeps (the one ItemInfo under its kind's name).
    using Info = std::decay_t<decltype(std::declval<const BindingT &>().Info())>;

    /// panel may be null for a control on its own; it must outlive the control.
    explicit CBoundControl(CPanel *panel) : CMidiWnd<Widget>(panel) {}

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override
    {
        m_binding = MakeBinding(info);
        if constexpr (requires(BindingT & b, const CIniFile *store) { b.LoadValueList(store); }) {
            m_binding->LoadValueList(Services() != nullptr ? Services()->valueLists : nullptr);
        }
        if constexpr (requires(BindingT & b) { b.SetSentListener([](bool) {}); }) {
            m_binding->SetSentListener([this](bool sent) {
                OnSent(sent);
                Changed();
            });
        }
        if (!this->CreateWindow(rect, parent, id)) {
            return false;
        }
        Created();
        return true;
    }

    const ItemInfo &GetInfo() const override
    {
        static const Info kNone;
        return m_binding ? m_binding->Info() : kNone;
    }

    void Receive(const CMidiBuffer &message) override
    {
        if (m_binding && m_binding->Receive(message)) {
            Changed();
        }
    }

    void Request() override
    {
        if (m_binding) {
            m_binding->Request();
        }
    }

    void OnHotKey(int keyCode) override
    {
        if constexpr (requires(BindingT & b, int code) { b.OnHotKey(code); }) {
            if (m_binding && m_binding->OnHotKey(keyCode)) {
                Changed();
            }
        }
    }

    void LearnNote(int note, int velocity) override
    {
        if constexpr (requires(BindingT & b, int n) { b.OnNoteOn(n, n); }) {
            if (m_binding && m_binding->OnNoteOn(note, velocity)) {
                Changed();
            }
        }
    }

    void ControlChange(int controller, int value) override
    {
        if constexpr (requires(BindingT & b, int n) { b.OnControlChange(n, n); }) {
            if (m_binding && m_binding->OnControlChange(controller, value)) {
                Changed();
            }
        }
    }

    int EnablingValue() const override
    {
        if constexpr (requires(const BindingT &b) { b.EnablingValue(); }) {
            return m_binding ? m_binding->EnablingValue() : -1;
        } else {
            return -1;
        }
    }

    /// The control's logic (null before Create).
    BindingT *Binding() { return m_binding.get(); }
    const BindingT *Binding() const { return m_binding.get(); }

    /// Whether a deferred send of the binding waits.
    bool IsSendPending() const
    {
        if constexpr (requires(const BindingT &b) { b.HasPendingSend(); }) {
            return m_binding && m_binding->HasPendingSend();
        } else {
            return false;
        }
    }

    /// The window text accessibility tools read: the binding's AccessibleText.
    virtual QString WindowText() const
    {
        return m_binding ? QString::fromStdString(m_binding->AccessibleText()) : QString();
    }

  protected:
    /// The panel's services, null for a control on its own.
    const PanelServices *Services() const
    {
        return this->m_panel != nullptr ? &this->m_panel->Services() : nullptr;
    }
    /// The device's parameter sink, null without one.
    IParameterSink *Sink() const { return Services() != nullptr ? Services()->sink : nullptr; }
    /// The timers the control's binding runs its deferred sends on.
    ITimerService &Timers() { return m_timers; }

    /// Makes the binding from the control's record; a control whose binding needs more than the
    /// sink, the panel and the timers overrides it (the default then makes none).
    virtual std::unique_ptr<BindingT> MakeBinding(Info info)
    {
        if constexpr (std::is_constructible_v<BindingT, Info, IParameterSink *, IBindingPanel *,
                                              ITimerService *>) {
            return std::make_unique<BindingT>(std::move(info), Sink(), this->m_panel, &m_timers);
        } else {
            return nullptr;
        }
    }
    /// The window has been placed; the default shows the binding's state.
    virtual void Created() { Changed(); }
    /// Runs first in every Changed (a control's own state that follows the binding's).
    virtual void OnChanged() {}
    /// A deferred send of the binding has run; sent tells whether anything went out.
    virtual void OnSent(bool sent) { static_cast<void>(sent); }

    /// The binding changed: renames the window and redraws.
    void Changed()
    {
        if (!m_binding) {
            return;
        }
        OnChanged();
        this->setAccessibleName(WindowText());
        this->update();
    }

    CQtTimerService m_timers; // before the binding, whose sends stop their timers when it goes
    std::unique_ptr<BindingT> m_binding;
};
