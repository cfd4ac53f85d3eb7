#pragma once

#include "midi/IMidiService.h"

#include <functional>
#include <string>

class CMidiPorts;
class IUiDispatcher;

/// A message box the user interface shows for a failed MIDI service call.
struct MidiErrorBox
{
    std::string caption;      ///< "Midi In Error" or "MIDI Out Error"
    std::string text;         ///< the service's own error text
    bool warningIcon = false; ///< the input box carries a warning icon, the output box none
};

/// Shows a MIDI error box; always called on the user-interface thread.
using MidiErrorCallback = std::function<void(const MidiErrorBox &box)>;

/// A MIDI port of the program, chosen by name, over a MIDI service. Closed after construction;
/// destroying a port closes it. Errors of the service are reported through the error callback on
/// the UI thread; the port itself shows nothing.
class CMidiPort
{
  public:
    CMidiPort(const CMidiPort &) = delete;
    CMidiPort &operator=(const CMidiPort &) = delete;
    virtual ~CMidiPort() = default;

    /// When name is not empty: the port's name becomes it and the device index becomes its
    /// position in names (the list of the port's direction), -1 when absent. An empty name changes
    /// nothing. Does not reopen an open port.
    void SetName(const std::string &name, const CMidiPorts &names);
    const std::string &GetName() const { return m_name; }
    /// 0-based index of the port in its name list, -1 when none was chosen or it was not found.
    int GetDeviceIndex() const { return m_deviceIndex; }

    virtual bool IsOpen() const = 0;
    /// Number of installed ports of the port's direction.
    virtual int GetNumDevs() const = 0;
    /// False when the last service call succeeded; otherwise reports the service's error text in
    /// the port's error box and returns true.
    virtual bool CheckError() = 0;

  protected:
    CMidiPort(IMidiService &service, IUiDispatcher &dispatcher, MidiErrorCallback onError);

    /// True when the device index is valid for the installed ports (Open's silent check).
    bool HasValidIndex() const;
    /// Posts the box to the UI thread when an error callback is set.
    void ReportError(MidiErrorBox box) const;

    IMidiService &m_service;     // not owned
    IUiDispatcher &m_dispatcher; // not owned
    MidiErrorCallback m_onError;
    std::string m_name;
    int m_deviceIndex = -1;
    MidiResult m_lastResult;
};
