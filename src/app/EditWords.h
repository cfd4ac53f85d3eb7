#pragma once

#include <optional>
#include <string>
#include <vector>

class CPanel;

/// The parameter address of a parameter change in hex text, "F0 43 1n 7F 00 ah am al dd… F7"
/// (ah am al as one number, 0xAHAMAL); nullopt for any other message.
std::optional<int> ParameterChangeAddress(const std::string &hex);

/// The status text of a sent parameter change: the edit in words, a colon, a blank and the hex
/// text ("Part 2 Volume 103: F0 43 10 …"), so Copy SysEx Message still copies only the hex text;
/// the hex text alone when no panel holds the parameter. Panels are asked in order; null ones
/// are skipped.
std::string StatusWithEditWords(const std::string &hex, const std::vector<const CPanel *> &panels);
