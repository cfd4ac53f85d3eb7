/*
 * Splits one file into messages, turns each into a row of plain values and prints the rows as a
 * table or as JSON. Describe makes all the judgements and the two printers only format them, so a
 * new column touches the row type, Describe and both printers. Offsets are worked out in Run by
 * adding up message sizes, which relies on the messages coming in file order without gaps.
 */
#include "CliCommand.h"
#include "CliFiles.h"
#include "device/CMotifES_Buffer.h"
#include "device/ParameterAddress.h"
#include "device/SysexTemplate.h"
#include "midi/MidiBufferVector.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

const char *const kName = "info";

const char *const kHelp =
    "usage: caldera-cli info FILE [--json]\n"
    "\n"
    "Cuts FILE (.syx, .prf) into System Exclusive messages at every F7 and lists each one:\n"
    "index, byte offset, length, kind (parameter, bulk, other), address, number of data bytes,\n"
    "and for bulk blocks whether the byte count and the checksum are right (ok/bad).\n"
    "Then the number of bytes after the last F7.\n"
    "\n"
    "  --json   print one JSON object instead of the table\n";

struct MessageInfo
{
    int offset = 0;
    int length = 0;
    std::string kind;
    // Stays empty for messages of the kind other; the table then shows "-" and the JSON null.
    std::optional<std::string> address;
    int dataLength = 0;
    // This and checksum keep "none" unless the message is a bulk block. The JSON prints the word
    // as it is, while the table turns it into "-".
    std::string byteCount = "none";
    std::string checksum = "none";
};

MessageInfo Describe(const CMidiBuffer &message, int offset)
{
    MessageInfo info;
    info.offset = offset;
    info.length = message.Size();
    info.dataLength = message.DataLength();
    switch (message.Kind()) {
    case MidiBufferKind::ParameterChange:
        info.kind = "parameter";
        break;
    case MidiBufferKind::BulkBlock: {
        info.kind = "bulk";
        // The count the block states about itself, held in two bytes from kBulkByteCountIndex on,
        // is compared with the number of data bytes it really has.
        const auto count =
            ValueFromGroups(message.View().subspan(CMotifES_Buffer::kBulkByteCountIndex), 2, false);
        info.byteCount = count == message.DataLength() ? "ok" : "bad";
        // The checksum is the last byte but one, just before the closing F7: index 10 in a message
        // of 12 bytes.
        const int stored = message.GetByte(message.Size() - 2);
        info.checksum = SysexChecksum(message, message.ChecksumStart()) == stored ? "ok" : "bad";
        break;
    }
    case MidiBufferKind::Other:
        info.kind = "other";
        break;
    }
    if (message.Kind() != MidiBufferKind::Other) {
        info.address = AddressText(message.Address());
    }
    return info;
}

void PrintTable(const std::vector<MessageInfo> &messages, int trailing)
{
    // The column widths have to match those of the row format below, or the headings no longer
    // stand above their values.
    std::printf("%-6s %-8s %-7s %-10s %-8s %-5s %-11s %s\n", "index", "offset", "length", "kind",
                "address", "data", "byte_count", "checksum");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const MessageInfo &m = messages[i];
        std::printf("%-6zu %-8d %-7d %-10s %-8s %-5d %-11s %s\n", i, m.offset, m.length,
                    m.kind.c_str(), m.address ? m.address->c_str() : "-", m.dataLength,
                    m.byteCount == "none" ? "-" : m.byteCount.c_str(),
                    m.checksum == "none" ? "-" : m.checksum.c_str());
    }
    std::printf("trailing bytes: %d\n", trailing);
}

// Builds the whole object as one string and prints it on one line. The texts go in without
// escaping, so kind, address and the two check results must stay free of quotes and backslashes.
void PrintJson(const std::vector<MessageInfo> &messages, int trailing)
{
    std::string out = "{\"messages\":[";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const MessageInfo &m = messages[i];
        // The comma goes before each object but the first, so an empty list gives a valid "[]".
        if (i != 0) {
            out += ',';
        }
        out += "{\"index\":" + std::to_string(i) + ",\"offset\":" + std::to_string(m.offset) +
               ",\"length\":" + std::to_string(m.length) + ",\"kind\":\"" + m.kind +
               "\",\"address\":" + (m.address ? "\"" + *m.address + "\"" : std::string("null")) +
               ",\"data_length\":" + std::to_string(m.dataLength) + ",\"byte_count\":\"" +
               m.byteCount + "\",\"checksum\":\"" + m.checksum + "\"}";
    }
    out += "],\"trailing_bytes\":" + std::to_string(trailing) + "}";
    std::cout << out << '\n';
}

int Run(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kHelp;
        return kCliOk;
    }
    bool json = false;
    std::vector<std::string> files;
    for (const std::string &arg : args) {
        if (arg == "--json") {
            // A lone "-" counts as a file name; only longer words with a leading dash are options.
            json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            CliError(kName, "unknown option " + arg + " (see caldera-cli info --help)");
            return kCliUsage;
        } else {
            files.push_back(arg);
        }
    }
    // Files are collected first and counted here, so none and several give the same message.
    if (files.size() != 1) {
        CliError(kName, "expects exactly one FILE (see caldera-cli info --help)");
        return kCliUsage;
    }
    CBuffer source;
    std::vector<std::uint8_t> bytes;
    if (!CliReadFile(kName, files[0], bytes)) {
        return kCliFailed;
    }
    source.SetData(bytes);

    MidiBufferVector list;
    list.Split(source, CMotifESBufferFactory(), true);
    std::vector<MessageInfo> messages;
    // Messages of 10 and 9 bytes get the offsets 0 and 10 and leave offset at 19; in a file of 21
    // bytes that makes 2 trailing bytes.
    int offset = 0;
    for (const auto &message : list) {
        messages.push_back(Describe(*message, offset));
        offset += message->Size();
    }
    const int trailing = static_cast<int>(bytes.size()) - offset;
    if (json) {
        PrintJson(messages, trailing);
    } else {
        PrintTable(messages, trailing);
    }
    // Bad counts or checksums are only listed; they do not change the exit status.
    return kCliOk;
}

const CliRegistration kRegistration{
    {kName, "list the SysEx messages of a file (kind, address, byte count and checksum)", Run}};

} // namespace
