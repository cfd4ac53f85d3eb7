#pragma once

#include "midi/CInProcessMidiService.h"
#include "midi/IVirtualEndpoint.h"
#include "sim/CSimHost.h"

#include <mutex>
#include <string>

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

    /// Keeps the instrument's memories in the file at path between runs: loads it now when it
    /// exists, and writes it after every write to flash (11 00 00) and when the service goes.
    /// False when the file exists but does not load: the state then stays the initial one and
    /// the file is left alone (never overwritten).
    bool KeepStateIn(const std::string &path);
    /// Writes the state to the file given to KeepStateIn; true without one. False when it cannot
    /// be written.
    bool SaveState();

  private:
    /// The ports' far end: hands each message to the host and notices the writes to flash.
    class CFlashWatch final : public IVirtualEndpoint
    {
      public:
        explicit CFlashWatch(CVirtualMotifESService &owner) : m_owner(owner) {}
        void OnMessageFromProgram(std::span<const std::uint8_t> message) override;

      private:
        CVirtualMotifESService &m_owner; // the owner
    };

    // The host is the service's endpoint, so it is declared first and outlives the service; its
    // thread, which emits into the service, is stopped by the destructor before either goes.
    CSimHost m_host;
    CFlashWatch m_watch{*this};
    std::mutex m_stateMutex; // guards m_statePath and the file
    std::string m_statePath;
    CInProcessMidiService m_service;
};
