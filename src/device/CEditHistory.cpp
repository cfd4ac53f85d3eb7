/*
 * Keeps a copy of one performance's data blocks beside a list of steps and goes back to earlier
 * states by sending old bytes again. OnSent and OnReceive sort each message by kind: parameter
 * changes patch the copy in place, and bulk blocks replace whole blocks while the dump around them
 * is addressed to the edit buffer. For a change being sent, the step is recorded before the copy
 * is patched, because the old bytes are read from the copy. Undo and Redo both run through
 * Restore, which blocks recording while it sends and returns the state it replaced for the
 * opposite list.
 */
#include "device/CEditHistory.h"

#include "device/CMotifES.h"
#include "device/CMotifES_Buffer.h"
#include "device/PerformanceCapture.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <algorithm>

namespace {

constexpr int kEditBuffer = CMotifES::kPerformanceEditBuffer;
// The high byte marks header or footer and the low 16 bits name the location, the same layout
// TrackLocation takes apart.
constexpr int kHeaderAddress = (CMotifES::kBulkHeaderHigh << 16) | kEditBuffer;
constexpr int kFooterAddress = (CMotifES::kBulkFooterHigh << 16) | kEditBuffer;

/// True for the address of a data block of a whole performance (not its header or footer).
bool IsPerformanceBlock(std::uint32_t address)
{
    // The first and last entries are the header and footer, so the search leaves them out; end() -
    // 1 therefore means "not found".
    const auto &blocks = WholePerformanceBlocks();
    return std::find(blocks.begin() + 1, blocks.end() - 1, address) != blocks.end() - 1;
}

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> data)
{
    return {data.begin(), data.end()};
}

/// "31 01 0D"
std::string AddressText(std::uint32_t address)
{
    // Each address byte carries seven bits: 0x31010D gives 31, 01 and 0D.
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>((address >> 16) & 0x7F),
                                  static_cast<std::uint8_t>((address >> 8) & 0x7F),
                                  static_cast<std::uint8_t>(address & 0x7F)};
    return HexText(bytes);
}

/// Follows the bulk header and footer of a dump: the location a header names until its footer.
/// Returns true when the message was a header or footer.
bool TrackLocation(const CMidiBuffer &block, int &location)
{
    // A header sets location to its low 16 bits and a footer to -1, which no 16-bit location can
    // equal.
    const int high = block.Address() >> 16;
    if (high == CMotifES::kBulkHeaderHigh) {
        location = block.Address() & 0xFFFF;
        return true;
    }
    if (high == CMotifES::kBulkFooterHigh) {
        location = -1;
        return true;
    }
    return false;
}

} // namespace

// A depth of 0 is raised to 1, since Push would otherwise drop every step as soon as it was added.
CEditHistory::CEditHistory(CMotifES &device, std::size_t depth)
    : m_device(device), m_depth(std::max<std::size_t>(depth, 1))
{}

// ---- Following the edit buffer -----------------------------------------------------------------

void CEditHistory::OnSent(std::span<const std::uint8_t> message)
{
    const CMotifES_Buffer buffer(message);
    const auto address = static_cast<std::uint32_t>(buffer.Address());
    if (buffer.Kind() == MidiBufferKind::ParameterChange) {
        // Recording has to come before Apply, which overwrites the old bytes. Changes sent during
        // a restore, a suspension or a bulk change still reach the copy but make no step of their
        // own.
        if (!m_restoring && !m_suspended && m_bulkDepth == 0 && HasWholePerformance()) {
            RecordEdit(address, buffer.Data());
        }
        Apply(address, buffer.Data());
    } else if (buffer.Kind() == MidiBufferKind::BulkBlock &&
               !TrackLocation(buffer, m_sendLocation) && m_sendLocation == kEditBuffer &&
               IsPerformanceBlock(address)) {
        // TrackLocation stands first in the condition because it also updates the location; a
        // header or footer stops there and is never stored as a block.
        TakeBlock(address, buffer.Data());
    }
}

