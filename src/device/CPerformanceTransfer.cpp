/*
 * Moves whole performances as ordered runs of bulk messages, from header block to footer block. On
 * the receiving side, RequestPerformance puts the expected addresses into the device's capture
 * vector and asks for the dump; BlocksArrived, FooterArrived, CheckReceived and ReceivedBytes then
 * read that same vector, so their answers belong to the latest capture. On the storing side, a
 * dump cut from a file or framed by StoreBlocks goes through Store, which re-addresses its ends
 * and queues it as one group. SendFile queues a file's messages as they are.
 */
#include "device/CPerformanceTransfer.h"

#include "device/CMotifES.h"
#include "device/PerformanceCapture.h"
#include "midi/CBuffer.h"
#include "midi/CMidiBuffer.h"
#include "midi/CMidiOutPort.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <set>

namespace {

// The location fills the low 16 bits under the header's high byte, so with a high byte of 0E the
// location 4F 00 becomes 0E 4F 00. It must fit in 16 bits, because higher bits would be mixed into
// the high byte.
std::uint32_t HeaderOf(int location)
{
    return static_cast<std::uint32_t>((CMotifES::kBulkHeaderHigh << 16) | location);
}

std::uint32_t FooterOf(int location)
{
    return static_cast<std::uint32_t>((CMotifES::kBulkFooterHigh << 16) | location);
}

} // namespace

bool CPerformanceTransfer::RequestPerformance(int location)
{
    MidiBufferVector &capture = m_device.GetCaptureVector();
    // This list is complete except that its two ends must name the wanted location, so they are
    // overwritten next. It has to be in place before the request goes out, as the arriving blocks
    // are judged against it.
    SetWholePerformanceCaptureList(capture);
    auto &addresses = capture.CaptureAddresses().Items();
    addresses.front() = HeaderOf(location);
    addresses.back() = FooterOf(location);
    return m_device.SendHex(m_device.BuildBulkRequest(location)) > 0;
}

std::size_t CPerformanceTransfer::BlocksArrived() const
{
    return m_device.GetCaptureVector().Size();
}

// Compares only the newest block with the last listed address, so it is also true when blocks
// before the footer were lost; CheckReceived finds such gaps. The empty tests come first because
// Size() - 1 would wrap around on an empty capture.
bool CPerformanceTransfer::FooterArrived() const
{
    const MidiBufferVector &capture = m_device.GetCaptureVector();
    const auto &addresses = capture.CaptureAddresses();
    return !capture.Empty() && !addresses.Empty() &&
           static_cast<std::uint32_t>(capture[capture.Size() - 1]->Address()) ==
               addresses.Items().back();
}

// Tests run from coarse to fine: repeats, then the number of blocks, then their order, then the
// content of each block. If A, B, C, D are expected and A, B, B, D arrive, the count of 4 matches,
// but the repeat test already ends the check with B as repeatedAddress.
ReceiveCheck CPerformanceTransfer::CheckReceived() const
{
    const MidiBufferVector &capture = m_device.GetCaptureVector();
    const auto &addresses = capture.CaptureAddresses().Items();
    ReceiveCheck check;
    check.blocks = capture.Size();
    check.expected = addresses.size();
    if (capture.Empty()) {
        return check;
    }
    // Set ahead of the tests so that each early return below reports Incomplete unless it sets
    // something else.
    check.status = ReceiveStatus::Incomplete;
    std::set<int> seen;
    for (const auto &block : capture) {
        if (!seen.insert(block->Address()).second) {
            check.repeatedAddress = block->Address();
            return check;
        }
    }
    if (capture.Size() != addresses.size()) {
        return check;
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (static_cast<std::uint32_t>(capture[i]->Address()) != addresses[i]) {
            return check;
        }
    }
    // Content is looked at last, so Damaged also tells the caller that every address was right and
    // in order.
    for (const auto &block : capture) {
        if (!IsIntactBlock(*block)) {
            check.status = ReceiveStatus::Damaged;
            check.damagedAddress = block->Address();
            return check;
        }
    }
    check.status = ReceiveStatus::Complete;
    return check;
}

std::vector<std::uint8_t> CPerformanceTransfer::ReceivedBytes() const
{
    CBuffer whole;
    m_device.GetCaptureVector().Concatenate(whole);
    return whole.Bytes();
}

