#pragma once

#include "binding/CDeferredSend.h"
#include "binding/CParameterValue.h"
#include "binding/ItemInfo.h"
#include "device/Patch.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class BankVector;
class CMidiBuffer;
class IBankNames;
class IBindingPanel;
class IParameterSink;
class IPatchSink;
class ITimerService;

/// The three one-byte parameters of a patch selector in address order (its address + 0, + 1,
/// + 2): bank high, bank low, program; with reverse program, bank low, bank high. Each has
/// kNoAddress when the selector has no address.
std::array<ParameterRef, 3> PatchParameters(const PatchInfo &info);

/// The patch that the numbers of the three parameters (address order, -1 = not known) describe.
Patch PatchFromNumbers(const PatchInfo &info, const std::array<int, 3> &numbers);

/// The text a patch selector shows: without a bank list (or with an empty one) the program number
/// or name in style 2 ("001 (A01)"); with exactly one bank the program's name in it (or its
/// number in style 2); otherwise "BANK:name" with bank names from bankNames (may be null: bank
/// numbers) and numbers in style 1 ("PRE1:Ap:Full Grand", "063/000:A01"). Names are left out
/// with no_names.
std::string PatchSelectorText(const Patch &patch, const PatchInfo &info,
                              const IBankNames *bankNames, const BankVector *banks);

/// Ways of stepping a patch selector through its bank list.
enum class PatchStep
{
    PreviousPatch, ///< wheel up, Left, Up, numeric -
    NextPatch,     ///< wheel down, Right, Down, numeric +
    PreviousBank,  ///< Page Up
    NextBank,      ///< Page Down
    First,         ///< Home: program 0
    Last,          ///< End: program 127, clamped to the bank's programs
};

/// The logic of a patch selector without pixels: bank high, bank low and program on three
/// consecutive one-byte parameters (or none when the selector has no address), stepping over the
/// selector's bank list, the texts it shows, and the send that goes out 200 ms after the last
/// change. Not copyable; UI thread only.
class CPatchBinding
{
  public:
    static constexpr int kSendDelayMs = 200;

    /// sink, patchSink, bankNames, panel and timers may be null; none is owned and all must
    /// outlive this. Without timers a delayed send waits until SendPending.
    CPatchBinding(PatchInfo info, IParameterSink *sink, IPatchSink *patchSink,
                  const IBankNames *bankNames, IBindingPanel *panel,
                  ITimerService *timers = nullptr);
    CPatchBinding(const CPatchBinding &) = delete;
    CPatchBinding &operator=(const CPatchBinding &) = delete;

    const PatchInfo &Info() const { return m_info; }
    /// The bank list the selector steps through and names its patches from (not owned, may be
    /// null: none); it must outlive this or be replaced.
    void SetBanks(const BankVector *banks) { m_banks = banks; }
    const BankVector *Banks() const { return m_banks; }
    const IBankNames *BankNames() const { return m_bankNames; }

    /// Program and bank; each number is -1 until received or set.
    const Patch &GetPatch() const { return m_patch; }
    void SetPatch(const Patch &patch) { m_patch = patch; }
    /// Whether the selector has parameters (an effective address).
    bool HasAddress() const;
    /// The selector's effective address, -1 for none.
    int EffectiveAddress() const;

    /// The text the control shows (PatchSelectorText of the current patch).
    std::string Text() const;
    std::string AccessibleText() const { return Text(); }
    /// The tooltip after a send or a menu choice: "BANK:NNN (Lnn)" with bank numbers, or ""
    /// for an invalid patch.
    std::string TooltipText() const;

    /// Steps the patch over the bank list (an empty list when there is none).
    void Step(PatchStep step);

    /// Takes the low 8 bits of each of the three parameters the message carries. Returns whether
    /// it carried any.
    bool Receive(const CMidiBuffer &message);

    /// While false (the patch dialog is open) a send does not refresh the request group.
    void SetRefreshAllowed(bool allowed) { m_refreshAllowed = allowed; }
    bool RefreshAllowed() const { return m_refreshAllowed; }

    /// Sends the current patch: marks modified; without an address selects the program on the
    /// instrument (bank select and program change on channel 1) instead of sending parameters;
    /// otherwise sends bank high and bank low (unless no_banks) and the program (shown), then
    /// requests the three parameters; refreshes the request group when allowed, and tells the
    /// main window. A patch whose numbers are not known yet (-1) sends nothing and returns false;
    /// so does a program selection the patch sink refuses, which shows the patch from before the
    /// changes again.
    bool Send();

    /// Takes patch and (re)starts the 200 ms send.
    void ChangePatch(const Patch &patch);
    /// Steps the patch and (re)starts the 200 ms send.
    void StepDeferred(PatchStep step);
    /// Whether the delayed send waits.
    bool HasPendingSend() const { return m_send.IsPending(); }
    /// Sends now when a delayed send waits, as the timer does.
    void SendPending() { m_send.Flush(); }
    /// Called after the delayed send with Send's result (the widget redraws).
    void SetSentListener(std::function<void(bool sent)> listener)
    {
        m_sentListener = std::move(listener);
    }

    /// Asks for the program only (no_banks) or for the three parameters in address order; nothing
    /// with no_request or without an address.
    void Request();

  private:
    /// Program 0..127, and a valid bank unless the selector has no banks.
    bool CanSend() const;
    /// Keeps the patch shown before the first of a burst of changes.
    void NoteBeforeChange();

    PatchInfo m_info;
    std::array<std::unique_ptr<CParameterValue>, 3> m_parameters; // address order
    IParameterSink *m_sink = nullptr;                             // not owned
    IPatchSink *m_patchSink = nullptr;                            // not owned
    const IBankNames *m_bankNames = nullptr;                      // not owned
    IBindingPanel *m_panel = nullptr;                             // not owned
    const BankVector *m_banks = nullptr;                          // not owned
    Patch m_patch;
    Patch m_beforeChange; // the patch before the changes the delayed send waits with
    bool m_refreshAllowed = true;
    std::function<void(bool)> m_sentListener;
    CDeferredSend m_send;
};
