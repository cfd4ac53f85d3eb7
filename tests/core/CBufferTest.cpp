/*
 * Checks a byte buffer both in memory and through the file system. The in-memory tests fill the
 * buffer, then compare its bytes and the number of change notifications, which a small subclass
 * counts. The file tests share a fixture that gives each test its own folder and collects the
 * messages sent to the error handler. That handler is static on the buffer class, so the fixture
 * installs it before a test and clears it afterwards. Two parameterised suites extend the fixture,
 * one for partial loads and one for saves through symbolic links.
 */
#include "midi/CBuffer.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

/// Counts OnBytesChanged calls, the hook the message buffers decode in.
class CountingBuffer : public CBuffer
{
  public:
    int changes = 0;

  protected:
    void OnBytesChanged() override { ++changes; }
};

/// A fresh folder per test, removed afterwards; error handler reset.
class BufferFileTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the test name keeps tests apart. A
        // parameterised test's name contains a slash, as in ReadsTheRequestedRange/Whole, so the
        // path can gain an extra level and needs create_directories rather than create_directory.
        m_folder = fs::temp_directory_path() /
                   ("caldera-buffer-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an aborted run could otherwise add files to
        // the directory counts.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        CBuffer::SetErrorHandler([this](const std::string &message) { errors.push_back(message); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to go before the fixture is destroyed.
        CBuffer::SetErrorHandler({});
        std::error_code ec;
        // One test takes write permission away from the folder, and without it the entries inside
        // could not be deleted. The error_code overloads keep a failed cleanup from throwing.
        fs::permissions(m_folder, fs::perms::owner_all, ec);
        fs::remove_all(m_folder, ec);
    }

    std::string Path(const std::string &name) const { return (m_folder / name).string(); }

    static void WriteFile(const std::string &path, const Bytes &bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes ReadFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators read raw characters, so whitespace bytes survive. A file that
        // cannot be opened gives an empty vector.
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> errors;
    fs::path m_folder;
};

TEST(CBufferTest, SetHexTextReplacesAndNotifiesOnlyWhenBytesWereRead)
{
    CountingBuffer buffer;
    // Mixed case, a space, a tab and a line break all separate bytes here, and the four bytes
    // together cause one notification.
    buffer.SetHexText("f0 43\t10\r\n7f");
    EXPECT_EQ(buffer.GetHexText(), "F0 43 10 7F");
    EXPECT_EQ(buffer.changes, 1);

    // Text without a single byte leaves both the content and the count as they were, so blank
    // input does not clear the buffer.
    for (const char *blank : {"", "   ", "\t\r\n"}) {
        buffer.SetHexText(blank);
        EXPECT_EQ(buffer.GetHexText(), "F0 43 10 7F") << "text '" << blank << "'";
    }
    EXPECT_EQ(buffer.changes, 1);

    // A group of three digits still makes one byte: 0x1FF keeps its low eight bits, 0xFF.
    buffer.SetHexText("1FF");
    EXPECT_EQ(buffer.Bytes(), Bytes{0xFF});
    EXPECT_EQ(buffer.changes, 2);
}

TEST(CBufferTest, SetDataIgnoresNullAndEmptyInput)
{
    CountingBuffer buffer;
    const Bytes bytes{1, 2, 3};
    // Only this first call has an effect. A null pointer, a zero or negative count and an empty
    // vector are each ignored without a notification, so the count stays at 1.
    buffer.SetData(bytes.data(), 3);
    buffer.SetData(nullptr, 3);
    buffer.SetData(bytes.data(), 0);
    buffer.SetData(bytes.data(), -1);
    buffer.SetData(Bytes{});
    EXPECT_EQ(buffer.Bytes(), bytes);
    EXPECT_EQ(buffer.changes, 1);
}

TEST(CBufferTest, GetByteOutsideTheBufferIsFF)
{
    CBuffer buffer;
    // 0xFF is also a legal stored byte, so a caller cannot tell "outside" from "stored FF" by the
    // result alone.
    EXPECT_EQ(buffer.GetByte(0), 0xFF);
    buffer.SetData(Bytes{0x10, 0x20});
    EXPECT_EQ(buffer.GetByte(0), 0x10);
    EXPECT_EQ(buffer.GetByte(1), 0x20);
    EXPECT_EQ(buffer.GetByte(2), 0xFF);
    EXPECT_EQ(buffer.GetByte(-1), 0xFF);
    // Writing outside the range neither grows the buffer nor changes it.
    buffer.SetByte(5, 0x00);
    buffer.SetByte(-1, 0x00);
    EXPECT_EQ(buffer.Bytes(), (Bytes{0x10, 0x20}));
}

