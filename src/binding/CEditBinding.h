#pragma once

#include "binding/BindingRules.h"
#include "binding/CParameterValue.h"
#include "binding/CTapTempo.h"
#include "binding/ItemInfo.h"
#include "binding/ValueMenu.h"
#include "binding/ValueStepping.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CIniFile;
class CMidiBuffer;
class IBindingPanel;
class IParameterSink;
class ITimerService;

/// What a right click on an edit does.
enum class EditContextAction
{
    None,
    OpenPage,        ///< open the page named by the item description's section
    StartLearning,   ///< note or velocity learning ("[key]")
    OpenPatchDialog, ///< a combo with more than 128 entries: the patch selection dialog
};

/// The logic of an edit or combo control, without pixels: its item description, current value, the
/// value the instrument last reported, receiving, sending and requesting its parameter, the
/// value arithmetic of keys, wheel and arrows, learning, tap tempo and the value menu. The widget
/// paints Text() and the bar, turns gestures into these calls and redraws when a call reports a
/// change or the deferred send has gone out. Not copyable; UI thread only.
class CEditBinding
{
  public:
    /// sink (the device), panel and timers may be null; none is owned and all must outlive this.
    /// Without timers a deferred value waits until SendPending.
    CEditBinding(EditInfo info, IParameterSink *sink, IBindingPanel *panel,
                 ITimerService *timers = nullptr);
    CEditBinding(const CEditBinding &) = delete;
    CEditBinding &operator=(const CEditBinding &) = delete;

    /// Loads the value list of the item description's format (store may be null) and adjusts the
    /// maximum to it. Done once when the control is created.
    void LoadValueList(const CIniFile *store);

    const EditInfo &Info() const { return m_info; }
    const MidiValueVector &Values() const { return m_info.format.valueList; }
    int Min() const { return m_info.min; }
    int Max() const { return m_info.max; }
    bool IsCombo() const { return m_info.combo; }
    int EffectiveAddress() const { return m_info.parameter.EffectiveAddress(); }

    /// Current value, -1 until received or set, and while the received value is unknown.
    int Value() const { return m_parameter.Value(); }
    /// The raw value last received when no entry of the control's list within min..max holds
    /// it; nullopt once a known value is received or any value is set.
    std::optional<long long> UnknownRaw() const { return m_unknownRaw; }
    /// What the instrument last reported for the whole parameter (0 until then).
    long long FullValue() const { return m_parameter.FullValue(); }
    /// The last value given to SetValue.
    int PendingValue() const { return m_parameter.PendingValue(); }
    /// The value other controls are enabled by: the current value.
    int EnablingValue() const { return Value(); }

    /// The display text of the current value; for an unknown value UnknownValueText (the raw
    /// value as "Unknown (hh ll)", or its number for one-byte parameters).
    std::string DisplayText() const;
    /// What the control shows: "[key]" while learning, else DisplayText().
    std::string Text() const;
    /// The tooltip: the item description's "tip"; without one, for the category list, the full
    /// name of the current category ("Synth Pad"); else "".
    std::string ToolTip() const;
    /// The window text: the title, a blank and Text().
    std::string AccessibleText() const { return m_info.title + " " + Text(); }

    /// Takes the value from a received message when it carries the parameter: a combo whose
    /// list carries numbers maps the pair to an entry index; the result becomes the full value,
    /// masked when a mask is set, then is shown (clamped) without sending. A value of a combo
    /// that no entry within min..max holds (a pair no entry carries, or a position beyond the
    /// list) is kept as UnknownRaw and shown as what it is, never as another entry; nothing is
    /// sent. While a deferred value waits to be sent only the full value is taken. Returns true
    /// when the message carried the parameter.
    bool Receive(const CMidiBuffer &message);

    /// Shows a value and, with send, sends it: ends learning; clamps; stops when unchanged and not
    /// sending; stores it and updates the enabling on the panel; then, with send and a sink,
    /// marks the performance modified, sends ValueToSend and a request, refreshes the request
    /// group and request id, and reports the sent address. Returns true when the shown value
    /// changed or a send happened (the widget redraws).
    bool SetValue(int value, bool send);

