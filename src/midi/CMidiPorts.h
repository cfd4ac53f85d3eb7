#pragma once

#include "midi/IMidiService.h"

#include <string>
#include <vector>

/// The names of the installed ports of one direction, in the service's order; the position of a
/// name is the port's device index. Read from the service when constructed and on Refresh.
class CMidiPorts
{
  public:
    CMidiPorts(const CMidiPorts &) = delete;
    CMidiPorts &operator=(const CMidiPorts &) = delete;
    virtual ~CMidiPorts() = default;

    /// Reads the names again from the service.
    void Refresh();
    int GetSize() const { return static_cast<int>(m_names.size()); }
    /// The name at a 0-based index; an index out of range is a programming error (throws).
    const std::string &GetAt(int index) const
    {
        return m_names.at(static_cast<std::size_t>(index));
    }
    /// Index of the first name equal to name (exact, case-sensitive), -1 when absent.
    int Find(const std::string &name) const;
    const std::vector<std::string> &GetNames() const { return m_names; }
    MidiDirection GetDirection() const { return m_direction; }

  protected:
    CMidiPorts(IMidiService &service, MidiDirection direction);

  private:
    IMidiService &m_service; // not owned
    MidiDirection m_direction;
    std::vector<std::string> m_names;
};

/// Names of all input ports.
class CMidiInPorts final : public CMidiPorts
{
  public:
    explicit CMidiInPorts(IMidiService &service) : CMidiPorts(service, MidiDirection::In) {}
};

/// Names of all output ports.
class CMidiOutPorts final : public CMidiPorts
{
  public:
    explicit CMidiOutPorts(IMidiService &service) : CMidiPorts(service, MidiDirection::Out) {}
};
