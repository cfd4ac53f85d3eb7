/*
 * Holds a patch selector's current program and bank and moves them between user changes, received
 * messages and the instrument. ChangePatch and StepDeferred alter the patch at once and restart
 * one shared delay, after which Send runs and the listener hears its result. Send takes one of two
 * routes: parameter changes when the selector has an address, otherwise a program selection
 * through the patch sink. The patch from before a burst is kept so that a refused selection can be
 * undone. Receive updates the patch without sending anything.
 */
#include "binding/CPatchBinding.h"

#include "binding/IPatchSink.h"
#include "device/BankVector.h"
#include "device/IParameterSink.h"
#include "device/ParameterLocate.h"

#include <algorithm>

namespace {

// Address order of the three numbers: bank high, bank low, program; reversed program first.
constexpr int kHighIndex = 0;
constexpr int kLowIndex = 1;
constexpr int kProgramIndex = 2;

// Maps a number's role to its position in address order. Bank low stays in the middle, so
// reversing only swaps the outer two: program moves to 0 and bank high to 2. The swap is its own
// inverse.
int IndexOf(const PatchInfo &info, int number)
{
    if (info.reverse == 0 || number == kLowIndex) {
        return number;
    }
    return number == kHighIndex ? kProgramIndex : kHighIndex;
}

const BankVector &ListOrEmpty(const BankVector *banks)
{
    // Static so that the returned reference stays valid after the call.
    static const BankVector kNoBanks;
    return banks != nullptr ? *banks : kNoBanks;
}

} // namespace

std::array<ParameterRef, 3> PatchParameters(const PatchInfo &info)
{
    std::array<ParameterRef, 3> parameters;
    for (int i = 0; i < 3; ++i) {
        ParameterRef &parameter = parameters[static_cast<std::size_t>(i)];
        parameter = info.parameter;
        // The no-address marker must stay untouched: adding an offset to it would make a missing
        // parameter look addressable.
        if (parameter.address != kNoAddress) {
            parameter.address += i;
        }
        // The copied parameter describes the selector as a whole, so its format is overridden to
        // make each number a plain unsigned byte.
        parameter.size = 1;
        parameter.nibble = false;
        parameter.signedValue = false;
    }
    return parameters;
}

Patch PatchFromNumbers(const PatchInfo &info, const std::array<int, 3> &numbers)
{
    // With reverse set, numbers {5, 0, 63} give program 5, bank high 63 and bank low 0; without it
    // they give bank high 5, bank low 0 and program 63.
    auto number = [&](int which) {
        return numbers[static_cast<std::size_t>(IndexOf(info, which))];
    };
    return Patch(number(kProgramIndex), Bank(number(kHighIndex), number(kLowIndex)));
}

std::string PatchSelectorText(const Patch &patch, const PatchInfo &info,
                              const IBankNames *bankNames, const BankVector *banks)
{
    const bool names = info.noNames == 0;
    const int both = static_cast<int>(PatchNumberStyle::Both);
    if (banks == nullptr || banks->Empty()) {
        return patch.GetPatchText(nullptr, names, both);
    }
    // A single bank needs no bank prefix, as the program alone identifies the patch.
    if (banks->Size() == 1) {
        return patch.GetPatchText(banks, names, both);
    }
    return patch.GetFullText(bankNames, banks, true, names,
                             static_cast<int>(PatchNumberStyle::Letter));
}

CPatchBinding::CPatchBinding(PatchInfo info, IParameterSink *sink, IPatchSink *patchSink,
                             const IBankNames *bankNames, IBindingPanel *panel,
                             ITimerService *timers)
    : m_info(std::move(info)), m_sink(sink), m_patchSink(patchSink), m_bankNames(bankNames),
      m_panel(panel), m_send(timers, kSendDelayMs, [this] {
          // The result is passed on even when it is false, because a refused send may have put the
          // earlier patch back and the display must follow.
          const bool sent = Send();
          if (m_sentListener) {
              m_sentListener(sent);
          }
      })
{
    const std::array<ParameterRef, 3> parameters = PatchParameters(m_info);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // Mask 0 takes each number whole. The callback is null because the three numbers are
        // delayed together by m_send, not one by one.
        m_parameters[i] =
            std::make_unique<CParameterValue>(parameters[i], 0, sink, timers, nullptr);
    }
}

void CPatchBinding::ChangePatch(const Patch &patch)
{
    // Must run before the patch is altered and before the timer starts, otherwise the new patch
    // would be remembered as the old one or nothing would be noted.
    NoteBeforeChange();
    SetPatch(patch);
    m_send.Start();
}

void CPatchBinding::StepDeferred(PatchStep step)
{
    NoteBeforeChange();
    Step(step);
    m_send.Start();
}

void CPatchBinding::NoteBeforeChange()
{
    // A waiting send means a burst is under way, so stepping from program 3 to 4 and then 5 within
    // the delay still remembers 3.
    if (!m_send.IsPending()) {
        m_beforeChange = m_patch;
    }
}

bool CPatchBinding::HasAddress() const
{
    return EffectiveAddress() != kNoAddress;
}

int CPatchBinding::EffectiveAddress() const
{
    return m_info.parameter.EffectiveAddress();
}

