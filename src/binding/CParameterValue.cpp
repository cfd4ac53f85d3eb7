/*
 * Keeps one bound parameter's shown, pending and full values and passes its changes and requests
 * to the sink. A burst of changes goes through SendDeferred, whose callback hands only the latest
 * pending value back to the owner, which does the sending. Without a sink or an effective address,
 * sends and requests do nothing.
 */
#include "binding/CParameterValue.h"

#include "binding/BindingRules.h"
#include "device/IParameterSink.h"
#include "device/ParameterLocate.h"

CParameterValue::CParameterValue(ParameterRef parameter, int mask, IParameterSink *sink,
                                 ITimerService *timers, std::function<void(int)> sendPending)
    : m_parameter(std::move(parameter)), m_mask(mask), m_sink(sink),
      m_sendPending(std::move(sendPending)), m_deferred(timers, kDeferredSendMs, [this] {
          // Reads m_pendingValue when the send falls due, not when it was started, so three quick
          // calls with 10, 11 and 12 deliver only 12.
          if (m_sendPending) {
              m_sendPending(m_pendingValue);
          }
      })
{}

bool CParameterValue::HasAddress() const
{
    return m_parameter.EffectiveAddress() != kNoAddress;
}

std::optional<long long> CParameterValue::Read(const CMidiBuffer &message) const
{
    return ReadParameterValue(m_parameter, message);
}

long long CParameterValue::Masked(long long received) const
{
    // Mask 0 means the control owns the whole value; with mask 0x0F a received 0x35 gives 0x05,
    // still in its own bit position.
    return m_mask != 0 ? (received & m_mask) : received;
}

long long CParameterValue::Merged(long long value) const
{
    return ApplyMask(value, m_mask, m_fullValue);
}

void CParameterValue::SendDeferred(int value)
{
    m_pendingValue = value;
    m_deferred.Start();
}

void CParameterValue::SendChange(long long value, bool show)
{
    if (m_sink != nullptr && HasAddress()) {
        m_sink->SendParameterChange(m_parameter, value, show);
    }
}

void CParameterValue::Request()
{
    if (m_sink != nullptr && HasAddress()) {
        m_sink->SendParameterRequest(m_parameter);
    }
}

void CParameterValue::Send(long long value, bool show)
{
    SendChange(value, show);
    Request();
}
