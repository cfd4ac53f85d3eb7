#pragma once

#include "midi/IMidiService.h"

#include <vector>

/// Several MIDI services seen as one: the port lists follow each other in the order the services
/// were added, and a port opens in the first service that lists its name. Lets the program offer
/// the system's ports and the in-process virtual instrument side by side.
class CMidiServiceSet final : public IMidiService
{
  public:
    /// Adds a service; not owned, it must outlive the set.
    void Add(IMidiService &service) { m_services.push_back(&service); }

    std::vector<std::string> GetPortNames(MidiDirection direction) override;
    std::unique_ptr<IMidiInConnection> OpenIn(const std::string &name, MidiInputCallback callback,
                                              MidiResult &result) override;
    std::unique_ptr<IMidiOutConnection> OpenOut(const std::string &name,
                                                MidiResult &result) override;

  private:
    IMidiService *FindService(MidiDirection direction, const std::string &name);

    std::vector<IMidiService *> m_services; // not owned
};
