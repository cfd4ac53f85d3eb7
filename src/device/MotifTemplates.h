#pragma once

/// The Motif ES message templates, shared by the device and the whole-performance operations
/// (n = device number):
///   F0 43 1n 7F 00 ah am al data… F7          parameter change
///   F0 43 3n 7F 00 ah am al F7                parameter request
///   F0 43 0n 7F 00 bh bl ah am al data… cs F7  bulk block, bh bl = data byte count; the checksum
///                                              covers bh up to the last data byte
///   F0 43 2n 7F 00 0E hh ll F7                bulk dump request of memory location hh ll
inline constexpr const char *kMotifParameterChangeTemplate = "N 1n M %B3 %s";
inline constexpr const char *kMotifParameterRequestTemplate = "N 3n M %B3";
inline constexpr const char *kMotifBulkBlockTemplate = "N 0n M #2 %B3 %s X5";
inline constexpr const char *kMotifBulkRequestTemplate = "N 2n M %B3";
