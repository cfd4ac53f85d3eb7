#pragma once

#include "platform/AppIdentity.h"

class ISettingsStore;
class QWidget;

/// The process: its identity, its start-up (settings key, single-instance rule, resources) and
/// the run of the editor window, which ends the process when it closes.
class CCalderaApp
{
  public:
    static constexpr const char *kTitle = AppIdentity::kTitle;
    static constexpr const char *kProductCode = AppIdentity::kProductCode;
    static constexpr const char *kVersion = AppIdentity::kVersion;
    static constexpr const char *kCompany = AppIdentity::kCompany;
    /// The switch that stores the virtual instrument as both MIDI ports when none are set yet,
    /// then ends (used by the start script).
    static constexpr const char *kUseVirtualSwitch = "--use-virtual-instrument-if-unset";

    /// Starts the program and runs the editor until it closes; returns the exit code. A second
    /// instance ends at once with 0, silently.
    int Run(int argc, char **argv);

    /// The modal about box: the icon and "Caldera v1.3.0".
    static void ShowAboutBox(QWidget *parent);
    /// Stores "Caldera Virtual Motif ES" as "MidiIn" and "MidiOut" when the store names neither
    /// port yet (both empty or absent). True when it wrote them.
    static bool UseVirtualInstrumentIfUnset(ISettingsStore &settings);
};
