/*
 * Replays a performance's messages into the controls planned for the editor's panels and reports
 * the values they end up with. DumpPerformance sends one walker over kEditorPanels; a plan is
 * walked control by control, and a control that selects a page leads into that page's plan before
 * the walk goes on. The walker's sets of parameter keys and page keys last for the whole dump, so
 * the first control to reach a parameter supplies its entry. DiffPerformances matches two dumps by
 * the same keys and returns pointers into the vectors it was given. The formatting functions work
 * on finished entries and need no messages.
 */
#include "binding/PerformanceDump.h"

#include "binding/CCheckBinding.h"
#include "binding/CEditBinding.h"
#include "binding/CPanelPlan.h"
#include "binding/CPatchBinding.h"
#include "binding/CStringBinding.h"
#include "binding/ControlKind.h"
#include "binding/EditorPanels.h"
#include "device/BankVector.h"
#include "device/ParameterAddress.h"
#include "device/ParameterLocate.h"
#include "device/Patch.h"
#include "midi/CMidiBuffer.h"
#include "midi/MidiBufferVector.h"
#include "templates/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

/// The value a parameter last had in the messages, in message order, or nullopt when none
/// carried it.
std::optional<long long> LastValue(const ParameterRef &parameter, const MidiBufferVector &messages)
{
    // The loop runs to the end because a later message overrides an earlier one: messages carrying
    // 5 and then 9 give 9.
    std::optional<long long> last;
    for (const auto &message : messages) {
        if (std::optional<long long> value = ReadParameterValue(parameter, *message)) {
            last = value;
        }
    }
    return last;
}

/// Lists what every value control of the panels' plans would show after receiving the messages;
/// a control that opens a page by value lists the page's controls right after itself.
class CDumpWalker
{
  public:
    // The arguments are held by reference, so they must outlive the walker.
    CDumpWalker(CXmlDocument &document, const CIniFile &store, const MidiBufferVector &messages,
                const DumpBanks &banks)
        : m_document(document), m_store(store), m_messages(messages), m_banks(banks)
    {}

    // Label and section are the same name here; they differ for pages. A panel whose plan can't be
    // built adds nothing.
    void BuildPanel(const std::string &name, int part)
    {
        PanelSource source;
        source.section = name;
        source.part = part;
        CPanelPlan plan;
        if (plan.Build(&m_document, source)) {
            Walk(plan, {name, name, part});
        }
    }

    // Moves the list out, so it is called once, after the last panel. The key sets stay filled.
    std::vector<DumpParameter> Take() { return std::move(m_parameters); }

  private:
    /// The name a panel's parameters are listed under, the section of the editor panel it
    /// belongs to (a page: its opener's) and its part.
    struct Panel
    {
        std::string label;
        std::string section;
        int part = -1;
    };

    void Walk(const CPanelPlan &plan, const Panel &panel)
    {
        // Other kinds of control leave these two untouched, so a button may stand some controls
        // after its edit. With its selector at 4 and the last edit at 6 the button is passed over,
        // because the edit held is not its own.
        std::unique_ptr<CEditBinding> lastEdit; // the last edit of the plan, and its index
        int lastEditIndex = -1;
        for (int i = 0; i < plan.ControlCount(); ++i) {
            const PlannedControl &control = plan.Controls()[static_cast<std::size_t>(i)];
            switch (control.kind) {
            case ControlKind::Edit:
                lastEdit = AddEdit(control, panel);
                lastEditIndex = i;
                break;
            case ControlKind::Check:
                AddCheck(control.info, panel);
                break;
            case ControlKind::Range:
                AddRange(control.info, panel);
                break;
            case ControlKind::String:
                AddString(control.info, panel);
                break;
            case ControlKind::Patch:
                AddPatch(control.info, panel);
                break;
            case ControlKind::Button:
                // A button that opens a page by value takes its page from its selector.
                if (control.selector >= 0 && control.selector == lastEditIndex) {
                    // An edit is held here: the selector is at least 0 and equals lastEditIndex,
                    // which is -1 until the first edit.
                    const std::string &title = lastEdit->Info().title;
                    // The button supplies the section and offset, the edit the selected value.
                    // PageToOpen is asked even when no message carried the edit, unlike in
                    // AddEdit.
                    OpenPage(control.info, lastEdit->PageToOpen(control.info.addressOffset),
                             title.empty() ? control.precedingTitle : title, panel);
                }
                break;
            default:
                break;
            }
        }
    }

