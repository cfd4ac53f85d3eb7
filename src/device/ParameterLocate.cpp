/*
 * Finds a parameter in a received message by its address and decodes it there. ReadParameterValue
 * relies on LocateParameter for both the match and the length check, so it can cut the data at the
 * offset and decode without checks of its own.
 */
#include "device/ParameterLocate.h"

#include "device/ParameterAddress.h"
#include "midi/CMidiBuffer.h"

std::optional<int> LocateParameter(const ParameterRef &parameter, const CMidiBuffer &message)
{
    const int address = parameter.EffectiveAddress();
    if (address == kNoAddress || message.Address() < 0) {
        return std::nullopt;
    }
    // Stays -1 for a message of another kind, block or address; the check below turns that into
    // nullopt.
    int offset = -1;
    if (message.Kind() == MidiBufferKind::BulkBlock) {
        const BlockPosition position = message.SplitAddress(address);
        if (position.blockAddress == message.Address()) {
            offset = position.offset;
        }
    } else if (message.Kind() == MidiBufferKind::ParameterChange) {
        if (address == message.Address()) {
            offset = 0;
        }
    }
    if (offset < 0 || offset + parameter.ByteCount() > message.DataLength()) {
        return std::nullopt;
    }
    return offset;
}

std::optional<long long> ReadParameterValue(const ParameterRef &parameter,
                                            const CMidiBuffer &message)
{
    const std::optional<int> offset = LocateParameter(parameter, message);
    if (!offset) {
        return std::nullopt;
    }
    return parameter.ReadValue(message.Data().subspan(static_cast<std::size_t>(*offset)));
}