    /// Shows a value at once and leaves it to be sent 10 ms after the last of a burst of such
    /// calls, so a burst sends only its last value.
    bool SetValueDeferred(int value);
    /// Whether a deferred value waits to be sent.
    bool HasPendingSend() const { return m_parameter.HasPendingSend(); }
    /// Sends the pending value now (SetValue (pending, true)) when one waits, as the timer does.
    void SendPending() { m_parameter.SendPending(); }
    /// Called after the deferred send has gone out (the widget redraws).
    void SetSentListener(std::function<void(bool sent)> listener)
    {
        m_sentListener = std::move(listener);
    }

    /// The value a change sends for value: high * 128 + low of a combo entry that carries
    /// numbers, else the value; with a mask, the other bits keep the full value's.
    long long ValueToSend(int value) const;

    /// Asks for the parameter unless no request is set or there is no address.
    void Request();

    /// Double-click, Ctrl-click or both buttons: for edits that are neither combos nor tempo
    /// edits, sends the default (or the middle of the range). Returns false when it does nothing.
    bool ResetToDefault();

    /// A key: combos mirror the keys first; with its partner key held too, resets to the
    /// default; otherwise steps and sends. Returns whether the key was consumed.
    bool OnKey(EditKey key, bool partnerHeld);
    /// One wheel notch: up adds 1 (a combo goes to the previous entry), sent at once.
    void OnWheel(bool up);
    /// A click on a combo's arrows: the lower one steps to the next entry, the upper one to the
    /// previous (not while there is no value). Sent at once.
    void OnComboArrow(bool lower);
    /// Whether the combo's upper (previous) arrow can act: a value above min.
    bool CanStepUp() const { return Value() != -1 && Value() != m_info.min; }
    /// Whether the combo's lower (next) arrow can act: a value below max.
    bool CanStepDown() const { return Value() != m_info.max; }

    /// The value list menu of a combo (nullopt when it is not a combo or has no list). An
    /// unknown value is offered as the checked first item (kUnknownValueMenuId). Categories read
    /// with their full names ("Pd — Synth Pad").
    std::optional<ValueMenu> BuildMenu() const;
    /// A menu choice with id: SetValue (id - 1, true); the unknown item and ids below 1 change
    /// nothing.
    void ChooseMenuItem(int id);

    /// What the context menu does for this edit.
    EditContextAction ContextAction() const;
    /// The page a context menu or a linked button opens with this edit as selector, with
    /// openerAddressOffset added to the base; nullopt while there is no value. For an unknown
    /// value the page is the one whose value is kUnknownPageValue (every parameter by number).
    std::optional<PageOpening> PageToOpen(int openerAddressOffset) const
    {
        return PageToOpen(openerAddressOffset, m_info.subsection);
    }
    /// The same with the subsection (selector text form) of the opener.
    std::optional<PageOpening> PageToOpen(int openerAddressOffset,
                                          const std::string &subsection) const;

    /// Enters learning when note or velocity is set. Returns whether it did.
    bool StartLearning();
    /// Leaves learning (Escape, focus lost). Returns whether it was learning.
    bool StopLearning();
    bool IsLearning() const { return m_learning; }
    /// A note-on while learning: takes the note number (note set) or the velocity and sends it.
    /// Returns whether it was taken.
    bool OnNoteOn(int noteNumber, int velocity);
    /// A control change: with cc equal to controller (and above 0), takes the value and sends
    /// it. Returns whether it was taken.
    bool OnControlChange(int controller, int value);

    /// Space on a tempo edit at nowMs (a millisecond counter): counts a tap and, once the tempo
    /// is at least 30, sets it deferred. Returns whether a tempo was set.
    bool OnTempoTap(std::int64_t nowMs);
    /// Ends the tap series (another key, a click, focus gained).
    void ClearTaps() { m_taps.Clear(); }

  private:
    void MarkModified();

    EditInfo m_info;
    IParameterSink *m_sink = nullptr; // not owned
    IBindingPanel *m_panel = nullptr; // not owned
    std::function<void(bool)> m_sentListener;
    CParameterValue m_parameter;
    bool m_learning = false;
    CTapTempo m_taps;
    std::optional<long long> m_unknownRaw;
};