    // The key must be set before the call, since it decides whether the entry is kept; a second
    // entry with the same key is dropped. Section, part and title are filled in here, the other
    // fields by the caller.
    void Add(DumpParameter parameter, const ItemInfo &info, const Panel &panel)
    {
        if (!m_keys.insert(parameter.key).second) {
            return;
        }
        parameter.section = panel.label;
        parameter.part = panel.part;
        parameter.title = info.title;
        m_parameters.push_back(std::move(parameter));
    }

    // Returns the binding even when no message carried its parameter, because Walk needs it for a
    // button that follows.
    std::unique_ptr<CEditBinding> AddEdit(const PlannedControl &control, const Panel &panel)
    {
        auto edit = std::make_unique<CEditBinding>(control.info, nullptr, nullptr);
        // The value list is loaded before the messages arrive, so it is in place when Text and
        // PageToOpen are asked below.
        edit->LoadValueList(&m_store);
        const EditInfo &read = edit->Info();
        std::optional<long long> raw;
        for (const auto &message : m_messages) {
            if (std::optional<long long> value = ReadParameterValue(read.parameter, *message)) {
                // The masked bits keep their position: value 0x35 under mask 0x70 gives raw 0x30,
                // not 3. ChangesToTakeOver relies on the same unshifted mask.
                raw = read.mask != 0 ? (*value & read.mask) : *value;
                edit->Receive(*message);
            }
        }
        if (raw) {
            DumpParameter parameter;
            parameter.address = edit->EffectiveAddress();
            parameter.raw = {*raw};
            parameter.text = edit->Text();
            // The mask is part of the key so that edits sharing one byte under different masks
            // keep separate entries.
            parameter.key =
                "edit " + AddressText(parameter.address) + " mask " + std::to_string(read.mask);
            parameter.parameters = {read.parameter};
            parameter.mask = read.mask;
            Add(std::move(parameter), read, panel);
            // Comes after Add so that the page's parameters follow their opener. It also runs when
            // Add dropped the entry as a duplicate; OpenPage does its own check for repeated
            // pages.
            if (!read.section.empty() && !read.subsection.empty()) {
                const std::string name = read.title.empty() ? control.precedingTitle : read.title;
                OpenPage(read, edit->PageToOpen(read.addressOffset), name, panel);
            }
        }
        return edit;
    }

    void AddCheck(CheckInfo info, const Panel &panel)
    {
        // info is moved from here, so the rest of the method reads the binding's Info instead.
        CCheckBinding check(std::move(info), nullptr, nullptr);
        const CheckInfo &read = check.Info();
        std::optional<long long> raw;
        for (const auto &message : m_messages) {
            if (check.Receive(*message)) {
                // Bit -1 stands for the whole value. Otherwise the bit is reduced to 0 or 1: full
                // value 0x0A with bit 3 gives 1, with bit 2 gives 0.
                raw = read.bit != -1 ? (check.FullValue() >> read.bit) & 1 : check.FullValue();
            }
        }
        if (!raw) {
            return;
        }
        DumpParameter parameter;
        parameter.address = read.parameter.EffectiveAddress();
        parameter.raw = {*raw};
        parameter.text = check.Checked() ? "on" : "off";
        // Checks on one address can differ by bit or by the value they stand for, so both are in
        // the key.
        parameter.key = "check " + AddressText(parameter.address) + " bit " +
                        std::to_string(read.bit) + " value " + std::to_string(read.value);
        parameter.parameters = {read.parameter};
        // The raw value is shifted down but the mask is not: bit 3 gives mask 8, which lets
        // ChangesToTakeOver replace that bit in place.
        parameter.mask = read.bit != -1 ? (1LL << read.bit) : 0;
        Add(std::move(parameter), read, panel);
    }

