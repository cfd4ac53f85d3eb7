// caldera-sim as a separate process: its command line, and a whole exchange with it over JACK
// from a second MIDI client, as another program would talk to it.

#include "../core/CaseName.h"
#include "PrivateJackServer.h"
#include "platform/CRtMidiService.h"
#include "sim/CVirtualMotifES.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef CALDERA_SIM_PROGRAM

namespace {

using Bytes = std::vector<std::uint8_t>;

// Only the exact value "1" turns a missing JACK server from a skip into a failure. The null check
// comes first because a std::string must not be built from a null pointer.
bool JackRequired()
{
    const char *value = std::getenv("REQUIRE_JACK");
    return value != nullptr && std::string(value) == "1";
}

// QStringLiteral accepts only a string literal, so the build has to define the macro with its
// quotes.
QString SimProgram()
{
    return QStringLiteral(CALDERA_SIM_PROGRAM);
}

// Selects how the test prepares the child's surroundings: NoJackServer changes its environment,
// while NoAlsaSequencer changes nothing and only decides whether the case can run here.
enum class MidiSystem
{
    AsItIs,
    NoJackServer,    // JACK pointed at a server that does not exist
    NoAlsaSequencer, // only where the machine has none (skipped elsewhere)
};

// One start of the program that must fail, with the exit code and message it has to give.
struct CommandLineCase
{
    std::string name;
    QStringList args;
    MidiSystem system; // the MIDI system the program meets
    int exitCode;
    // The check puts "caldera-sim: " directly in front of this, so it must be the beginning of the
    // message and not a piece from its middle.
    std::string errorText; // part of what it writes to stderr
};

// GoogleTest finds this overload by argument lookup and shows the case name instead of the raw
// bytes of the struct.
void PrintTo(const CommandLineCase &c, std::ostream *out)
{
    *out << c.name;
}

// Exit code 2 stands for arguments the program rejects, and 1 for valid arguments it cannot carry
// out, such as a state file that does not exist. A new case has to keep to that split.
std::vector<CommandLineCase> CommandLineCases()
{
    return {
        {"UnknownModel",
         {"--model", "ES9"},
         MidiSystem::AsItIs,
         2,
         "--model takes ES6, ES7 or ES8"},
        {"UnknownTiming",
         {"--timing", "slow"},
         MidiSystem::AsItIs,
         2,
         "--timing takes instant, usb or din"},
        {"UnknownApi", {"--api", "coremidi"}, MidiSystem::AsItIs, 2, "--api takes jack or alsa"},
        {"MissingValue", {"--name"}, MidiSystem::AsItIs, 2, "--name needs a value"},
        {"UnknownArgument", {"--fast"}, MidiSystem::AsItIs, 2, "unknown argument \"--fast\""},
        {"UnknownFault",
         {"--fault", "fire"},
         MidiSystem::AsItIs,
         2,
         "--fault takes drop, truncate, bad-checksum, repeat-block, silence, voice-mode or "
         "other-model, not \"fire\""},
        {"FaultRateAboveOne",
         {"--fault", "drop", "--fault-rate", "1.5"},
         MidiSystem::AsItIs,
         2,
         "--fault-rate takes a share from 0 to 1"},
        {"FaultRateWithoutDrop",
         {"--fault", "silence", "--fault-rate", "0.5"},
         MidiSystem::AsItIs,
         2,
         "--fault-rate needs --fault drop"},
        {"MissingStateFile",
         {"--state", "/nonexistent/state.syx"},
         MidiSystem::AsItIs,
         1,
         "cannot load the state file \"/nonexistent/state.syx\""},
        {"NoJackServer",
         {"--api", "jack"},
         MidiSystem::NoJackServer,
         1,
         "cannot make the JACK output port"},
        {"NoAlsaSequencer",
         {"--api", "alsa"},
         MidiSystem::NoAlsaSequencer,
         1,
         "cannot make the ALSA output port"},
    };
}

class SimToolCommandLine : public ::testing::TestWithParam<CommandLineCase>
{};

TEST_P(SimToolCommandLine, FailsWithAClearMessageAndExitCode)
{
    const CommandLineCase &c = GetParam();
    if (c.system == MidiSystem::NoAlsaSequencer && access("/dev/snd/seq", F_OK) == 0) {
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    QProcess process;
    if (c.system == MidiSystem::NoJackServer) {
        // Setting a process environment replaces the inherited one completely, so it starts as a
        // copy of the current one and only the JACK entries change.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("JACK_DEFAULT_SERVER",
                           QStringLiteral("caldera-no-server-%1").arg(getpid()));
        // Without this the JACK library could start a server by itself, and the case would no
        // longer meet a missing one.
        environment.insert("JACK_NO_START_SERVER", "1");
        process.setProcessEnvironment(environment);
    }
    process.start(SimProgram(), c.args);
    ASSERT_TRUE(process.waitForStarted(30000));
    // Closes the child's standard input, so that it reads end of file instead of waiting for
    // input.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    // The exit code means something only after a normal exit, so a crash is reported here as such.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.exitCode);
    const std::string error = process.readAllStandardError().toStdString();
    // For the MissingValue case the text searched for is "caldera-sim: --name needs a value";
    // other output around it does no harm.
    EXPECT_NE(error.find("caldera-sim: " + c.errorText), std::string::npos) << error;
    // The tests below take "ready" as the sign that the ports can be opened, so a failed start
    // must not print it.
    EXPECT_EQ(process.readAllStandardOutput().toStdString().find("ready"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimToolCommandLine, ::testing::ValuesIn(CommandLineCases()),
                         CaseName());

/// Collects what the test client receives from caldera-sim; thread-safe.
class CReplies
{
  public:
    // Called from the MIDI callback. The bytes are copied because the span is valid only during
    // the call.
    void Add(std::span<const std::uint8_t> message)
    {
        std::lock_guard lock(m_mutex);
        m_messages.emplace_back(message.begin(), message.end());
        m_changed.notify_all();
    }
    /// Waits for `count` messages in all and returns every message so far.
    std::vector<Bytes> WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before sleeping, so messages that came earlier count too. After
        // 20 seconds the wait gives up, and the caller gets fewer messages than it asked for and
        // has to check the size.
        m_changed.wait_for(lock, std::chrono::seconds(20),
                           [&] { return m_messages.size() >= count; });
        // The copy is made under the lock, so the caller can read it while further messages
        // arrive.
        return m_messages;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Bytes> m_messages;
};

/// Reads the program's standard output until a line contains `text`; false at the deadline or
/// when the program ended.
bool WaitForOutput(QProcess &process, const std::string &text, std::string &output)
{
    // The output is kept by the caller and only added to. A text that an earlier call has already
    // read is therefore found at once, without waiting for the program.
    QDeadlineTimer deadline(20000);
    while (output.find(text) == std::string::npos) {
        // The program may have written its last lines just before it ended, so they are read once
        // more before the answer is given.
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
            output += process.readAllStandardOutput().toStdString();
            return output.find(text) != std::string::npos;
        }
        // Waits in steps of 100 ms, so that the deadline and the end of the process are noticed
        // even when nothing is written.
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput().toStdString();
    }
    return true;
}

TEST(SimTool, AnswersAnotherJackClientAndStopsCleanlyOnSigterm)
{
    // The process id in client and port names keeps test runs that share a JACK server apart.
    const std::string pid = std::to_string(getpid());
    // Is there a JACK server to talk to? A port of our own tells.
    CRtMidiService client("caldera-sim-client-" + pid);
    MidiResult result;
    CReplies replies;
    auto probe = client.OpenVirtualOut(CRtMidiService::Backend::Jack, "probe", result);
    if (probe == nullptr) {
        if (JackRequired()) {
            FAIL() << "REQUIRE_JACK=1 but no JACK server answers: " << result.errorText;
        }
        GTEST_SKIP() << "no JACK server runs: " << result.errorText;
    }
    probe.reset();

    const std::string name = "caldera-sim-test-" + pid;
    // These options must agree with the command line given to the program below (ES8, usb). The
    // reference model is built from them, and its replies are compared byte by byte.
    SimOptions options;
    options.model = SimModel::ES8;
    options.timing = SimTiming::Usb;
    // A state whose performance has a name of its own, so the replies show it was loaded.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string stateFile = folder.filePath("state.syx").toStdString();
    {
        CVirtualMotifES model(options);
        // Eight leading bytes, the ten letters of "STATE TEST" and the closing F7. The first
        // letter is at index 8, the same place where the reply to the parameter request is
        // checked.
        const Bytes nameChange{0xF0, 0x43, 0x10, 0x7F, 0x00, 0x30, 0x00, 0x00, 'S', 'T',
                               'A',  'T',  'E',  ' ',  'T',  'E',  'S',  'T',  0xF7};
        ASSERT_TRUE(model.Receive(nameChange).empty());
        // The file has to be complete before the program starts, since it is passed on the command
        // line.
        ASSERT_TRUE(model.SaveStateFile(stateFile));
    }
    QProcess sim;
    // Keeps stderr out of the text searched for "ready", and lets failures quote it separately.
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.start(SimProgram(),
              {"--api", "jack", "--name", QString::fromStdString(name), "--model", "ES8",
               "--timing", "usb", "--state", QString::fromStdString(stateFile), "-v"});
    ASSERT_TRUE(sim.waitForStarted(30000));
    std::string output;
    const bool ready = WaitForOutput(sim, "ready", output);
    if (!ready) {
        // FAIL returns from the test, so the child is ended first; waiting for its end also makes
        // its remaining error output available.
        sim.kill();
        sim.waitForFinished();
        FAIL() << "no ready line; output: " << output
               << "; errors: " << sim.readAllStandardError().toStdString();
    }
    // Both port names are printed as a client opens them, and the same strings are used for
    // OpenOut and OpenIn below.
    EXPECT_NE(output.find("\"JACK: " + name + " In:in\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"JACK: " + name + " Out:out\""), std::string::npos) << output;

    auto out = client.OpenOut("JACK: " + name + " In:in", result);
    ASSERT_NE(out, nullptr) << result.errorText;
    // The callback refers to the reply collector, which is declared earlier and so outlives this
    // connection.
    auto in = client.OpenIn(
        "JACK: " + name + " Out:out",
        [&](std::span<const std::uint8_t> message) { replies.Add(message); }, result);
    ASSERT_NE(in, nullptr) << result.errorText;
    ASSERT_TRUE(in->Start().Ok());

    // The same requests to a model of our own give the replies to expect.
    CVirtualMotifES reference(options);
    ASSERT_TRUE(reference.LoadStateFile(stateFile));
    const Bytes identityRequest{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    const Bytes parameterRequest{0xF0, 0x43, 0x30, 0x7F, 0x00, 0x30, 0x00, 0x00, 0xF7};
    const Bytes dumpRequest{0xF0, 0x43, 0x20, 0x7F, 0x00, 0x0E, 0x4F, 0x00, 0xF7};
    std::vector<Bytes> expected;
    // The replies are collected in the order the requests are sent below. With one reply each for
    // identity and parameter and 21 for the dump, 23 are expected.
    for (const Bytes &request : {identityRequest, parameterRequest, dumpRequest}) {
        for (const SimReply &reply : reference.Receive(request)) {
            expected.push_back(reply.bytes);
        }
    }

    // One request at a time, each answered before the next goes, as the editor paces them.
    ASSERT_TRUE(out->SendLong(identityRequest).Ok());
    // The count covers all messages since the start, not only new ones: first 1, then 2, then the
    // full expected number.
    auto received = replies.WaitFor(1);
    // A fatal check, because the next line reads the first element and the vector is short after a
    // timeout.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], expected[0]) << "identity reply of an ES8";
    ASSERT_TRUE(out->SendLong(parameterRequest).Ok());
    received = replies.WaitFor(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], expected[1]) << "the first name letter as a parameter change";
    // Guards the access to index 8 on the next line.
    ASSERT_EQ(received[1].size(), 10u);
    EXPECT_EQ(received[1][8], 'S') << "the first letter of the name in the state file";
    ASSERT_TRUE(out->SendLong(dumpRequest).Ok());
    received = replies.WaitFor(expected.size());
    EXPECT_EQ(received, expected) << "the whole performance dump in order";

    EXPECT_TRUE(WaitForOutput(sim, "bulk dump request 0E 4F 00 (device 0): 21 replies", output))
        << output;
    // Needs no further wait: the identity request was answered before the dump was asked for, so
    // its line should precede the one just found.
    EXPECT_NE(output.find("identity request: 1 reply"), std::string::npos) << output;

    // The input goes first, so the reply callback is gone before the program is told to stop.
    in.reset();
    out.reset();
    sim.terminate(); // SIGTERM
    ASSERT_TRUE(sim.waitForFinished(20000)) << "caldera-sim did not stop on SIGTERM";
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    // Adds what was written between the last read and the end, where the closing line is expected.
    output += sim.readAllStandardOutput().toStdString();
    EXPECT_NE(output.find("stopped by SIGTERM"), std::string::npos) << output;
}

// When its JACK server dies, the tool says so and ends instead of playing on to nobody.
TEST(SimTool, EndsWithAMessageWhenItsJackServerDies)
{
    if (!CPrivateJackServer::Available()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    CPrivateJackServer jackd("caldera-sim-loss-" + std::to_string(getpid()));
    // The server must be up before the tool starts, because without one the tool cannot make its
    // ports.
    ASSERT_TRUE(jackd.IsRunning());
    QProcess sim;
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.start(SimProgram(), {"--api", "jack", "--name", "caldera-sim-loss"});
    ASSERT_TRUE(sim.waitForStarted(30000));
    std::string output;
    ASSERT_TRUE(WaitForOutput(sim, "ready", output)) << output;

    ASSERT_TRUE(jackd.Stop());
    // The result is kept rather than asserted at once, so that a program that goes on running is
    // killed before the test returns.
    const bool ended = sim.waitForFinished(20000);
    if (!ended) {
        sim.kill();
        sim.waitForFinished();
    }
    ASSERT_TRUE(ended) << "caldera-sim went on after its JACK server died";
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    // Losing the server counts as a failure, unlike SIGTERM, which ends the tool with 0. The
    // normal exit above shows that it ended by itself and not by a signal.
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_NE(sim.readAllStandardError().toStdString().find("the JACK server went away"),
              std::string::npos);
}

} // namespace

#endif // CALDERA_SIM_PROGRAM
