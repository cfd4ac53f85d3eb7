/*
 * Builds the messages of the neutral performance with no instrument attached, then writes them to
 * a file, prints them as hex, or does both. Run checks its arguments first, so a usage error ends
 * the command before anything is generated. SendInitialPerformance is then given a recording
 * sender in place of a device; the text it gathers is cut into messages once, and both outputs are
 * made from that one vector.
 */
#include "CliCommand.h"
#include "CliFiles.h"
#include "device/CMotifES_Buffer.h"
#include "device/IMotifSender.h"
#include "device/PerformanceInit.h"
#include "midi/MidiBufferVector.h"

#include <iostream>
#include <string>

namespace {

const char *const kName = "init-performance";

const char *const kHelp =
    "usage: caldera-cli init-performance [-o FILE] [--hex]\n"
    "\n"
    "Writes the editor's neutral performance (\"Init Perf\") exactly as the Initialize "
    "Performance\n"
    "command sends it to the instrument: the bulk header 0E 4F 00, the 20 blocks of the\n"
    "performance edit buffer and the bulk footer 0F 4F 00 (device number 0).\n"
    "\n"
    "  -o FILE, --output FILE   write the messages to FILE as a .syx file; an existing FILE is\n"
    "                           replaced only when the new file was written completely\n"
    "  --hex                    print the messages as hex text on standard output, one per line\n"
    "\n"
    "At least one of -o and --hex is needed.\n";

/// Stands in for the device: keeps the paced run the initial performance is sent as.
class CRecordingSender final : public IMotifSender
{
  public:
    SysexDeviceProperties GetSysexProperties() const override { return {}; }
    bool SendHex(const std::string &text) override
    {
        // The trailing blank keeps the last byte of one message apart from the first byte of the
        // next. SendHexList appends to the same text, so the order of the calls is the order of
        // the messages.
        m_list += text + " ";
        return true;
    }
    void SendHexList(const std::string &text) override { m_list += text + " "; }
    MidiBufferVector &GetCaptureVector() override { return m_capture; }

    /// The sent messages as the device cuts them before sending.
    MidiBufferVector Messages() const
    {
        // Cuts the whole text recorded so far afresh on each call, so ask for it only after the
        // sending is finished.
        MidiBufferVector messages;
        messages.FromHexText(m_list, CMotifESBufferFactory());
        return messages;
    }

  private:
    std::string m_list;
    MidiBufferVector m_capture;
};

int Run(const std::vector<std::string> &args)
{
    if (CliWantsHelp(args)) {
        std::cout << kHelp;
        return kCliOk;
    }
    std::string output;
    bool hex = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "-o" || arg == "--output") {
            // A second -o is refused because output already holds a name. The next argument is
            // taken as it stands, so "-o --hex" names a file "--hex" and does not switch hex
            // printing on.
            if (i + 1 >= args.size() || !output.empty()) {
                CliError(kName,
                         "-o needs exactly one FILE (see caldera-cli init-performance --help)");
                return kCliUsage;
            }
            output = args[++i];
        } else if (arg == "--hex") {
            hex = true;
        } else {
            CliError(kName,
                     "unknown argument " + arg + " (see caldera-cli init-performance --help)");
            return kCliUsage;
        }
    }
    if (output.empty() && !hex) {
        CliError(kName, "give -o FILE or --hex (see caldera-cli init-performance --help)");
        return kCliUsage;
    }

    CRecordingSender sender;
    SendInitialPerformance(sender);
    const MidiBufferVector messages = sender.Messages();
    if (!output.empty()) {
        std::vector<std::uint8_t> bytes;
        for (const auto &message : messages) {
            bytes.insert(bytes.end(), message->Bytes().begin(), message->Bytes().end());
        }
        // The file comes before the hex text: when it cannot be written, the command ends here and
        // prints no hex.
        if (!CliWriteFile(kName, output, bytes)) {
            return kCliFailed;
        }
    }
    if (hex) {
        for (const auto &message : messages) {
            std::cout << message->GetHexText() << '\n';
        }
    }
    return kCliOk;
}

const CliRegistration kRegistration{
    {kName, "write the neutral initial performance as .syx or hex text", Run}};

} // namespace