    void AddRange(RangeInfo info, const Panel &panel)
    {
        // Works on its own copy of info. The list has to be loaded first, because the maximum on
        // the next line is derived from it.
        info.format.LoadValueList(&m_store);
        info.max = MaximumForList(info.max, info.low, info.format.valueList);
        const std::optional<long long> low = LastValue(info.low, m_messages);
        const std::optional<long long> high = LastValue(info.high, m_messages);
        if (!low && !high) {
            return;
        }
        // Each end is clamped into min..max as the range control stores it.
        const auto clamp = [&info](const std::optional<long long> &value) {
            // std::clamp needs its lower bound not to exceed its upper one, hence the inner max:
            // min 10 with max 0 clamps to 10..10. With 0..127 a value of 200 becomes 127. An end
            // that no message carried becomes -1.
            return value ? static_cast<int>(std::clamp<long long>(*value, info.min,
                                                                  std::max(info.min, info.max)))
                         : -1;
        };
        const int lowValue = clamp(low);
        const int highValue = clamp(high);
        DumpParameter parameter;
        parameter.address = info.low.EffectiveAddress();
        // The raw values stay unclamped, so two performances can differ here although both texts
        // show the same limit.
        parameter.raw = {low.value_or(-1), high.value_or(-1)};
        parameter.text =
            info.format.GetDisplayText(lowValue) + ".." + info.format.GetDisplayText(highValue);
        parameter.key = "range " + AddressText(parameter.address) + " " +
                        AddressText(info.high.EffectiveAddress());
        parameter.parameters = {info.low, info.high};
        Add(std::move(parameter), info, panel);
    }

    void AddString(const StringInfo &info, const Panel &panel)
    {
        CStringBinding field(info, nullptr, nullptr);
        if (field.Chars() == 0) {
            return;
        }
        bool carried = false;
        for (const auto &message : m_messages) {
            // Receive stands first so that it runs for every message; with the operands swapped,
            // the field would get no more messages once one had been carried.
            carried = field.Receive(*message) || carried;
        }
        if (!carried) {
            return;
        }
        const std::string &text = field.Text();
        DumpParameter parameter;
        parameter.address = info.parameter.EffectiveAddress();
        for (const char c : text) {
            // Through unsigned char a byte such as 0xE9 is stored as 233, not as a negative number
            // where char is signed.
            parameter.raw.push_back(static_cast<unsigned char>(c));
        }
        // For "AB  " the last non-blank is at 1, so two characters are kept. For a text of blanks
        // the search gives npos, and npos + 1 wraps to 0, which leaves an empty text. The raw
        // values keep the blanks.
        parameter.text = text.substr(0, text.find_last_not_of(' ') + 1);
        parameter.key =
            "string " + AddressText(parameter.address) + " chars " + std::to_string(info.chars);
        // One parameter per character, so that ChangesToTakeOver can produce a change for each of
        // them.
        for (int i = 0; i < field.Chars(); ++i) {
            parameter.parameters.push_back(field.CharacterParameter(i));
        }
        Add(std::move(parameter), info, panel);
    }

