#include <logger/LoggerError.h>
#include <logger/LoggerFile.h>

#include "LoggerFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace logger {
namespace {

using test::LoggerBytes;
using test::TempFolder;

// Byte i holds a value derived from i, so every record is different.
std::vector<std::uint8_t> PatternBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// The LoggerError that read throws, none when it succeeds.
template <class Read>
std::optional<LoggerError> Refusal(Read read)
{
    try {
        read();
    } catch (const LoggerError &e) {
        return e;
    }
    return std::nullopt;
}

struct LengthCase {
    std::size_t fileSize;
    std::size_t recordCount;
};

class FileLength : public testing::TestWithParam<LengthCase> {};

TEST_P(FileLength, RecordCountFollowsFromLengthAlone)
{
    const TempFolder folder;
    const std::vector<std::uint8_t> bytes = PatternBytes(GetParam().fileSize);
    const LoggerFile file = ReadLoggerFile(folder.write("f.bin", bytes));

    EXPECT_EQ(file.bytes(), bytes);
    ASSERT_EQ(file.recordCount(), GetParam().recordCount);
    EXPECT_EQ(file.intervalCode(), bytes[1]);
    const std::size_t n = file.recordCount();
    if (n > 0) {
        const std::size_t at = 4 * n;
        EXPECT_EQ(file.record(n).zCount, bytes[at] << 8 | bytes[at + 1]);
        EXPECT_EQ(file.record(n).xCount, bytes[at + 2] << 8 | bytes[at + 3]);
    }
}

INSTANTIATE_TEST_SUITE_P(, FileLength,
                         testing::Values(LengthCase{4, 0}, LengthCase{5, 0}, LengthCase{7, 0},
                                         LengthCase{8, 1}, LengthCase{2052, 512},
                                         LengthCase{2053, 512}, LengthCase{2054, 512},
                                         LengthCase{2055, 512}, LengthCase{32767, 8190},
                                         LengthCase{32768, 8191}, LengthCase{40001, 9999},
                                         LengthCase{MaxFileSize, MaxFileSize / 4 - 1}));

struct CountCase {
    std::uint8_t high;
    std::uint8_t low;
    std::uint16_t count;
    bool valid;
};

class RawCount : public testing::TestWithParam<CountCase> {};

TEST_P(RawCount, IsBigEndianAndValidBelow1024)
{
    const CountCase c = GetParam();
    const LoggerFile file({0, 0, 0, 0, c.high, c.low, c.low, c.high});
    EXPECT_EQ(file.record(1).zCount, c.count);
    EXPECT_EQ(IsValidCount(file.record(1).zCount), c.valid);
    EXPECT_EQ(file.record(1).xCount, static_cast<std::uint16_t>(c.low << 8 | c.high));
}

INSTANTIATE_TEST_SUITE_P(
    , RawCount,
    testing::Values(CountCase{0x03, 0xFF, 1023, true}, CountCase{0x04, 0x00, 1024, false},
                    CountCase{0xFF, 0xFF, 65535, false}, CountCase{0x02, 0x00, 512, true},
                    CountCase{0x01, 0x00, 256, true}, CountCase{0x00, 0x00, 0, true}));

TEST(LoggerFileBytes, OutsideTheLimitsAreRefusedWithoutPath)
{
    for (std::size_t size = 0; size < 4; ++size) {
        const auto error = Refusal([size] { LoggerFile{std::vector<std::uint8_t>(size)}; });
        ASSERT_TRUE(error) << size << " bytes accepted";
        EXPECT_EQ(error->reason(), LoggerErrorReason::TooShort);
        EXPECT_TRUE(error->path().empty());
    }
    const auto error = Refusal([] { LoggerFile{std::vector<std::uint8_t>(MaxFileSize + 1)}; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), LoggerErrorReason::TooLarge);
}

// Each case prepares a path in the folder (or elsewhere) that must be refused.
struct ErrorCase {
    const char *name;
    std::filesystem::path (*prepare)(const TempFolder &);
    LoggerErrorReason reason;
};

std::filesystem::path Bytes(const TempFolder &folder, std::size_t size)
{
    return folder.write("short.bin", std::vector<std::uint8_t>(size, 0x02));
}

std::filesystem::path Sparse(const TempFolder &folder, std::uintmax_t size)
{
    const std::filesystem::path path = folder.write("large.bin", {});
    std::filesystem::resize_file(path, size);
    return path;
}

std::filesystem::path Fifo(const TempFolder &folder)
{
    const std::filesystem::path path = folder.path() / "fifo.bin";
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    return path;
}

std::filesystem::path LinkTo(const TempFolder &folder, const std::filesystem::path &target)
{
    const std::filesystem::path path = folder.path() / "link.bin";
    std::filesystem::create_symlink(target, path);
    return path;
}

const ErrorCase errorCases[] = {
    {"Missing", [](const TempFolder &f) { return f.path() / "none.bin"; },
     LoggerErrorReason::Missing},
    {"DanglingLink", [](const TempFolder &f) { return LinkTo(f, f.path() / "none.bin"); },
     LoggerErrorReason::Missing},
    {"FileAsFolder", [](const TempFolder &f) { return Bytes(f, 8) / "f.bin"; },
     LoggerErrorReason::Missing},
    {"LinkLoop", [](const TempFolder &f) { return LinkTo(f, f.path() / "link.bin"); },
     LoggerErrorReason::CannotOpen},
    {"Directory", [](const TempFolder &f) { return f.path(); }, LoggerErrorReason::Directory},
    // Opening a FIFO for reading would wait for a writer: it must come back at once.
    {"Fifo", Fifo, LoggerErrorReason::SpecialFile},
    {"DevZero", [](const TempFolder &) { return std::filesystem::path("/dev/zero"); },
     LoggerErrorReason::SpecialFile},
    {"DevNull", [](const TempFolder &) { return std::filesystem::path("/dev/null"); },
     LoggerErrorReason::SpecialFile},
    {"LinkToDevZero", [](const TempFolder &f) { return LinkTo(f, "/dev/zero"); },
     LoggerErrorReason::SpecialFile},
    {"Empty", [](const TempFolder &f) { return Bytes(f, 0); }, LoggerErrorReason::TooShort},
    {"OneByte", [](const TempFolder &f) { return Bytes(f, 1); }, LoggerErrorReason::TooShort},
    {"ThreeBytes", [](const TempFolder &f) { return Bytes(f, 3); }, LoggerErrorReason::TooShort},
    {"OneByteOverLimit", [](const TempFolder &f) { return Sparse(f, MaxFileSize + 1); },
     LoggerErrorReason::TooLarge},
    {"FiveMiB", [](const TempFolder &f) { return Sparse(f, 5 * 1024 * 1024); },
     LoggerErrorReason::TooLarge},
    // A sparse file this size would take minutes to read: refused from its size.
    {"OneTiB", [](const TempFolder &f) { return Sparse(f, std::uintmax_t{1} << 40); },
     LoggerErrorReason::TooLarge},
};

void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReadError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReadError, IsReportedWithReasonAndPath)
{
    const TempFolder folder;
    const std::filesystem::path path = GetParam().prepare(folder);
    const auto error = Refusal([&path] { ReadLoggerFile(path); });
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), GetParam().reason);
    EXPECT_EQ(error->path(), path);
    EXPECT_NE(std::string(error->what()).find(path.string()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(, ReadError, testing::ValuesIn(errorCases),
                         [](const auto &tested) { return std::string(tested.param.name); });

TEST(ReadLoggerFile, UnreadableFileIsRefusedForPermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const TempFolder folder;
    const std::filesystem::path path = folder.write("secret.bin", LoggerBytes(10, {{}}));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const auto error = Refusal([&path] { ReadLoggerFile(path); });
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), LoggerErrorReason::NoPermission);
}

