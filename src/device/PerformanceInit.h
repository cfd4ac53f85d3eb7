#pragma once

#include "device/SysexTemplate.h"

#include <string>
#include <vector>

class IMotifSender;

/// Location of the performance edit buffer (bulk header 0E 4F 00, footer 0F 4F 00).
constexpr int kPerformanceEditBufferLocation = 0x4F00;

/// One block of the built-in neutral performance: its address in the performance edit buffer and
/// its data bytes as hex text, sent unchanged.
struct InitialPerformanceBlock
{
    int address;
    std::string data;
};

/// The blocks of the neutral performance in sending order: common, reverb, chorus, insertion A
/// and B, master equaliser, master effect, the 68-byte block at 30 20 00, parts 1 to 4, PLG parts
/// 1 to 3 and the five A/D and mLAN input blocks.
const std::vector<InitialPerformanceBlock> &InitialPerformanceBlocks();

/// A bulk block for address with the data text (empty for a bulk header or footer), with its byte
/// count and checksum: F0 43 0n 7F 00 bh bl ah am al data… cs F7.
std::string BuildBulkBlockText(int address, const std::string &dataText,
                               const SysexDeviceProperties &device);

/// The neutral performance as hex text: every block of InitialPerformanceBlocks as a bulk block,
/// each followed by one blank (so the text ends in "F7 ").
std::string BuildInitialPerformance(const SysexDeviceProperties &device);

/// What SendInitialPerformance sends: the bulk header 0E 4F 00, a blank, the blocks of
/// BuildInitialPerformance, a blank and the bulk footer 0F 4F 00.
std::string BuildInitialPerformanceText(const SysexDeviceProperties &device);

/// Replaces the instrument's performance edit buffer with the neutral performance: sends
/// BuildInitialPerformanceText as one paced run (SendHexList), the interval after each message.
void SendInitialPerformance(IMotifSender &sender);