// Received dumps have their own location, so a dump arriving while another is being sent does not
// disturb either one. Received changes update the copy but are never recorded as steps.
void CEditHistory::OnReceive(const CMidiBuffer &buffer)
{
    const auto address = static_cast<std::uint32_t>(buffer.Address());
    if (buffer.Kind() == MidiBufferKind::ParameterChange) {
        Apply(address, buffer.Data());
    } else if (buffer.Kind() == MidiBufferKind::BulkBlock &&
               !TrackLocation(buffer, m_receiveLocation) && m_receiveLocation == kEditBuffer &&
               IsPerformanceBlock(address) && IsIntactBlock(buffer)) {
        TakeBlock(address, buffer.Data());
    }
}

void CEditHistory::TakeBlock(std::uint32_t address, std::span<const std::uint8_t> data)
{
    const bool wasWhole = HasWholePerformance();
    m_blocks[address] = Bytes(data);
    // The listener is told only on the change from incomplete to complete; later dumps replace
    // blocks silently.
    if (!wasWhole && HasWholePerformance()) {
        Changed(); // steps can be recorded from now on
    }
}

bool CEditHistory::HasWholePerformance() const
{
    const auto &blocks = WholePerformanceBlocks();
    return std::all_of(blocks.begin() + 1, blocks.end() - 1,
                       [this](std::uint32_t address) { return m_blocks.count(address) > 0; });
}

bool CEditHistory::Apply(std::uint32_t address, std::span<const std::uint8_t> data)
{
    // upper_bound gives the first block starting after the address, so the one before it is the
    // candidate. With blocks at 0x300000 and 0x310100, address 0x31010D lands in the second at
    // offset 13, and two bytes there need a block of at least 15.
    auto block = m_blocks.upper_bound(address);
    if (block == m_blocks.begin()) {
        return false;
    }
    --block;
    const std::uint32_t offset = address - block->first;
    if (offset + data.size() > block->second.size()) {
        // Data running past the end of the block is refused whole, never written in part.
        return false;
    }
    std::copy(data.begin(), data.end(), block->second.begin() + offset);
    return true;
}

std::vector<std::uint8_t> CEditHistory::Read(std::uint32_t address, std::size_t size) const
{
    auto block = m_blocks.upper_bound(address);
    if (block == m_blocks.begin()) {
        return {};
    }
    --block;
    const std::uint32_t offset = address - block->first;
    // An empty result always means "not in the copy", as a size of 0 is answered the same way;
    // RecordEdit relies on this.
    if (size == 0 || offset + size > block->second.size()) {
        return {};
    }
    const auto first = block->second.begin() + offset;
    return {first, first + static_cast<std::ptrdiff_t>(size)};
}

void CEditHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_blocks.clear();
    m_mergeOpen = false;
    // The rest of a dump whose header came before the Clear is ignored until the next header
    // arrives.
    m_receiveLocation = -1;
    Changed();
}

// ---- Recording ---------------------------------------------------------------------------------

void CEditHistory::RecordEdit(std::uint32_t address, std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> old = Read(address, data.size());
    if (old.empty()) {
        return;
    }
    // Only an open single edit can take more changes; a bulk step holds whole blocks and never
    // merges.
    Step *last = m_mergeOpen && !m_undo.empty() && !m_undo.back().bulk ? &m_undo.back() : nullptr;
    // The address of the last step needs no name to be matched; another one does.
    EditStepName name;
    if (last == nullptr || last->before.count(address) == 0) {
        name = m_namer ? m_namer(address)
                       : EditStepName{"Change " + AddressText(address), AddressText(address)};
    } else {
        name.key = last->key;
    }
    if (last != nullptr && last->key == name.key) {
        // emplace keeps the first old value while after is overwritten: a drag from 64 over 70 to
        // 80 ends as before 64, after 80. The listener is not called, as the step's name and the
        // number of steps stay the same.
        last->before.emplace(address, std::move(old));
        last->after[address] = Bytes(data);
        m_redo.clear();
        return;
    }
    // Returning before Push also leaves the redo steps alone when nothing really changed.
    if (old == Bytes(data)) {
        return; // a value sent again changes nothing
    }
    Step step;
    step.name = name.text;
    step.key = name.key;
    step.before.emplace(address, std::move(old));
    step.after.emplace(address, Bytes(data));
    Push(std::move(step));
    m_mergeOpen = true;
}

