#pragma once

#include <string>

struct ParameterRef;

/// Turns a symbolic parameter name into an address. The device implements it; a device that
/// knows no names answers kNoAddress.
class IAddressResolver
{
  public:
    virtual ~IAddressResolver() = default;
    /// The address named by text, or kNoAddress.
    virtual int ResolveAddress(const std::string &text) const = 0;
};

/// What a bound control needs from the device. Implemented by the device; tests use a fake.
/// Called on the user-interface thread only. Pacing of requests is the device's business.
class IParameterSink : public IAddressResolver
{
  public:
    /// Sends a parameter change of value for the parameter; show puts it in the status bar.
    virtual void SendParameterChange(const ParameterRef &parameter, long long value, bool show) = 0;
    /// Asks the instrument for the parameter's value.
    virtual void SendParameterRequest(const ParameterRef &parameter) = 0;
    /// The user changed a value: when the device's modified flag is clear, set it and tell the
    /// main window once (its OnModified). Controls never clear the flag.
    virtual void OnModified() = 0;
    /// Requests, on every panel of the device, the controls whose request id is requestId.
    virtual void RequestAllPanels(int requestId) = 0;
    /// An edit has sent a parameter change for this effective address (passed to the main
    /// window).
    virtual void OnParameterSent(int effectiveAddress) = 0;
};

/// What a bound control needs from the panel that holds it. Implemented by the panel.
class IBindingPanel
{
  public:
    virtual ~IBindingPanel() = default;
    /// Re-evaluates the enabling of every control whose enable text is title.
    virtual void UpdateEnables(const std::string &title) = 0;
    /// Requests this panel's controls of group (0 = all) and request id (0 = any).
    virtual void RequestAll(int group, int requestId) = 0;
    /// Whether a change on this panel marks the performance modified.
    virtual bool CountsForModified() const = 0;
    /// The panel's use box changed: the panel is drawn in use (enabled look) or not.
    virtual void SetInUse(bool inUse) = 0;
};
