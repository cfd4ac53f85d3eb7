/*
 * Turns received parameter values into a check box state, and clicks back into values to send.
 * Receive stores the full value before it derives the state; Click toggles the state, then sends
 * what ValueToSend builds for it. Both go through SetState, which stores the state before it tells
 * the panel.
 */
#include "binding/CCheckBinding.h"

#include "binding/BindingRules.h"
#include "device/IParameterSink.h"
#include "device/ParameterLocate.h"

namespace {

// The bit of a box as a mask; bits beyond the value's width select nothing.
long long BitMask(int bit)
{
    // Negative bits and bits from 62 up give 0, as shifting by a negative or too large count is
    // undefined.
    return bit >= 0 && bit < 62 ? (1LL << bit) : 0;
}

} // namespace

CCheckBinding::CCheckBinding(CheckInfo info, IParameterSink *sink, IBindingPanel *panel,
                             ITimerService *timers)
    : m_info(std::move(info)), m_sink(sink), m_panel(panel),
      m_parameter(m_info.parameter, 0, sink, timers, {})
{}

std::string CCheckBinding::AccessibleText() const
{
    return m_info.title + (Checked() ? " checked" : " not checked");
}

int CCheckBinding::HotKey() const
{
    return HotKeyCode(m_info.key);
}

bool CCheckBinding::Receive(const CMidiBuffer &message)
{
    const std::optional<long long> value = m_parameter.Read(message);
    if (!value) {
        return false;
    }
    m_parameter.SetFullValue(*value);
    if (m_info.bit != -1) {
        // The state is the masked bit itself, so bit 3 gives 8, not 1; Checked and Click only
        // compare it with 0.
        SetState(*value & BitMask(m_info.bit));
    } else if (m_info.value == -1) {
        SetState(*value);
    } else {
        SetState(m_info.value + 1LL);
    }
    return true;
}

void CCheckBinding::SetState(long long state)
{
    m_state = state;
    if (m_panel == nullptr) {
        return;
    }
    m_panel->UpdateEnables(m_info.title);
    if (m_info.use != 0) {
        m_panel->SetInUse(state != 0);
    }
}

void CCheckBinding::Click()
{
    if (m_info.solo == 0 && m_info.mute == 0 && m_sink != nullptr &&
        (m_panel == nullptr || m_panel->CountsForModified())) {
        m_sink->OnModified();
    }
    SetState(m_state == 0 ? 1 : 0);
    if (!m_parameter.HasAddress() || m_sink == nullptr) {
        return;
    }
    // SetState has already run, so Checked() is the new state.
    m_parameter.Send(ValueToSend(Checked()), true);
    if (m_info.requestId > 0) {
        m_sink->RequestAllPanels(m_info.requestId);
    }
}

bool CCheckBinding::OnHotKey(int code)
{
    const int key = HotKey();
    // Key code 0 means no hot key, so it never matches, even when code is 0.
    if (key == 0 || key != code) {
        return false;
    }
    Click();
    return true;
}

long long CCheckBinding::ValueToSend(bool checked) const
{
    if (m_info.bit != -1) {
        const long long mask = BitMask(m_info.bit);
        // With bit 2 and a full value of 5, unchecking sends 5 & ~4 = 1.
        return (checked ? mask : 0) | (FullValue() & ~mask);
    }
    if (m_info.value != -1) {
        return checked ? m_info.value + 1LL : 0;
    }
    return checked ? 1 : 0;
}

void CCheckBinding::Request()
{
    if (m_info.noRequest != 0) {
        return;
    }
    m_parameter.Request();
}
