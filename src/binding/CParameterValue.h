#pragma once

#include "binding/CDeferredSend.h"
#include "device/ParameterAddress.h"

#include <functional>
#include <optional>

class CMidiBuffer;
class IParameterSink;
class ITimerService;

/// The value of one parameter a control binds: the value shown (-1 until known), the last value
/// asked for before clamping (the pending value), the full value the instrument last reported,
/// the mask of the bits the control owns (0: all), sending and requesting the parameter, and the
/// deferred send that goes out 10 ms after the last of a burst of changes. Not copyable; UI
/// thread only.
class CParameterValue
{
  public:
    static constexpr int kDeferredSendMs = 10;

    /// sink and timers may be null (nothing is sent; nothing fires by itself); neither is owned
    /// and both must outlive this. sendPending gets the pending value when the deferred send is
    /// due (the owner sends it with all that goes with a change).
    CParameterValue(ParameterRef parameter, int mask, IParameterSink *sink, ITimerService *timers,
                    std::function<void(int)> sendPending);
    CParameterValue(const CParameterValue &) = delete;
    CParameterValue &operator=(const CParameterValue &) = delete;

    const ParameterRef &Parameter() const { return m_parameter; }
    /// Whether the parameter has an effective address.
    bool HasAddress() const;

    /// The value shown, -1 until received or set.
    int Value() const { return m_value; }
    void SetValue(int value) { m_value = value; }
    /// The last value asked for, before clamping.
    int PendingValue() const { return m_pendingValue; }
    void SetPendingValue(int value) { m_pendingValue = value; }
    /// What the instrument last reported for the whole parameter (0 until then).
    long long FullValue() const { return m_fullValue; }
    void SetFullValue(long long value) { m_fullValue = value; }
    int Mask() const { return m_mask; }

    /// The parameter's value when the message carries it.
    std::optional<long long> Read(const CMidiBuffer &message) const;
    /// The control's bits of a received value (all of it without a mask).
    long long Masked(long long received) const;
    /// value in the control's bits, the other bits kept from the full value (value without a
    /// mask).
    long long Merged(long long value) const;

    /// Remembers value as pending and (re)starts the deferred send.
    void SendDeferred(int value);
    /// Whether a deferred send waits.
    bool HasPendingSend() const { return m_deferred.IsPending(); }
    /// Sends the pending value now when a deferred send waits, as the timer does.
    void SendPending() { m_deferred.Flush(); }

    /// With a sink and an address: a parameter change of value (show: in the status bar).
    void SendChange(long long value, bool show);
    /// With a sink and an address: a request for the parameter.
    void Request();
    /// SendChange then Request.
    void Send(long long value, bool show);

  private:
    ParameterRef m_parameter;
    int m_mask = 0;
    IParameterSink *m_sink = nullptr; // not owned
    int m_value = -1;
    int m_pendingValue = -1;
    long long m_fullValue = 0;
    std::function<void(int)> m_sendPending;
    CDeferredSend m_deferred;
};
