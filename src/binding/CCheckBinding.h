#pragma once

#include "binding/CParameterValue.h"
#include "binding/ItemInfo.h"

#include <string>

class CMidiBuffer;
class IBindingPanel;
class IParameterSink;
class ITimerService;

/// The logic of a check box without pixels: one bit of a parameter (several boxes may share the
/// parameter, each keeping the last full value so it changes only its own bit), a whole value,
/// or a fixed value. The widget paints Checked() and turns clicks and its hot key into Click().
/// Not copyable; UI thread only.
class CCheckBinding
{
  public:
    /// sink (the device) and panel may be null; neither is owned and both must outlive this. A
    /// check box sends at once; timers is taken for the same shape as the other bindings.
    CCheckBinding(CheckInfo info, IParameterSink *sink, IBindingPanel *panel,
                  ITimerService *timers = nullptr);
    CCheckBinding(const CCheckBinding &) = delete;
    CCheckBinding &operator=(const CCheckBinding &) = delete;

    const CheckInfo &Info() const { return m_info; }
    /// The state number: checked when not 0.
    long long State() const { return m_state; }
    bool Checked() const { return m_state != 0; }
    long long FullValue() const { return m_parameter.FullValue(); }
    /// The value other controls are enabled by: 1 checked, 0 not.
    int EnablingValue() const { return Checked() ? 1 : 0; }
    /// The text for accessibility tools: title + " checked" or " not checked".
    std::string AccessibleText() const;
    /// The key code of the box's hot key (HotKeyCode), 0 for none.
    int HotKey() const;

    /// Takes the value from a received message that carries the parameter: it becomes the full
    /// value; the state is the value's bit (bit set), the value itself (no bit, no value
    /// attribute) or value attribute + 1 (no bit, a value attribute). Returns whether the message
    /// carried the parameter.
    bool Receive(const CMidiBuffer &message);

    /// Stores a state: updates the enabling of dependants and, for the use box, the panel's
    /// in-use flag. Nothing is sent.
    void SetState(long long state);

    /// A click or the hot key: marks modified (not for solo or mute boxes), toggles, and when the
    /// parameter has an address sends ValueToSend and a request and refreshes the request id.
    void Click();
    /// OnHotKey: clicks when code is the box's key code. Returns whether it did.
    bool OnHotKey(int code);

    /// The value a click that leaves the box in state checked sends: the full value with the
    /// box's bit set or cleared; value attribute + 1 or 0; otherwise 1 or 0.
    long long ValueToSend(bool checked) const;

    /// Asks for the parameter unless no request is set or there is no address.
    void Request();

  private:
    CheckInfo m_info;
    IParameterSink *m_sink = nullptr; // not owned
    IBindingPanel *m_panel = nullptr; // not owned
    CParameterValue m_parameter;
    long long m_state = 0;
};