    void AddPatch(const PatchInfo &info, const Panel &panel)
    {
        if (info.parameter.EffectiveAddress() == kNoAddress) {
            return; // a selector without an address carries no parameter
        }
        const std::array<ParameterRef, 3> parameters = PatchParameters(info);
        // -1 marks a number no message carried. One carried number out of the three is enough for
        // an entry.
        std::array<int, 3> numbers = {-1, -1, -1};
        bool carried = false;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (std::optional<long long> value = LastValue(parameters[i], m_messages)) {
                // Keeps the low byte: 0x1C5 becomes 0xC5.
                numbers[i] = static_cast<int>(*value & 0xFF);
                carried = true;
            }
        }
        if (!carried) {
            return;
        }
        const Patch patch = PatchFromNumbers(info, numbers);
        // Calling an empty std::function throws, hence the test. The lookup uses the section, not
        // the label, because inside a page the label is built from titles and names no editor
        // panel.
        const BankVector *banks =
            m_banks.banksFor ? m_banks.banksFor(panel.section, panel.part) : nullptr;
        DumpParameter parameter;
        parameter.text = PatchSelectorText(patch, info, m_banks.bankNames, banks);
        parameter.address = info.parameter.EffectiveAddress();
        parameter.raw = {numbers[0], numbers[1], numbers[2]};
        parameter.key = "patch " + AddressText(parameter.address);
        parameter.parameters.assign(parameters.begin(), parameters.end());
        Add(std::move(parameter), info, panel);
    }

    /// Builds the page an opener selects, once per section, selector, base, flag and part; its
    /// parameters are listed under "<name>:<page title>".
    void OpenPage(const ItemInfo &opener, const std::optional<PageOpening> &opening,
                  const std::string &name, const Panel &from)
    {
        // No opening means that the control selects no page at present.
        if (!opening) {
            return;
        }
        const std::string pageKey = opener.section + "|" + opening->selectorText + "|" +
                                    std::to_string(opening->baseAddress) + "|" + opener.flag + "|" +
                                    std::to_string(opener.part);
        // The key is stored before the page is built and walked, which ends the recursion when a
        // page leads back to itself. A second opener with the same key adds nothing, even if its
        // name differs, and a page that failed to build is not tried again.
        if (!m_pages.insert(pageKey).second) {
            return;
        }
        PanelSource source;
        source.section = opener.section;
        source.attribute = "value";
        source.value = opening->selectorText;
        source.part = opener.part;
        source.baseAddress = opening->baseAddress;
        source.condition = opener.flag;
        CPanelPlan page;
        if (!page.Build(&m_document, source)) {
            return; // no page for this value (an effect type "Off")
        }
        // The section of the editor panel is passed on through nested pages, while the label
        // starts afresh from the direct opener's name. The part is the opener's, which need not be
        // the panel's.
        Walk(page, {name + ":" + page.SectionTitle(), from.section, opener.part});
    }

    CXmlDocument &m_document;
    const CIniFile &m_store;
    const MidiBufferVector &m_messages;
    const DumpBanks &m_banks;
    std::vector<DumpParameter> m_parameters;
    std::set<std::string> m_keys;
    std::set<std::string> m_pages;
};

// Returns the text with its surrounding quotes. Bytes from 0x80 up pass unchanged, so the output
// keeps the encoding of the input.
std::string JsonString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string RawText(const std::vector<long long> &raw, const char *separator)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += std::to_string(raw[i]);
    }
    return text;
}

} // namespace

std::vector<DumpParameter> DumpPerformance(CXmlDocument &document, const CIniFile &store,
                                           const MidiBufferVector &messages, const DumpBanks &banks)
{
    CDumpWalker walker(document, store, messages, banks);
    for (const EditorPanel &panel : kEditorPanels) {
        // A panel without parts is built once with part -1; one with a partCount of 4 is built for
        // parts 0 to 3.
        if (panel.partCount == 0) {
            walker.BuildPanel(panel.section, -1);
        }
        for (int part = 0; part < panel.partCount; ++part) {
            walker.BuildPanel(panel.section, part);
        }
    }
    return walker.Take();
}

PerformanceComparison ComparePerformances(CXmlDocument &document, const CIniFile &store,
                                          const MidiBufferVector &a, const MidiBufferVector &b,
                                          const DumpBanks &banks)
{
    PerformanceComparison comparison;
    comparison.a = DumpPerformance(document, store, a, banks);
    comparison.b = DumpPerformance(document, store, b, banks);
    // Runs on the two member vectors, not on temporaries, because the differences point at their
    // elements. Moving the comparison moves the vectors' storage along, so the pointers stay
    // valid.
    comparison.differences = DiffPerformances(comparison.a, comparison.b);
    return comparison;
}

