#pragma once

#include "device/IBulkChangeObserver.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

class CMidiBuffer;
class CMotifES;
class MidiBufferVector;

/// The data bytes of the performance edit buffer, by block address (30 00 00, 31 01 00, ...).
using PerformanceBlocks = std::map<std::uint32_t, std::vector<std::uint8_t>>;

/// What a single edit is called in the Edit menu ("Volume (Part 2)") and what makes two edits one
/// step: consecutive edits with the same key (one control: a drag, a run of key steps, the
/// characters of a name) merge.
struct EditStepName
{
    std::string text;
    std::string key;
};

/// The undo and redo history of the performance edit buffer.
///
/// It keeps its own copy of the edit buffer, filled by every whole dump of the edit buffer the
/// instrument sends and kept up to date by every parameter change and block sent to it (OnSent)
/// or received from it (OnReceive). A parameter change sent outside a bulk change is a single
/// edit: its step holds the old and new bytes of the parameter. A bulk change (IBulkChangeObserver)
/// is one step holding the blocks as they were before it. Undo sends what brings the edit buffer
/// back (the old bytes of the parameters, or every block that differs, framed as a bulk dump to
/// the edit buffer) and feeds the same messages to the controls, so they follow; redo sends the
/// state that undo replaced. Steps are only recorded once a whole dump of the edit buffer has
/// been seen; the history keeps at most depth steps (the oldest go).
///
/// UI thread only. The device must outlive the history; nothing is owned.
class CEditHistory final : public IBulkChangeObserver
{
  public:
    static constexpr std::size_t kDefaultDepth = 100;

    explicit CEditHistory(CMotifES &device, std::size_t depth = kDefaultDepth);
    CEditHistory(const CEditHistory &) = delete;
    CEditHistory &operator=(const CEditHistory &) = delete;

    /// Names single edits by their parameter address; without it they are called by address
    /// ("Change 31 01 0D").
    void SetNamer(std::function<EditStepName(std::uint32_t address)> namer)
    {
        m_namer = std::move(namer);
    }
    /// Called whenever the steps or their names change, and when the whole performance has become
    /// known (the menu follows).
    void SetChangedListener(std::function<void()> listener) { m_changed = std::move(listener); }

    /// A message the device has queued for the instrument.
    void OnSent(std::span<const std::uint8_t> message);
    /// A message the instrument sent (or that was fed to the controls).
    void OnReceive(const CMidiBuffer &buffer);

    /// Another performance: forgets every step and the copy of the edit buffer until the next
    /// whole dump.
    void Clear();

    bool CanUndo() const { return !m_suspended && !m_undo.empty(); }
    bool CanRedo() const { return !m_suspended && !m_redo.empty(); }
    /// The name of the step Undo / Redo would take ("Paste Part 2"), "" for none.
    std::string UndoName() const { return m_undo.empty() ? "" : m_undo.back().name; }
    std::string RedoName() const { return m_redo.empty() ? "" : m_redo.back().name; }
    std::size_t UndoCount() const { return m_undo.size(); }
    std::size_t Depth() const { return m_depth; }
    /// While suspended (another version is being listened to) nothing is recorded, undone or
    /// redone; the copy of the edit buffer still follows every message.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return m_suspended; }
    /// Takes back the latest step (false when there is none).
    bool Undo();
    /// Does the latest undone step again (false when there is none).
    bool Redo();

    /// True once a whole dump of the edit buffer has been seen since the last Clear.
    bool HasWholePerformance() const;
    /// The copy of the edit buffer.
    const PerformanceBlocks &Blocks() const { return m_blocks; }
    /// Sends the blocks of target that differ from the copy of the edit buffer, framed by the
    /// bulk header and footer of the edit buffer, and feeds them to the controls. Not recorded as
    /// a step. Returns the number of blocks sent.
    int SendBlocks(const PerformanceBlocks &target);
    /// The blocks as bulk block messages of the device, in address order.
    MidiBufferVector Messages(const PerformanceBlocks &blocks) const;

    void BeginBulkChange(const std::string &name) override;
    void EndBulkChange() override;

  private:
    struct Step
    {
        std::string name;
        std::string key;
        bool bulk = false;
        /// Parameter address -> bytes (single edits) or block address -> data (bulk changes).
        PerformanceBlocks before;
        PerformanceBlocks after;
    };

    void RecordEdit(std::uint32_t address, std::span<const std::uint8_t> data);
    /// Replaces a block of the copy; tells the listener when the copy has become whole.
    void TakeBlock(std::uint32_t address, std::span<const std::uint8_t> data);
    /// Writes data at a parameter address into the copy; false when it lies outside every block.
    bool Apply(std::uint32_t address, std::span<const std::uint8_t> data);
    /// The bytes of the copy at a parameter address; empty when they lie outside every block.
    std::vector<std::uint8_t> Read(std::uint32_t address, std::size_t size) const;
    /// Brings the edit buffer to what step holds on one side and returns the other side as it
    /// was.
    PerformanceBlocks Restore(const Step &step, const PerformanceBlocks &state);
    void Push(Step step);
    void Changed();

    CMotifES &m_device; // not owned
    std::size_t m_depth;
    PerformanceBlocks m_blocks;
    std::deque<Step> m_undo;
    std::vector<Step> m_redo;
    std::function<EditStepName(std::uint32_t)> m_namer;
    std::function<void()> m_changed;
    int m_bulkDepth = 0;
    bool m_restoring = false;
    bool m_suspended = false;
    /// Whether the last step may still take edits of its key.
    bool m_mergeOpen = false;
    /// The memory location the current dump (received / sent) is addressed to, -1 outside one.
    int m_receiveLocation = -1;
    int m_sendLocation = -1;
};
