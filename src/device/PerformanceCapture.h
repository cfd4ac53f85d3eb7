#pragma once

#include <cstdint>
#include <vector>

class CMidiBuffer;
class MidiBufferVector;

/// The blocks of a whole-performance dump of the performance edit buffer, in the order the
/// instrument sends them: the bulk header 0E 4F 00, common, reverb, chorus, master equaliser,
/// master effect, parts 1 to 4, PLG parts 1 to 3, insertion effects A and B, the A/D input part,
/// the mLAN inputs 1 to 4 and the bulk footer 0F 4F 00. Save to File, Store and the voice copy's
/// backup capture these.
const std::vector<std::uint32_t> &WholePerformanceBlocks();

/// Address of the footer that ends a whole-performance dump of the edit buffer.
constexpr std::uint32_t kWholePerformanceFooter = 0x0F4F00;

/// Empties the capture vector and sets its capture address list to WholePerformanceBlocks.
void SetWholePerformanceCaptureList(MidiBufferVector &capture);

/// True when capture holds every block of WholePerformanceBlocks once, in that order, and nothing
/// else: a dump that arrived whole.
bool IsWholePerformance(const MidiBufferVector &capture);

/// True for a bulk block whose byte count matches its data and whose checksum is right: a block
/// that arrived undamaged. The device itself takes blocks without checking either.
bool IsIntactBlock(const CMidiBuffer &block);
