/*
 * Implements a command that expands a SysEx template given on the command line and prints the
 * resulting hex text. Run first separates the device option from the positional arguments, then
 * asks the template which kinds of argument it takes. Each argument is converted to its kind,
 * integers through ParseInteger, before BuildSysex does the expansion. Wrong input ends the
 * command with a message and the usage exit code, before anything is printed to standard output.
 */
#include "CliCommand.h"
#include "device/SysexTemplate.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

namespace {

const char *const kName = "build";

const char *const kHelp =
    "usage: caldera-cli build TEMPLATE [ARG...] [--device N]\n"
    "\n"
    "Expands a SysEx template as the Motif ES device does (manufacturer 43, model \"7F 00\",\n"
    "device number 0 unless given) and prints the hex text exactly as the expander returns it.\n"
    "Arguments are consumed left to right: %s takes its argument as text, %B, %b and %n take an\n"
    "integer (decimal, or hexadecimal with 0x).\n"
    "\n"
    "  --device N   device number 0..15\n"
    "\n"
    "Tokens: N (first: frame F0 43 ... F7), n device number, M model, %Bd/%bd/%nd integer as d\n"
    "8-bit/7-bit/4-bit groups, %s text, #d byte count of the %s data in d 7-bit groups, Xd\n"
    "checksum from byte d. Example:\n"
    "  caldera-cli build \"N 1n M %B3 %s\" 0x300052 \"7F \"   ->  F0 43 10 7F 00 30 00 52 7F F7\n";

/// Decimal or 0x-hexadecimal, optionally negative, within 32 bits (wrapping above 0x7FFFFFFF).
std::optional<std::int32_t> ParseInteger(const std::string &text)
{
    std::string_view digits = text;
    bool negative = false;
    // The sign is removed by hand because from_chars takes no plus, and no minus for an unsigned
    // type; a second sign is therefore refused below.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short to count as a prefix, so it is read as decimal and refused when
    // parsing stops at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The end check refuses trailing text, as in "12ab". A minus allows a magnitude up to
    // 0x80000000, that of the smallest 32-bit integer.
    if (error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFFFFFull ||
        (negative && value > 0x80000000ull)) {
        return std::nullopt;
    }
    // Negation is done on the unsigned value, where it cannot overflow: "-0x10" gives 0xFFFFFFF0
    // and so -16. Without a sign, "0xFFFFFFFF" gives -1.
    const auto bits = static_cast<std::uint32_t>(negative ? (~value + 1) : value);
    return static_cast<std::int32_t>(bits);
}

int Run(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kHelp;
        return kCliOk;
    }
    SysexDeviceProperties device;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The option may stand before, between or after the positional arguments, and the last one
        // given wins. Other words starting with a dash stay positional, so "-5" can be passed as
        // an integer.
        if (args[i] == "--device") {
            const auto number = i + 1 < args.size() ? ParseInteger(args[i + 1]) : std::nullopt;
            if (!number || *number < 0 || *number > 15) {
                CliError(kName, "--device needs a number 0..15");
                return kCliUsage;
            }
            device.deviceNumber = *number;
            ++i;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty()) {
        CliError(kName, "missing TEMPLATE (see caldera-cli build --help)");
        return kCliUsage;
    }
    const std::string &templateText = positional[0];
    // The template decides how many arguments are needed and how each is read, so the count is
    // checked before the loop below indexes positional by kind.
    const std::vector<SysexArgKind> kinds = SysexArgumentKinds(templateText);
    const std::size_t given = positional.size() - 1;
    if (given != kinds.size()) {
        CliError(kName, "the template takes " + std::to_string(kinds.size()) + " argument(s), " +
                            std::to_string(given) + " given");
        return kCliUsage;
    }
    SysexArgs sysexArgs;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Slot 0 holds the template, so the argument for kinds[0] is positional[1].
        const std::string &arg = positional[i + 1];
        if (kinds[i] == SysexArgKind::Text) {
            sysexArgs.emplace_back(arg);
            continue;
        }
        const auto value = ParseInteger(arg);
        if (!value) {
            CliError(kName, "argument " + std::to_string(i + 1) + " '" + arg +
                                "' is not an integer (decimal, or hexadecimal with 0x)");
            return kCliUsage;
        }
        sysexArgs.emplace_back(static_cast<int>(*value));
    }
    std::cout << BuildSysex(templateText, sysexArgs, device) << '\n';
    return kCliOk;
}

const CliRegistration kRegistration{
    {kName, "expand a SysEx template as the Motif ES device would", Run}};

} // namespace