TEST_F(BufferFileTest, SaveAndLoadRoundTripKeepsEveryByte)
{
    // All 256 values include line feed, carriage return and zero, which text-mode or string-based
    // file access could alter or cut short.
    Bytes bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    CBuffer buffer;
    buffer.SetData(bytes);
    ASSERT_TRUE(buffer.SaveToFile(Path("all.syx")));

    CountingBuffer loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Path("all.syx")));
    EXPECT_EQ(loaded.Bytes(), bytes);
    EXPECT_EQ(loaded.changes, 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1)
        << "no temporary file is left beside the saved file";
}

TEST_F(BufferFileTest, SaveReplacesAnExistingFile)
{
    // The old file is the longer one: overwriting in place without truncating would leave 98 bytes
    // of 0x55 after the two new ones.
    WriteFile(Path("p.syx"), Bytes(100, 0x55));
    CBuffer buffer;
    buffer.SetData(Bytes{0xF0, 0xF7});
    ASSERT_TRUE(buffer.SaveToFile(Path("p.syx")));
    EXPECT_EQ(ReadFile(Path("p.syx")), (Bytes{0xF0, 0xF7}));
}

struct LoadCase
{
    const char *name;
    std::int64_t offset;
    // Zero means "up to the end of the file".
    std::int64_t length;
    // The whole buffer after the load, which is the earlier content when nothing could be read.
    Bytes expected;
};

class LoadFromFileTest : public BufferFileTest, public testing::WithParamInterface<LoadCase>
{};

TEST_P(LoadFromFileTest, ReadsTheRequestedRange)
{
    // Each byte equals its own offset, so the expected lists read directly as file positions.
    WriteFile(Path("f.bin"), Bytes{0, 1, 2, 3, 4, 5, 6, 7});
    CBuffer buffer;
    // 0xAA does not occur in the file, so finding it afterwards proves the load left the buffer
    // alone.
    buffer.SetData(Bytes{0xAA});
    buffer.LoadFromFile(Path("f.bin"), GetParam().offset, GetParam().length);
    EXPECT_EQ(buffer.Bytes(), GetParam().expected);
}

// The file has eight bytes. Offset 6 with length 10 therefore yields only bytes 6 and 7, while
// offset 8 is already the end and yields nothing.
INSTANTIATE_TEST_SUITE_P(Cases, LoadFromFileTest,
                         testing::Values(LoadCase{"Whole", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
                                         LoadCase{"OffsetToEnd", 5, 0, {5, 6, 7}},
                                         LoadCase{"OffsetAndLength", 2, 3, {2, 3, 4}},
                                         LoadCase{"LengthPastEndReadsWhatIsThere", 6, 10, {6, 7}},
                                         LoadCase{"OffsetAtEndLeavesUnchanged", 8, 0, {0xAA}},
                                         LoadCase{"OffsetPastEndLeavesUnchanged", 20, 0, {0xAA}}),
                         CaseName());

TEST_F(BufferFileTest, LoadOfMissingFileLeavesBufferUnchangedSilently)
{
    CountingBuffer buffer;
    buffer.SetData(Bytes{1, 2});
    EXPECT_FALSE(buffer.LoadFromFile(Path("missing.syx")));
    // A folder is refused like a missing file. Unlike a failed save, neither case reaches the
    // error handler.
    EXPECT_FALSE(buffer.LoadFromFile(m_folder.string()));
    EXPECT_EQ(buffer.Bytes(), (Bytes{1, 2}));
    EXPECT_EQ(buffer.changes, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BufferFileTest, FailedSaveKeepsTheOldFileAndReportsTheError)
{
    // The temporary file's name is longer than the file system allows, so writing fails while
    // the old file with the shorter name is still there.
    const std::string path = Path(std::string(250, 'a'));
    const Bytes old{0xF0, 0x43, 0xF7};
    WriteFile(path, old);
    // Confirms the setup: had the file system refused the 250-character name already, the later
    // comparison would prove nothing.
    ASSERT_EQ(ReadFile(path), old);

    CBuffer buffer;
    buffer.SetData(Bytes(64, 0x11));
    EXPECT_FALSE(buffer.SaveToFile(path));
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(errors, std::vector<std::string>{"Error Saving File"});
}

TEST_F(BufferFileTest, SaveIntoMissingFolderOrOntoFolderFails)
{
    CBuffer buffer;
    buffer.SetData(Bytes{1});
    // The first path has no parent folder and the second is itself a folder. Each failure is
    // reported, which makes two errors.
    EXPECT_FALSE(buffer.SaveToFile(Path("no-such-folder/x.syx")));
    EXPECT_FALSE(buffer.SaveToFile(m_folder.string()));
    EXPECT_TRUE(fs::is_directory(m_folder));
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(BufferFileTest, FailedSaveInReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into read-only folders";
    }
    const Bytes old{1, 2, 3};
    WriteFile(Path("p.syx"), old);
    // Without write permission no entry can be created or renamed in the folder, though the file
    // itself stays writable. The save must therefore fail rather than fall back to writing over
    // the old file in place.
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
    CBuffer buffer;
    buffer.SetData(Bytes{9});
    EXPECT_FALSE(buffer.SaveToFile(Path("p.syx")));
    EXPECT_EQ(ReadFile(Path("p.syx")), old);
    EXPECT_EQ(errors, std::vector<std::string>{"Error Saving File"});
}

TEST_F(BufferFileTest, SaveWithoutHandlerStillReturnsFalse)
{
    // Removes the handler that SetUp installed. Calling an empty std::function throws, so the save
    // has to cope with there being none.
    CBuffer::SetErrorHandler({});
    CBuffer buffer;
    buffer.SetData(Bytes{1});
    EXPECT_FALSE(buffer.SaveToFile(Path("missing/x")));
}

/// Where a save goes: the path handed to SaveToFile may be a chain of symbolic links ending at
/// the real file, which may exist with a mode of its own.
struct SaveTargetCase
{
    const char *name;
    int links;         ///< symbolic links between the path and the real file
    bool targetExists; ///< the real file is there before the save
    fs::perms mode;    ///< the real file's mode before the save (when it exists)
};

class SaveTargetTest : public BufferFileTest, public testing::WithParamInterface<SaveTargetCase>
{};

TEST_P(SaveTargetTest, WritesTheRealFileKeepingLinksAndMode)
{
    const SaveTargetCase &c = GetParam();
    const std::string real = Path("real.syx");
    if (c.targetExists) {
        WriteFile(real, Bytes{1, 2, 3});
        fs::permissions(real, c.mode);
    }
    // link0 -> link1 -> ... -> real.syx, each link relative to its folder.
    std::string path = real;
    // Builds the chain from its far end. With two links, link1 is made first and points to
    // real.syx, then link0 points to link1, and path ends as link0. With no links path stays the
    // real file.
    for (int i = c.links - 1; i >= 0; --i) {
        const std::string link = Path("link" + std::to_string(i));
        fs::create_symlink(fs::path(path).filename(), link);
        path = link;
    }

    CBuffer buffer;
    buffer.SetData(Bytes{0xF0, 0x43, 0xF7});
    ASSERT_TRUE(buffer.SaveToFile(path));

    EXPECT_EQ(ReadFile(real), (Bytes{0xF0, 0x43, 0xF7}));
    // symlink_status does not follow links, so this and the loop below notice a link that was
    // replaced by a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
    for (int i = 0; i < c.links; ++i) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("link" + std::to_string(i))))) << i;
    }
    if (c.targetExists) {
        EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, c.mode);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()),
              c.links + 1)
        << "no temporary file is left behind";
    EXPECT_TRUE(errors.empty());
}