std::vector<DumpChange> ChangesToTakeOver(const DumpParameter &fromA, const MidiBufferVector &a,
                                          const MidiBufferVector &b)
{
    std::vector<DumpChange> changes;
    for (std::size_t i = 0; i < fromA.parameters.size(); ++i) {
        const ParameterRef &parameter = fromA.parameters[i];
        std::optional<long long> value = LastValue(parameter, a);
        // A parameter a did not carry is skipped by itself, so a range with one carried end still
        // yields one change.
        if (!value || parameter.EffectiveAddress() == kNoAddress) {
            continue;
        }
        // The mask describes the first parameter alone; later ones are taken over whole.
        if (i == 0 && fromA.mask != 0) {
            // The other bits of a shared byte stay as b has them.
            const long long other = LastValue(parameter, b).value_or(0);
            // With mask 0x0F, a value of 0x35 in a and 0x72 in b, the result is 0x05 | 0x70 =
            // 0x75. When b lacks the byte, its other bits count as 0.
            value = (*value & fromA.mask) | (other & ~fromA.mask);
        }
        changes.push_back({parameter, *value});
    }
    return changes;
}

std::string DumpParameterName(const DumpParameter &parameter)
{
    std::string name = parameter.section;
    if (parameter.part >= 0) {
        name += "[" + std::to_string(parameter.part + 1) + "]";
    }
    return name + "/" + parameter.title;
}

std::string FormatDumpLine(const DumpParameter &parameter)
{
    return DumpParameterName(parameter) + " = " + parameter.text + " (raw " +
           RawText(parameter.raw, " ") + ") @" + AddressText(parameter.address);
}

std::string DumpToJson(const std::vector<DumpParameter> &parameters)
{
    std::string json = "[";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const DumpParameter &p = parameters[i];
        // The separator goes before an element, so none trails the last one. An empty list gives
        // "[]".
        json += i == 0 ? "\n" : ",\n";
        // The form of "raw" follows the number of values, not the kind of control: a text field
        // with one character also gives a plain number.
        json +=
            "  {\"section\": " + JsonString(p.section) +
            ", \"part\": " + (p.part >= 0 ? std::to_string(p.part + 1) : std::string("null")) +
            ", \"title\": " + JsonString(p.title) + ", \"address\": " +
            (p.address != kNoAddress ? JsonString(AddressText(p.address)) : std::string("null")) +
            ", \"raw\": " +
            (p.raw.size() == 1 ? std::to_string(p.raw[0]) : "[" + RawText(p.raw, ", ") + "]") +
            ", \"text\": " + JsonString(p.text) + "}";
    }
    return json + (parameters.empty() ? "]\n" : "\n]\n");
}

std::vector<DumpDifference> DiffPerformances(const std::vector<DumpParameter> &a,
                                             const std::vector<DumpParameter> &b)
{
    // Both the map and the result point into the caller's vectors, which must stay alive and
    // unchanged while the differences are used. If b held a key twice, the first entry would
    // count.
    std::map<std::string, const DumpParameter *> byKey;
    for (const DumpParameter &parameter : b) {
        byKey.emplace(parameter.key, &parameter);
    }
    std::set<std::string> inA;
    std::vector<DumpDifference> differences;
    for (const DumpParameter &parameter : a) {
        inA.insert(parameter.key);
        const auto found = byKey.find(parameter.key);
        if (found == byKey.end()) {
            differences.push_back({&parameter, nullptr});
        } else if (found->second->raw != parameter.raw) {
            // Raw values decide, not texts: two raw values shown with the same text are a
            // difference, and equal raw values are none even if their texts differ.
            differences.push_back({&parameter, found->second});
        }
    }
    // The second pass finds what the first can't see, the keys that occur in b alone.
    for (const DumpParameter &parameter : b) {
        if (inA.count(parameter.key) == 0) {
            differences.push_back({nullptr, &parameter});
        }
    }
    return differences;
}

std::string FormatDiffLine(const DumpDifference &difference)
{
    // Needs at least one side to be set, as it is in the results of DiffPerformances.
    const DumpParameter &named = difference.a != nullptr ? *difference.a : *difference.b;
    const auto text = [](const DumpParameter *side) {
        return side != nullptr ? side->text : std::string("(absent)");
    };
    return DumpParameterName(named) + ": " + text(difference.a) + " -> " + text(difference.b);
}
