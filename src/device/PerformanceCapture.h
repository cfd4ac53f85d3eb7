#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

/// Checks a performance dump before any of it is stored: a bulk header 0E hh ll and a bulk footer
/// 0F hh ll of one location, both empty, and between them bulk blocks of a whole performance, each
/// address at most once, every message with a right byte count and checksum. Returns "" when all
/// hold, otherwise one line naming the first message at fault, such as
/// "block 3 (31 00 00): wrong checksum" (messages counted from 1).
std::string CheckPerformanceDump(const MidiBufferVector &dump);

/// What is wrong with a received or read block: "" for a bulk block whose byte count matches its
/// data and whose checksum is right, otherwise "not a bulk block", "byte count N for M data bytes"
/// or "wrong checksum".
std::string BlockDamage(const CMidiBuffer &block);

/// "block 3 (31 00 00)": a message of a list by its index from 0 (shown from 1) and its address
/// (left out when it has none).
std::string BlockName(std::size_t index, int address);

/// True for a bulk block whose byte count matches its data and whose checksum is right: a block
/// that arrived undamaged. The device itself takes blocks without checking either.
bool IsIntactBlock(const CMidiBuffer &block);
