#pragma once

#include "device/ParameterAddress.h"

#include <functional>
#include <string>
#include <vector>

class BankVector;
class CIniFile;
class CXmlDocument;
class IBankNames;
class MidiBufferVector;

/// One parameter of a performance as a value control of the editor shows it.
struct DumpParameter
{
    std::string section;        ///< template section; for an effect page "<block>:<page title>"
    int part = -1;              ///< 0-based part index of the panel, -1 for none
    std::string title;          ///< the control's title
    int address = -1;           ///< effective address (a range: its low end; a text: character 0)
    std::vector<long long> raw; ///< the control's share of each of its parameters, address order
    std::string text;           ///< what the control shows
    std::string key;            ///< what makes the parameter the same in two performances
    /// The instrument's parameters the raw values are read from, in the same order.
    std::vector<ParameterRef> parameters;
    /// The bits of the first parameter the control owns (shared bytes), 0 for all of them.
    long long mask = 0;
};

/// Where the patch selectors of the panels take their banks from: bankNames names the banks
/// (may be null: bank numbers), banksFor gives the bank list a selector of a section and 0-based
/// part offers (may be empty or return null: no bank list).
struct DumpBanks
{
    const IBankNames *bankNames = nullptr; // not owned
    std::function<const BankVector *(const std::string &section, int part)> banksFor;
};

/// Offers messages, in order, to every value control of the editor's panels (kEditorPanels) as
/// document (the effect pages merged before the editor template) builds them, and to the
/// controls of every effect page that an effect-type control selects (built with the selecting
/// control's base address, part and flag), and lists each parameter the messages carried once,
/// in template order; a page's parameters follow the control that selects it. Edits and combos
/// show their display text, check boxes "on" or "off", ranges the low and high texts joined by
/// "..", text fields their characters without trailing blanks, patch selectors their patch text.
std::vector<DumpParameter> DumpPerformance(CXmlDocument &document, const CIniFile &store,
                                           const MidiBufferVector &messages,
                                           const DumpBanks &banks = {});

/// "SECTION[PART]/TITLE" (PART 1-based), or "SECTION/TITLE" without a part.
std::string DumpParameterName(const DumpParameter &parameter);

/// "NAME = TEXT (raw N) @ADDRESS"; several raw values are separated by blanks.
std::string FormatDumpLine(const DumpParameter &parameter);

/// The parameters as a JSON array of objects with "section", "part" (1-based or null),
/// "title", "address" (six hex digits, or null), "raw" (a number, or an array for controls of
/// several parameters) and "text".
std::string DumpToJson(const std::vector<DumpParameter> &parameters);

/// One parameter whose raw values differ between two performances; a parameter that only one of
/// them carries has null on the other side.
struct DumpDifference
{
    const DumpParameter *a = nullptr;
    const DumpParameter *b = nullptr;
};

/// The parameters of a whose raw values differ in b, in a's order, followed by those only b
/// carries, in b's order. Parameters are matched by key.
std::vector<DumpDifference> DiffPerformances(const std::vector<DumpParameter> &a,
                                             const std::vector<DumpParameter> &b);

/// Two performances' parameter lists and where they differ; the differences point into a and b,
/// so a comparison is moved, never copied.
struct PerformanceComparison
{
    PerformanceComparison() = default;
    PerformanceComparison(PerformanceComparison &&) = default;
    PerformanceComparison &operator=(PerformanceComparison &&) = default;
    PerformanceComparison(const PerformanceComparison &) = delete;
    PerformanceComparison &operator=(const PerformanceComparison &) = delete;

    std::vector<DumpParameter> a;
    std::vector<DumpParameter> b;
    std::vector<DumpDifference> differences;
};

/// Lists both performances (DumpPerformance) and their differences (DiffPerformances): what
/// caldera-cli diff prints and the editor's Differences window shows.
PerformanceComparison ComparePerformances(CXmlDocument &document, const CIniFile &store,
                                          const MidiBufferVector &a, const MidiBufferVector &b,
                                          const DumpBanks &banks = {});

/// The parameter changes that give a performance b the values a carries for one parameter of
/// the dump: one per instrument parameter, each built from a's value (the bits of the mask merged
/// into b's value of that byte). Empty when a lacks the parameter.
struct DumpChange
{
    ParameterRef parameter;
    long long value = 0;
};
std::vector<DumpChange> ChangesToTakeOver(const DumpParameter &fromA, const MidiBufferVector &a,
                                          const MidiBufferVector &b);

/// "NAME: TEXT_A -> TEXT_B", the name taken from a (b when a lacks the parameter); a side that
/// lacks the parameter reads "(absent)".
std::string FormatDiffLine(const DumpDifference &difference);