// The result judges only the frame: at least two messages, with an empty header first and an empty
// footer last. The blocks between are left to CheckPerformanceDump in Store. The dump is replaced
// even when the answer is false.
bool CPerformanceTransfer::ReadPerformanceDump(std::span<const std::uint8_t> file,
                                               MidiBufferVector &dump) const
{
    CBuffer bytes;
    bytes.SetData(file);
    dump.Clear();
    dump.Split(bytes, m_device);
    // Only a header-to-footer dump can be re-addressed; anything else would land in the wrong
    // place or overwrite a stored block with the header's address.
    return dump.Size() >= 2 && dump[0]->Kind() == MidiBufferKind::BulkBlock &&
           dump[0]->Data().empty() && (dump[0]->Address() >> 16) == CMotifES::kBulkHeaderHigh &&
           (dump[dump.Size() - 1]->Address() >> 16) == CMotifES::kBulkFooterHigh &&
           dump[dump.Size() - 1]->Data().empty();
}

int CPerformanceTransfer::Store(MidiBufferVector &dump, int location, StorePacing pacing,
                                MessageCallback onMessage, DoneCallback done)
{
    // Nothing goes out unless every block may: the instrument drops a damaged block and keeps the
    // location's old one, so a store with one bad block leaves a mix of two performances.
    if (!CheckPerformanceDump(dump).empty() || !m_device.GetMidiOut().IsOpen()) {
        m_device.NothingQueued(std::move(done));
        return 0;
    }
    // Changes the caller's dump itself, which therefore carries the new location after the call.
    dump[0]->Relocate(static_cast<int>(HeaderOf(location)));
    dump[dump.Size() - 1]->Relocate(static_cast<int>(FooterOf(location)));
    const bool paced = pacing == StorePacing::PacedWithFlash;
    const int interval = m_device.GetInterval();
    // One group: the first message the port does not take drops everything after it, above all
    // the footer and the write to flash, so a failed store leaves the location as it was.
    CSendQueue &queue = m_device.GetSendQueue();
    const CSendQueue::Group group = queue.NewGroup();
    for (std::size_t i = 0; i < dump.Size(); ++i) {
        const bool footer = i + 1 == dump.Size();
        const bool last = footer && !paced;
        DoneCallback heard;
        if (onMessage || (last && done)) {
            // Only the last entry takes done; the others get an empty callback, so done is still
            // whole when its turn comes. For five messages, Burst gives done to the fifth, after
            // its onMessage, while PacedWithFlash leaves it for the flash write queued as the
            // sixth.
            heard = [onMessage, done = last ? std::move(done) : DoneCallback{}](bool sent) {
                if (onMessage) {
                    onMessage(sent);
                }
                if (done) {
                    done(sent);
                }
            };
        }
        // Burst pauses only after the footer; the paced store pauses after every message.
        queue.Send(dump[i]->Bytes(), paced || footer ? interval : 0, std::move(heard), group);
    }
    if (paced) {
        queue.Send(SendHexBytes(m_device.BuildBulkBlock(kWriteToFlashAddress, "")), interval,
                   std::move(done), group);
    }
    return static_cast<int>(dump.Size());
}

int CPerformanceTransfer::StoreBlocks(const MidiBufferVector &blocks, int location,
                                      StorePacing pacing, DoneCallback done)
{
    // The header names the destination; the blocks keep their edit-buffer addresses.
    MidiBufferVector dump;
    dump.Add(m_device.MakeBuffer(
        SendHexBytes(m_device.BuildBulkBlock(static_cast<int>(HeaderOf(location)), ""))));
    // Null entries are skipped, so the count returned by Store can be smaller than the number of
    // blocks plus two.
    for (const auto &block : blocks) {
        if (block != nullptr) {
            dump.Add(m_device.MakeBuffer(block->View()));
        }
    }
    dump.Add(m_device.MakeBuffer(
        SendHexBytes(m_device.BuildBulkBlock(static_cast<int>(FooterOf(location)), ""))));
    return Store(dump, location, pacing, {}, std::move(done));
}

int CPerformanceTransfer::SendFile(std::span<const std::uint8_t> file, int intervalMs,
                                   MessageCallback onMessage)
{
    CBuffer bytes;
    bytes.SetData(file);
    MidiBufferVector messages;
    messages.Split(bytes, m_device);
    if (!m_device.GetMidiOut().IsOpen()) {
        // One call per message keeps the number of callbacks equal to the returned count, which is
        // the same with an open or a closed port; only onMessage tells the two apart.
        for (std::size_t i = 0; i < messages.Size(); ++i) {
            m_device.NothingQueued(onMessage);
        }
        return static_cast<int>(messages.Size());
    }
    // A port that stopped taking messages takes none of the rest either: stop at the first.
    CSendQueue &queue = m_device.GetSendQueue();
    const CSendQueue::Group group = queue.NewGroup();
    for (const auto &message : messages) {
        queue.Send(message->Bytes(), intervalMs, onMessage, group);
    }
    return static_cast<int>(messages.Size());
}
