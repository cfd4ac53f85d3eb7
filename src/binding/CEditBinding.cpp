/*
 * Holds the value of an edit or combo control and moves it between the instrument, the user's
 * gestures and the panel. Receive decodes a message and either shows the value through SetValue
 * without sending or keeps it in m_unknownRaw when the list has no entry for it. Keys, wheel,
 * arrows, menu choices, notes and controllers all end in SetValue with send on, while tempo taps
 * take the deferred path. SetValue is where clamping, the end of learning, panel updates and
 * sending happen, in that order.
 */
#include "binding/CEditBinding.h"

#include "device/Categories.h"
#include "device/IParameterSink.h"
#include "device/ParameterLocate.h"

// The callback runs when a deferred value is due: it sends through SetValue, then tells the
// listener. It captures this, so the object must stay where it was built. m_info is declared
// before m_parameter and is therefore filled when its parameter and mask are read here.
CEditBinding::CEditBinding(EditInfo info, IParameterSink *sink, IBindingPanel *panel,
                           ITimerService *timers)
    : m_info(std::move(info)), m_sink(sink), m_panel(panel),
      m_parameter(m_info.parameter, m_info.mask, sink, timers, [this](int pending) {
          SetValue(pending, true);
          if (m_sentListener) {
              m_sentListener(true);
          }
      })
{}

void CEditBinding::LoadValueList(const CIniFile *store)
{
    m_info.format.LoadValueList(store);
    m_info.max = MaximumForList(m_info.max, m_info.parameter, m_info.format.valueList);
}

std::string CEditBinding::DisplayText() const
{
    if (m_unknownRaw) {
        return UnknownValueText(*m_unknownRaw, m_info.parameter.ByteCount());
    }
    return m_info.format.GetDisplayText(Value());
}

std::string CEditBinding::ToolTip() const
{
    // The description's own tip wins; an unknown value has no category to name, so the tip stays
    // empty.
    if (!m_info.tip.empty() || m_info.format.items != kCategoriesList || m_unknownRaw) {
        return m_info.tip;
    }
    return CategoryFullName(m_info.format.GetDisplayText(Value()));
}

std::string CEditBinding::Text() const
{
    return m_learning ? "[key]" : DisplayText();
}

bool CEditBinding::Receive(const CMidiBuffer &message)
{
    const std::optional<long long> raw = m_parameter.Read(message);
    if (!raw) {
        return false;
    }
    long long result = *raw;
    const MidiValueVector &values = Values();
    const bool listed = m_info.combo && !values.Empty();
    // The first entry decides for the whole list whether raw values are looked up as number pairs;
    // without a match the result is -1.
    if (listed && EntryCarriesNumbers(values[0])) {
        result = ComboIndexFromRaw(values, result);
    }
    // Taken even while a send waits, because the bits outside the mask are later filled from the
    // full value.
    m_parameter.SetFullValue(result);
    if (m_parameter.HasPendingSend()) {
        // A value the user has just set waits to be sent; a reply to an earlier send must not
        // replace it, or the end of a drag would send the stale value back.
        return true;
    }
    // -1 has all its bits set, so a mask of 15 would turn "no entry" into entry 15; it bypasses
    // the mask.
    const long long shown = result == -1 ? -1 : m_parameter.Masked(result);
    if (listed && (shown < m_info.min || shown > m_info.max ||
                   static_cast<std::size_t>(shown) >= values.Size())) {
        // Clamping would show (and a later send would repeat) an entry the instrument does not
        // hold; the value stays what it is until the musician picks one.
        const bool changed = !m_unknownRaw || *m_unknownRaw != m_parameter.Masked(*raw);
        m_unknownRaw = m_parameter.Masked(*raw);
        // Set on the parameter directly, because SetValue would clamp the -1 and clear
        // m_unknownRaw.
        m_parameter.SetValue(-1);
        if (changed && m_panel != nullptr) {
            m_panel->UpdateEnables(m_info.title);
        }
        return true;
    }
    SetValue(static_cast<int>(shown), false);
    return true;
}

bool CEditBinding::SetValue(int value, bool send)
{
    m_parameter.SetPendingValue(value);
    m_learning = false;
    value = ClampValue(value, m_info.min, m_info.max);
    // Read before the reset: leaving the unknown state counts as a change even if the number stays
    // the same.
    const bool wasUnknown = m_unknownRaw.has_value();
    m_unknownRaw.reset();
    if (value == Value() && !send && !wasUnknown) {
        return false;
    }
    m_parameter.SetValue(value);
    if (m_panel != nullptr) {
        m_panel->UpdateEnables(m_info.title);
    }
    if (!send || m_sink == nullptr) {
        return true;
    }
    MarkModified();
    const int address = EffectiveAddress();
    if (address != kNoAddress) {
        m_parameter.Send(ValueToSend(value), true);
    }
    if (m_info.request > 0 && m_panel != nullptr) {
        m_panel->RequestAll(m_info.request, 0);
    }
    if (m_info.requestId > 0) {
        m_sink->RequestAllPanels(m_info.requestId);
    }
    if (address != kNoAddress) {
        m_sink->OnParameterSent(address);
    }
    return true;
}

bool CEditBinding::SetValueDeferred(int value)
{
    m_parameter.SendDeferred(value);
    // Shows the value now; the callback sends it later. The result tells only whether the display
    // changed, so false does not mean that no send is waiting.
    return SetValue(value, false);
}