// The mode is not used in rows where the target does not exist, so they carry none.
const SaveTargetCase kSaveTargetCases[] = {
    {"PrivateFile", 0, true, fs::perms::owner_read | fs::perms::owner_write},
    {"NewFile", 0, false, fs::perms::none},
    {"LinkToGroupReadableFile", 1, true,
     fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
    {"LinkToMissingFile", 1, false, fs::perms::none},
    {"LinkToLinkToPrivateFile", 2, true, fs::perms::owner_read | fs::perms::owner_write},
};
INSTANTIATE_TEST_SUITE_P(Cases, SaveTargetTest, testing::ValuesIn(kSaveTargetCases), CaseName());

TEST_F(BufferFileTest, SaveIntoAPipeWritesThroughItAndKeepsThePipe)
{
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Bytes heard;
    // Opening a pipe for writing normally blocks until a reader opens it, so the reader has to run
    // on its own thread. It finishes when the writer closes its end.
    std::thread reader([&] { heard = ReadFile(fifo); });
    CBuffer buffer;
    buffer.SetData(Bytes{0xF0, 0x43, 0x10, 0xF7});
    // The result is kept and checked after the join: a fatal assertion here would leave the test
    // with the thread still joinable, which terminates the program. Joining first also makes
    // reading heard free of a race.
    const bool saved = buffer.SaveToFile(fifo);
    reader.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(heard, (Bytes{0xF0, 0x43, 0x10, 0xF7}));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

TEST_F(BufferFileTest, ALoopOfLinksIsAnError)
{
    // The links point at each other, so following them never reaches a file. The save has to give
    // up with one error and leave the link in place.
    fs::create_symlink("b", Path("a"));
    fs::create_symlink("a", Path("b"));
    CBuffer buffer;
    buffer.SetData(Bytes{1});
    EXPECT_FALSE(buffer.SaveToFile(Path("a")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("a"))));
    EXPECT_EQ(errors, std::vector<std::string>{"Error Saving File"});
}

} // namespace