std::string CPatchBinding::Text() const
{
    return PatchSelectorText(m_patch, m_info, m_bankNames, m_banks);
}

std::string CPatchBinding::TooltipText() const
{
    return m_patch.GetFullText(m_bankNames, nullptr, false, false,
                               static_cast<int>(PatchNumberStyle::Both));
}

void CPatchBinding::Step(PatchStep step)
{
    const BankVector &banks = ListOrEmpty(m_banks);
    switch (step) {
    case PatchStep::PreviousPatch:
        m_patch.PreviousPatch(banks);
        break;
    case PatchStep::NextPatch:
        m_patch.NextPatch(banks);
        break;
    case PatchStep::PreviousBank:
        m_patch.PreviousBank(banks);
        break;
    case PatchStep::NextBank:
        m_patch.NextBank(banks);
        break;
    case PatchStep::First:
        // First and Last move within the current bank; only the program number changes.
        m_patch.program = 0;
        break;
    case PatchStep::Last:
        // A bank of 64 programs ends at 63; the cap of 127 is the highest program CanSend accepts.
        m_patch.program = std::min(127, m_patch.ProgramCount(banks) - 1);
        break;
    }
}

bool CPatchBinding::Receive(const CMidiBuffer &message)
{
    // Starts as "not carried". Received numbers are cut to 0..255 below, so they can't be mistaken
    // for -1.
    std::array<int, 3> numbers = {-1, -1, -1};
    bool carried = false;
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (!m_parameters[i]->HasAddress()) {
            continue;
        }
        if (const std::optional<long long> value = m_parameters[i]->Read(message)) {
            numbers[i] = static_cast<int>(*value & 0xFF);
            carried = true;
        }
    }
    if (!carried) {
        return false;
    }
    // The numbers are gathered by address first and given their roles here, which keeps the
    // reversed order out of the loop above.
    const Patch received = PatchFromNumbers(m_info, numbers);
    // Each number is taken over separately, so a message carrying only the program leaves the
    // known bank as it is.
    if (received.program != -1) {
        m_patch.program = received.program;
    }
    if (received.bank.high != -1) {
        m_patch.bank.high = received.bank.high;
    }
    if (received.bank.low != -1) {
        m_patch.bank.low = received.bank.low;
    }
    return true;
}

bool CPatchBinding::CanSend() const
{
    const bool programKnown = m_patch.program >= 0 && m_patch.program <= 127;
    // Without banks the bank numbers may stay unknown, since only the program is sent.
    return programKnown && (m_info.noBanks != 0 || m_patch.bank.IsValid());
}

bool CPatchBinding::Send()
{
    if (!CanSend()) {
        return false;
    }
    // Asked before anything is marked modified or sent, so a refusal leaves no trace except the
    // restored patch. Selectors with an address or without banks skip the question.
    if (!HasAddress() && m_info.noBanks == 0 && m_patchSink != nullptr &&
        !m_patchSink->MaySelectProgram()) {
        // The selection was refused: show again the patch from before the change.
        m_patch = m_beforeChange;
        return false;
    }
    // A null panel counts as modifying; a panel can opt its controls out.
    if (m_sink != nullptr && (m_panel == nullptr || m_panel->CountsForModified())) {
        m_sink->OnModified();
    }
    // The parameters are stored in address order, so the roles are looked up through IndexOf; bank
    // low has the same place in both orders.
    CParameterValue &high = *m_parameters[static_cast<std::size_t>(IndexOf(m_info, kHighIndex))];
    CParameterValue &low = *m_parameters[static_cast<std::size_t>(kLowIndex)];
    CParameterValue &program =
        *m_parameters[static_cast<std::size_t>(IndexOf(m_info, kProgramIndex))];
    if (!HasAddress()) {
        if (m_info.noBanks == 0 && m_patchSink != nullptr) {
            m_patchSink->SelectProgram(m_patch.program, m_patch.bank, 0);
        }
    } else if (m_sink != nullptr) {
        // The bank goes out ahead of the program, so the program arrives with its bank already
        // set. Only the program change is shown in the status bar.
        if (m_info.noBanks == 0) {
            high.SendChange(m_patch.bank.high, false);
            low.SendChange(m_patch.bank.low, false);
        }
        program.SendChange(m_patch.program, true);
        // Requests follow the changes, so they ask for the state after them; all three numbers are
        // requested here, even with noBanks.
        for (const auto &parameter : m_parameters) {
            parameter->Request();
        }
    }
    // A request group of 0 or less means there is nothing to refresh.
    if (m_info.request > 0 && m_refreshAllowed && m_panel != nullptr) {
        m_panel->RequestAll(m_info.request, 0);
    }
    if (m_patchSink != nullptr) {
        // Reached on both routes; a selector without an address passes the no-address value.
        m_patchSink->OnPatchSelected(EffectiveAddress());
    }
    return true;
}

void CPatchBinding::Request()
{
    if (m_info.noRequest != 0 || !HasAddress()) {
        return;
    }
    if (m_info.noBanks != 0) {
        // Goes through IndexOf because the program sits at the first address when reversed and at
        // the third otherwise.
        m_parameters[static_cast<std::size_t>(IndexOf(m_info, kProgramIndex))]->Request();
        return;
    }
    for (const auto &parameter : m_parameters) {
        parameter->Request();
    }
}