long long CEditBinding::ValueToSend(int value) const
{
    long long toSend = value;
    const MidiValueVector &values = Values();
    if (m_info.combo && value >= 0 && static_cast<std::size_t>(value) < values.Size() &&
        EntryCarriesNumbers(values[static_cast<std::size_t>(value)])) {
        const MidiValue &entry = values[static_cast<std::size_t>(value)];
        // The pair 1, 5 goes out as 1 * 128 + 5 = 133, whose two 7-bit groups are 1 and 5 again,
        // which is how Receive finds the entry.
        toSend = entry.high * 128 + entry.low;
    }
    return m_parameter.Merged(toSend);
}

void CEditBinding::Request()
{
    if (m_info.noRequest != 0) {
        return;
    }
    m_parameter.Request();
}

bool CEditBinding::ResetToDefault()
{
    if (m_info.combo || m_info.tempo != 0) {
        return false;
    }
    if (m_info.hasDefault) {
        SetValue(m_info.defaultValue, true);
    } else {
        // The middle rounds up for an even count of values: 0 to 127 gives 64, 1 to 16 gives 9.
        SetValue(m_info.min + (m_info.max - m_info.min + 1) / 2, true);
    }
    return true;
}

bool CEditBinding::OnKey(EditKey key, bool partnerHeld)
{
    if (m_info.combo) {
        key = MirrorComboKey(key);
    }
    if (partnerHeld) {
        // The key counts as consumed even for combos and tempo edits, where the reset does
        // nothing.
        ResetToDefault();
        return true;
    }
    const std::optional<int> target = KeyTarget(key, Value(), m_info.min, m_info.max);
    if (!target) {
        return false;
    }
    SetValue(*target, true);
    return true;
}

void CEditBinding::OnWheel(bool up)
{
    // Combo lists run downwards, so wheel up means the entry before, with a lower index.
    const bool increase = m_info.combo ? !up : up;
    SetValue(Value() + (increase ? 1 : -1), true);
}

void CEditBinding::OnComboArrow(bool lower)
{
    if (lower) {
        // From -1, no value yet, this steps to entry 0; the upper arrow has nothing to step back
        // from.
        SetValue(Value() + 1, true);
    } else if (Value() != -1) {
        SetValue(Value() - 1, true);
    }
}

std::optional<ValueMenu> CEditBinding::BuildMenu() const
{
    if (!m_info.combo || Values().Empty()) {
        return std::nullopt;
    }
    ValueMenu menu = BuildValueMenu(Values(), m_info.min, m_info.max, Value());
    if (m_info.format.items == kCategoriesList) {
        for (ValueMenuEntry &entry : menu.entries) {
            entry.text = CategoryMenuText(entry.text);
        }
    }
    // Inserted after the category loop, so that its text is not rewritten as a category.
    if (m_unknownRaw) {
        ValueMenuEntry unknown;
        unknown.text = EscapeMenuText(DisplayText());
        unknown.id = kUnknownValueMenuId;
        unknown.checked = true;
        menu.entries.insert(menu.entries.begin(), std::move(unknown));
    }
    return menu;
}

void CEditBinding::ChooseMenuItem(int id)
{
    if (id > 0) {
        // Menu ids are the entry index plus 1, so id 3 picks entry 2.
        SetValue(id - 1, true);
    }
}

EditContextAction CEditBinding::ContextAction() const
{
    if (!m_info.section.empty()) {
        return EditContextAction::OpenPage;
    }
    if (m_info.note != 0 || m_info.velocity != 0) {
        return EditContextAction::StartLearning;
    }
    // Reached only without a section, note or velocity, which take precedence; a list of exactly
    // 128 entries opens no dialog.
    if (m_info.combo && Values().Size() > 128) {
        return EditContextAction::OpenPatchDialog;
    }
    return EditContextAction::None;
}

std::optional<PageOpening> CEditBinding::PageToOpen(int openerAddressOffset,
                                                    const std::string &subsection) const
{
    // An unknown value is held as -1, for which no page would be computed. Passing 0 yields the
    // base address, and the selector text made from that 0 is then replaced.
    std::optional<PageOpening> page = ComputePageOpening(
        EffectiveAddress(), m_unknownRaw ? 0 : Value(), Values(), openerAddressOffset, subsection);
    if (page && m_unknownRaw) {
        page->selectorText = kUnknownPageValue;
    }
    return page;
}

bool CEditBinding::StartLearning()
{
    if (m_info.note == 0 && m_info.velocity == 0) {
        return false;
    }
    m_learning = true;
    return true;
}

bool CEditBinding::StopLearning()
{
    const bool was = m_learning;
    m_learning = false;
    return was;
}

bool CEditBinding::OnNoteOn(int noteNumber, int velocity)
{
    if (!m_learning) {
        return false;
    }
    if (m_info.note != 0) {
        // SetValue ends learning, so one note is taken per StartLearning. With both note and
        // velocity set, the note number wins.
        SetValue(noteNumber, true);
    } else if (m_info.velocity != 0) {
        SetValue(velocity, true);
    } else {
        return false;
    }
    return true;
}

bool CEditBinding::OnControlChange(int controller, int value)
{
    if (m_info.cc <= 0 || m_info.cc != controller) {
        return false;
    }
    SetValue(value, true);
    return true;
}

bool CEditBinding::OnTempoTap(std::int64_t nowMs)
{
    if (m_info.tempo == 0) {
        return false;
    }
    const int bpm = m_taps.Tap(nowMs);
    if (bpm < 0) {
        return false;
    }
    SetValueDeferred(bpm);
    return true;
}

void CEditBinding::MarkModified()
{
    // Uses m_sink unchecked, so callers must have tested it, as SetValue does. Without a panel the
    // change counts as a modification.
    if (m_panel == nullptr || m_panel->CountsForModified()) {
        m_sink->OnModified();
    }
}
