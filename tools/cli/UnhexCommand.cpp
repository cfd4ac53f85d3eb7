/*
 * Converts hex text into a binary file. Run sorts out the arguments, reads the whole input into
 * memory and passes it to ParseStrictHex; the output is written only after the last token has been
 * accepted, so a bad token at the very end still leaves an existing file untouched.
 */
#include "CliCommand.h"
#include "CliFiles.h"
#include "midi/HexText.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char *const kName = "unhex";

const char *const kHelp =
    "usage: caldera-cli unhex [FILE|-] -o OUT\n"
    "\n"
    "Reads hex text (\"F0 43 10 ...\", bytes separated by blanks, tabs or line breaks) from FILE,\n"
    "or from standard input when FILE is - or missing, and writes the bytes to the binary file\n"
    "OUT. Every token must be one or two hex digits, with or without 0x (F0, 7, 0x43); anything\n"
    "else is an error naming its line and column, and nothing is written. An existing OUT is\n"
    "replaced only when the new file was written completely.\n"
    "\n"
    "  -o OUT, --output OUT   the file to write\n";

/// Reads hex text strictly: tokens separated by blanks, tabs and line breaks, each one or two hex
/// digits with an optional 0x. False with "line L, column C: ..." in error at the first token
/// that is not.
bool ParseStrictHex(const std::string &text, std::vector<std::uint8_t> &bytes, std::string &error)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int line = 1;
    std::size_t lineStart = 0;
    // The header has no increment because the body moves i itself, by one for a blank and past the
    // whole token otherwise.
    for (std::size_t i = 0; i < text.size();) {
        if (isBlank(text[i])) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end])) {
            ++end;
        }
        std::string_view token(text.data() + i, end - i);
        // Keeps the token as it was typed, since the error text should still show a prefix that is
        // removed below.
        const std::string_view whole = token;
        // The length test leaves a bare "0x" alone, which then fails on its x. "0x43" becomes
        // "43", while "0x123" keeps three digits and is refused.
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
            token.remove_prefix(2);
        }
        int value = 0;
        bool ok = !token.empty() && token.size() <= 2;
        for (const char c : token) {
            // Once ok is false no further digit is added, so an overlong token cannot overflow
            // value. "F0" gives 15 * 16 + 0 = 240, and the single digit "7" gives 7.
            ok = ok && HexDigitValue(c) >= 0;
            value = ok ? value * 16 + HexDigitValue(c) : value;
        }
        if (!ok) {
            // Only the first 20 characters are quoted, which keeps the message short when the
            // input is not hex text at all.
            error = "line " + std::to_string(line) + ", column " +
                    std::to_string(i - lineStart + 1) + ": \"" + std::string(whole.substr(0, 20)) +
                    "\" is not a hex byte (one or two hex digits, with or without 0x)";
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
        i = end;
    }
    return true;
}

int Run(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kHelp;
        return kCliOk;
    }
    std::string input;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size() || !output.empty()) {
                CliError(kName, "-o needs exactly one OUT file (see caldera-cli unhex --help)");
                return kCliUsage;
            }
            output = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            CliError(kName, "unknown option " + arg + " (see caldera-cli unhex --help)");
            return kCliUsage;
        } else if (input.empty()) {
            input = arg;
        } else {
            CliError(kName, "expects at most one input FILE (see caldera-cli unhex --help)");
            return kCliUsage;
        }
    }
    if (output.empty()) {
        CliError(kName, "missing -o OUT (see caldera-cli unhex --help)");
        return kCliUsage;
    }
    std::string text;
    if (!CliReadText(kName, input.empty() ? "-" : input, text)) {
        return kCliFailed;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ParseStrictHex(text, bytes, error)) {
        CliError(kName, (input.empty() || input == "-" ? std::string("standard input") : input) +
                            ": " + error);
        return kCliFailed;
    }
    return CliWriteFile(kName, output, bytes) ? kCliOk : kCliFailed;
}

const CliRegistration kRegistration{{kName, "turn hex text into a binary .syx file", Run}};

} // namespace
