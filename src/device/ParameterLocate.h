#pragma once

#include <optional>

class CMidiBuffer;
struct ParameterRef;

/// Where a parameter's data bytes start in a received message's data: for a bulk block whose
/// address is the block that holds the parameter, the parameter's offset in it; for a parameter
/// change of the parameter's own address, 0. nullopt when the message does not carry the
/// parameter or its data is too short to hold all of the parameter's bytes.
std::optional<int> LocateParameter(const ParameterRef &parameter, const CMidiBuffer &message);

/// The parameter's value read from a received message (decoded by the parameter's size, nibble
/// and signed rules), or nullopt when the message does not carry it.
std::optional<long long> ReadParameterValue(const ParameterRef &parameter,
                                            const CMidiBuffer &message);
