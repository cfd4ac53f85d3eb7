#pragma once

#include "midi/CInProcessMidiService.h"
#include "sim/CSimHost.h"

/// Name of the input and the output port of the virtual instrument in the port lists.
inline constexpr const char *kVirtualMotifESPortName = "Caldera Virtual Motif ES";

/// An in-process MIDI service that offers the virtual Motif ES as an input and an output port
/// both named kVirtualMotifESPortName: what the program sends to the output reaches the model,
/// and the model's replies arrive on the input. Close every connection opened on Service()
/// before destroying this object.
class CVirtualMotifESService final
{
  public:
    explicit CVirtualMotifESService(const SimOptions &options = {},
                                    SimDelivery delivery = SimDelivery::Timed);
    /// Stops the reply delivery before the ports go away.
    ~CVirtualMotifESService();
    CVirtualMotifESService(const CVirtualMotifESService &) = delete;
    CVirtualMotifESService &operator=(const CVirtualMotifESService &) = delete;

    /// The service holding the port pair, to list and open like any MIDI service (or to add to a
    /// CMidiServiceSet).
    CInProcessMidiService &Service() { return m_service; }
    /// The host playing the model on the ports.
    CSimHost &Host() { return m_host; }

  private:
    // The host is the service's endpoint, so it is declared first and outlives the service; its
    // thread, which emits into the service, is stopped by the destructor before either goes.
    CSimHost m_host;
    CInProcessMidiService m_service;
};