void CEditHistory::BeginBulkChange(const std::string &name)
{
    // The depth is counted before the other tests, so each Begin matches its End even when no step
    // is made. Only the outermost Begin records.
    if (m_bulkDepth++ > 0 || m_restoring || m_suspended || !HasWholePerformance()) {
        return;
    }
    Step step;
    step.name = name;
    step.bulk = true;
    // The whole copy is kept; after stays empty until Undo fills it.
    step.before = m_blocks;
    Push(std::move(step));
    m_mergeOpen = false;
}

void CEditHistory::EndBulkChange()
{
    m_bulkDepth = std::max(0, m_bulkDepth - 1);
}

void CEditHistory::Push(Step step)
{
    m_undo.push_back(std::move(step));
    while (m_undo.size() > m_depth) {
        m_undo.pop_front();
    }
    // A new step starts from the current state, so the undone ones no longer follow from it.
    m_redo.clear();
    Changed();
}

void CEditHistory::Changed()
{
    if (m_changed) {
        m_changed();
    }
}

// ---- Undo and redo -----------------------------------------------------------------------------

void CEditHistory::SetSuspended(bool suspended)
{
    m_suspended = suspended;
    // The next edit after suspending or resuming starts a new step, even on the same control.
    m_mergeOpen = false;
    Changed();
}

bool CEditHistory::Undo()
{
    if (!CanUndo()) {
        return false;
    }
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    // What Restore found in the copy becomes the redo state, so redo returns to exactly what the
    // undo replaced.
    step.after = Restore(step, step.before);
    m_redo.push_back(std::move(step));
    m_mergeOpen = false;
    // Taking an edit back is an edit of what was stored or saved.
    m_device.OnModified();
    Changed();
    return true;
}

bool CEditHistory::Redo()
{
    if (!CanRedo()) {
        return false;
    }
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    step.before = Restore(step, step.after);
    m_undo.push_back(std::move(step));
    m_mergeOpen = false;
    m_device.OnModified();
    Changed();
    return true;
}

PerformanceBlocks CEditHistory::Restore(const Step &step, const PerformanceBlocks &state)
{
    m_restoring = true;
    PerformanceBlocks replaced;
    if (step.bulk) {
        // Copied before SendBlocks, whose messages can change m_blocks.
        replaced = m_blocks;
        SendBlocks(state);
    } else {
        for (const auto &[address, data] : state) {
            // Read before sending, since the change overwrites these bytes once it reaches the
            // copy.
            replaced[address] = Read(address, data.size());
            const std::vector<std::uint8_t> change = m_device.BuildSysexBytes(
                CMotifES::kParameterChangeTemplate, {static_cast<int>(address), HexText(data)});
            m_device.SendBytes(change, m_device.GetInterval());
            // The controls show the value at once, as when the instrument reports it.
            m_device.ProcessMessage(change, false);
        }
    }
    m_restoring = false;
    return replaced;
}

int CEditHistory::SendBlocks(const PerformanceBlocks &target)
{
    std::vector<std::pair<std::uint32_t, std::string>> changed;
    // All differences are collected as text before anything is sent, so sending cannot affect the
    // comparison. Blocks missing from target are left as they are.
    for (const auto &[address, data] : target) {
        const auto current = m_blocks.find(address);
        if (current == m_blocks.end() || current->second != data) {
            changed.emplace_back(address, HexText(data));
        }
    }
    // Without a difference not even the header and footer go out.
    if (changed.empty()) {
        return 0;
    }
    m_device.SendBulkBlock(kHeaderAddress, "");
    for (const auto &[address, text] : changed) {
        const int block = static_cast<int>(address);
        m_device.ProcessMessage(
            m_device.BuildSysexBytes(CMotifES::kBulkBlockTemplate, {block, text}), false);
        m_device.SendBulkBlock(block, text, m_device.GetInterval());
    }
    m_device.SendBulkBlock(kFooterAddress, "", m_device.GetInterval());
    return static_cast<int>(changed.size());
}

MidiBufferVector CEditHistory::Messages(const PerformanceBlocks &blocks) const
{
    MidiBufferVector messages;
    for (const auto &[address, data] : blocks) {
        // Map order makes the addresses ascend; no header or footer is added.
        messages.Add(m_device.MakeBuffer(m_device.BuildSysexBytes(
            CMotifES::kBulkBlockTemplate, {static_cast<int>(address), HexText(data)})));
    }
    return messages;
}
