#pragma once

#include <string>
#include <vector>

class ISettingsStore;

/// The program's own values in the settings store: their sections, names and defaults, and
/// typed access to them. Reads never fail: a missing or unreadable value gives its default.
class CAppSettings
{
  public:
    /// The application's own key.
    static constexpr const char *kAppSection = "";
    /// Port names, remembered by name, never by index.
    static constexpr const char *kMidiIn = "MidiIn";
    static constexpr const char *kMidiOut = "MidiOut";
    static constexpr const char *kAux1In = "Aux1In";
    static constexpr const char *kAux2In = "Aux2In";
    /// The port name that means "no port" for the two controller inputs.
    static constexpr const char *kNoPort = "(none)";
    /// Pause after each SysEx message of a run, in milliseconds.
    static constexpr const char *kDelay = "Delay";
    static constexpr int kDefaultDelayMs = 10;
    /// The largest pause the MIDI setup offers; a stored value outside 0 … kMaxDelayMs is not
    /// taken (a hand-edited or damaged settings file) and the default stands in.
    static constexpr int kMaxDelayMs = 250;
    /// stored when it lies in 0 … kMaxDelayMs, otherwise kDefaultDelayMs.
    static int CheckedDelayMs(int stored);

    /// Colour roles 0 … 9 as integers 0x00BBGGRR under "color00" … "color09".
    static constexpr const char *kColorsSection = "Colors";
    static constexpr int kColorRoleCount = 10;

    /// Search histories: texts under "History0" … "History10", newest first, in the section
    /// "Patches" for the patch search or in a section named after a parameter search's title.
    static constexpr const char *kPatchesSection = "Patches";
    static constexpr int kHistoryCount = 11;

    /// `store` must outlive this object.
    explicit CAppSettings(ISettingsStore &store) : m_store(store) {}

    /// "color%02d" for a role (0-based).
    static std::string ColorValueName(int role);
    /// "History%d" for a history entry (0-based, 0 is the newest).
    static std::string HistoryValueName(int index);

    std::string MidiIn() const;
    std::string MidiOut() const;
    std::string Aux1In() const;
    std::string Aux2In() const;
    int DelayMs() const;
    bool SetMidiIn(const std::string &name);
    bool SetMidiOut(const std::string &name);
    bool SetAux1In(const std::string &name);
    bool SetAux2In(const std::string &name);
    bool SetDelayMs(int delayMs);

    /// The stored colour of `role` (0-based), or `defaultColor` (the scheme's colour).
    int Color(int role, int defaultColor) const;
    bool SetColor(int role, int color);

    /// The history of `section`: "History0", "History1", … read in order up to the first
    /// empty or missing one, at most kHistoryCount entries.
    std::vector<std::string> History(const std::string &section) const;
    /// Writes the first kHistoryCount entries of `entries` under "History0" onwards.
    /// Returns false when a value could not be written.
    bool SetHistory(const std::string &section, const std::vector<std::string> &entries);

  private:
    ISettingsStore &m_store; // not owned
};
