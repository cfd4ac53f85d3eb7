#pragma once

#include "midi/CMidiServiceSet.h"
#include "platform/CRtMidiService.h"
#include "sim/CVirtualMotifESService.h"

#include <memory>
#include <string>

/// The program's MIDI services seen as one: the system's ports through RtMidi, followed by the
/// in-process virtual Motif ES ("Caldera Virtual Motif ES", in and out). Close every connection
/// opened on Service() before destroying this object.
class CMidiServices final
{
  public:
    /// clientName as for CRtMidiService; options and delivery configure the virtual instrument.
    explicit CMidiServices(const std::string &clientName = "Caldera",
                           const SimOptions &options = {},
                           SimDelivery delivery = SimDelivery::Timed);
    CMidiServices(const CMidiServices &) = delete;
    CMidiServices &operator=(const CMidiServices &) = delete;

    /// Every port of both services, to list and open.
    IMidiService &Service() { return m_set; }
    /// The system's service, for its problems (GetProblems) and its virtual ports.
    CRtMidiService &System() { return m_system; }
    CVirtualMotifESService &VirtualInstrument() { return m_virtual; }

  private:
    CRtMidiService m_system;
    CVirtualMotifESService m_virtual;
    CMidiServiceSet m_set; // refers to the two above
};

/// The services the editor and caldera-cli list their ports from.
std::unique_ptr<CMidiServices> MakeMidiServices(const std::string &clientName = "Caldera",
                                                const SimOptions &options = {},
                                                SimDelivery delivery = SimDelivery::Timed);