// The size the file system reports is only a hint: here it is 0 for a file
// with content, as it can be for a file that grows while it is read.
TEST(ReadLoggerFile, ReadsTheBytesReallyThereNotTheReportedSize)
{
    const LoggerFile file = ReadLoggerFile("/proc/self/status");
    EXPECT_EQ(std::filesystem::file_size("/proc/self/status"), 0u);
    const std::string text(file.bytes().begin(), file.bytes().end());
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
}

// Reported as empty but longer than the limit when read, like a file that
// grows past the limit while it is read.
TEST(ReadLoggerFile, RefusesBytesPastTheLimitWhateverTheReportedSize)
{
    const std::filesystem::path path = "/proc/kallsyms";
    std::ifstream in(path, std::ios::binary);
    in.ignore(std::numeric_limits<std::streamsize>::max());
    if (!in.eof() || static_cast<std::uintmax_t>(in.gcount()) <= MaxFileSize)
        GTEST_SKIP() << "needs a file reported empty and longer than the limit";
    const auto error = Refusal([&path] { ReadLoggerFile(path); });
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), LoggerErrorReason::TooLarge);
}

TEST(ReadLoggerFile, ReadsTheFileAgainEveryTime)
{
    const TempFolder folder;
    const std::filesystem::path path = folder.write("f.bin", LoggerBytes(10, {{600, 1}}));
    EXPECT_EQ(ReadLoggerFile(path).record(1).zCount, 600);

    folder.write("f.bin", LoggerBytes(20, {{700, 2}, {}}));
    const LoggerFile changed = ReadLoggerFile(path);
    EXPECT_EQ(changed.intervalCode(), 20);
    EXPECT_EQ(changed.recordCount(), 2u);
    EXPECT_EQ(changed.record(1).zCount, 700);
}

} // namespace
} // namespace logger
