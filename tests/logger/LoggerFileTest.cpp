#include <logger/LoggerError.h>
#include <logger/LoggerFile.h>

#include "LoggerFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace logger {
namespace {

using test::LoggerBytes;
using test::TempFolder;
using test::WriteBytes;

// The text of a path as the library's messages carry it.
std::string Utf8(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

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

// Thrown where this system cannot have the file that a case needs; the
// case is skipped with the reason.
struct NotOnThisSystem {
    const char *reason;
};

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

// Where the platforms differ: each preparer makes its file where it can and
// says why not elsewhere.
#ifdef _WIN32

std::filesystem::path Fifo(const TempFolder &)
{
    throw NotOnThisSystem{"FIFOs are POSIX files; Windows' pipes are the case NamedPipe"};
}

std::filesystem::path PosixDevice(const char *)
{
    throw NotOnThisSystem{"/dev is POSIX's; Windows' devices are the cases Nul, Con, Com1, ..."};
}

std::filesystem::path PosixBlockDevice(const TempFolder &)
{
    throw NotOnThisSystem{"/dev is POSIX's; Windows' disks are the case PhysicalDrive"};
}

std::filesystem::path Socket(const TempFolder &)
{
    throw NotOnThisSystem{"sockets in the file system are POSIX's"};
}

std::filesystem::path WindowsDevice(const char *name)
{
    return name;
}

// A pipe whose server stays there until the test program ends.
std::filesystem::path NamedPipe(const TempFolder &)
{
    static const std::wstring name =
        L"\\\\.\\pipe\\logger-test-" + std::to_wstring(::GetCurrentProcessId());
    static const HANDLE server = ::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE)
        throw std::runtime_error("CreateNamedPipeW failed");
    return name;
}

// std::filesystem of MinGW makes no links on Windows.
std::filesystem::path LinkTo(const TempFolder &folder, const std::filesystem::path &target)
{
    const std::filesystem::path path = folder.path() / "link.bin";
    if (!::CreateSymbolicLinkW(path.c_str(), target.c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        if (::GetLastError() == ERROR_PRIVILEGE_NOT_HELD)
            throw NotOnThisSystem{"symbolic links need developer mode or administrator rights"};
        throw std::runtime_error("CreateSymbolicLinkW failed");
    }
    return path;
}

bool UnderWine()
{
    // Wine's ntdll has this function, Windows' has not.
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::filesystem::path LinkLoop(const TempFolder &folder)
{
    if (UnderWine())
        throw NotOnThisSystem{"Wine reports a loop of links as missing, Windows as unresolvable"};
    return LinkTo(folder, folder.path() / "link.bin");
}

// A device behind a name that gives no hint of it. Wine's links lead to
// files only, but its drive Z: shows the host's devices.
std::filesystem::path LinkToNul(const TempFolder &folder)
{
    if (UnderWine())
        return "Z:\\dev\\null";
    return LinkTo(folder, WindowsDevice("\\\\.\\NUL"));
}

// A file of `size` bytes that takes no room on the disk. MinGW's
// resize_file refuses sizes beyond the free room.
std::filesystem::path Sparse(const TempFolder &folder, std::uintmax_t size)
{
    const std::filesystem::path path = folder.write("large.bin", {});
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + Utf8(path));
    DWORD ignored = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    const bool resized =
        ::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
    ::CloseHandle(file);
    if (!resized)
        throw std::runtime_error("cannot resize " + Utf8(path));
    return path;
}

std::filesystem::path UnreadableFile(const TempFolder &)
{
    throw NotOnThisSystem{
        "Windows grants reading by access control lists, which permissions() leaves"};
}

std::filesystem::path ProcFile(const char *)
{
    throw NotOnThisSystem{"/proc is Linux's"};
}

std::filesystem::path LongName(const TempFolder &)
{
    throw NotOnThisSystem{"Windows' limits on names depend on its long-path setting"};
}

std::filesystem::path LongPath(const TempFolder &)
{
    throw NotOnThisSystem{"Windows' limits on paths depend on its long-path setting"};
}

#else

std::filesystem::path Fifo(const TempFolder &folder)
{
    const std::filesystem::path path = folder.path() / "fifo.bin";
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    return path;
}

std::filesystem::path PosixDevice(const char *name)
{
    return name;
}

std::filesystem::path WindowsDevice(const char *)
{
    throw NotOnThisSystem{"NUL, CON, COM1 and CONIN$ are devices on Windows only"};
}

// A disk or loop device, looked at but never opened.
std::filesystem::path PosixBlockDevice(const TempFolder &)
{
    for (const char *name : {"/dev/loop0", "/dev/vda", "/dev/sda", "/dev/nvme0n1"}) {
        struct stat info {};
        if (::stat(name, &info) == 0 && S_ISBLK(info.st_mode))
            return name;
    }
    throw NotOnThisSystem{"no block device in /dev"};
}

// A socket's name in the folder, which stays when the socket is closed.
std::filesystem::path Socket(const TempFolder &folder)
{
    const std::filesystem::path path = folder.path() / "socket.bin";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path)
        throw NotOnThisSystem{"the folder's path is too long for a socket's name"};
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        socket >= 0
        && ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (socket >= 0)
        ::close(socket);
    if (!bound)
        throw std::runtime_error("cannot bind a socket");
    return path;
}

std::filesystem::path NamedPipe(const TempFolder &)
{
    throw NotOnThisSystem{"\\\\.\\pipe\\ is Windows'; POSIX pipes are the case Fifo"};
}

std::filesystem::path LinkTo(const TempFolder &folder, const std::filesystem::path &target)
{
    const std::filesystem::path path = folder.path() / "link.bin";
    std::filesystem::create_symlink(target, path);
    return path;
}

std::filesystem::path LinkLoop(const TempFolder &folder)
{
    return LinkTo(folder, folder.path() / "link.bin");
}

std::filesystem::path LinkToNul(const TempFolder &folder)
{
    return LinkTo(folder, WindowsDevice("\\\\.\\NUL"));
}

// A file of `size` bytes that takes no room on the disk.
std::filesystem::path Sparse(const TempFolder &folder, std::uintmax_t size)
{
    const std::filesystem::path path = folder.write("large.bin", {});
    std::filesystem::resize_file(path, size);
    return path;
}

std::filesystem::path UnreadableFile(const TempFolder &folder)
{
    if (::geteuid() == 0)
        throw NotOnThisSystem{"root reads every file"};
    const std::filesystem::path path = folder.write("secret.bin", LoggerBytes(10, {{}}));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    return path;
}

std::filesystem::path ProcFile(const char *name)
{
    return name;
}

// A name longer than any file system's 255 bytes.
std::filesystem::path LongName(const TempFolder &folder)
{
    return folder.path() / std::string(300, 'n');
}

// Short names, but more than PATH_MAX bytes in all.
std::filesystem::path LongPath(const TempFolder &folder)
{
    std::filesystem::path path = folder.path();
    while (path.native().size() <= 4096)
        path /= std::string(200, 'd');
    return path / "ride.bin";
}

#endif

const ErrorCase errorCases[] = {
    {"Missing", [](const TempFolder &f) { return f.path() / "none.bin"; },
     LoggerErrorReason::Missing},
    {"DanglingLink", [](const TempFolder &f) { return LinkTo(f, f.path() / "none.bin"); },
     LoggerErrorReason::Missing},
    {"FileAsFolder", [](const TempFolder &f) { return Bytes(f, 8) / "f.bin"; },
     LoggerErrorReason::Missing},
    {"LinkLoop", LinkLoop, LoggerErrorReason::CannotOpen},
    {"LongName", LongName, LoggerErrorReason::NameTooLong},
    {"LongPath", LongPath, LoggerErrorReason::NameTooLong},
    {"Directory", [](const TempFolder &f) { return f.path(); }, LoggerErrorReason::Directory},
    // Opening a FIFO for reading would wait for a writer: it must come back at once.
    {"Fifo", Fifo, LoggerErrorReason::Pipe},
    {"DevZero", [](const TempFolder &) { return PosixDevice("/dev/zero"); },
     LoggerErrorReason::CharacterDevice},
    {"DevNull", [](const TempFolder &) { return PosixDevice("/dev/null"); },
     LoggerErrorReason::CharacterDevice},
    {"LinkToDevZero", [](const TempFolder &f) { return LinkTo(f, PosixDevice("/dev/zero")); },
     LoggerErrorReason::CharacterDevice},
    {"BlockDevice", PosixBlockDevice, LoggerErrorReason::BlockDevice},
    {"Socket", Socket, LoggerErrorReason::Socket},
    // Windows' devices, by their reserved names in any case (nul also in a
    // folder) and behind a link; opening a serial port could wait.
    {"Nul", [](const TempFolder &) { return WindowsDevice("NUL"); },
     LoggerErrorReason::CharacterDevice},
    {"NulInFolder", [](const TempFolder &f) { return f.path() / WindowsDevice("nul"); },
     LoggerErrorReason::CharacterDevice},
    {"Con", [](const TempFolder &) { return WindowsDevice("CON"); },
     LoggerErrorReason::CharacterDevice},
    {"ConsoleInput", [](const TempFolder &) { return WindowsDevice("CONIN$"); },
     LoggerErrorReason::CharacterDevice},
    {"Com1", [](const TempFolder &) { return WindowsDevice("COM1"); },
     LoggerErrorReason::CharacterDevice},
    {"PhysicalDrive", [](const TempFolder &) { return WindowsDevice("\\\\.\\PhysicalDrive0"); },
     LoggerErrorReason::BlockDevice},
    {"LinkToNul", LinkToNul, LoggerErrorReason::CharacterDevice},
    {"NamedPipe", NamedPipe, LoggerErrorReason::Pipe},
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
    std::filesystem::path path;
    try {
        path = GetParam().prepare(folder);
    } catch (const NotOnThisSystem &notHere) {
        GTEST_SKIP() << notHere.reason;
    }
    const auto error = Refusal([&path] { ReadLoggerFile(path); });
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), GetParam().reason);
    EXPECT_EQ(error->path(), path);
    EXPECT_NE(std::string(error->what()).find(Utf8(path)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(, ReadError, testing::ValuesIn(errorCases),
                         [](const auto &tested) { return std::string(tested.param.name); });

TEST(ReadLoggerFile, UnreadableFileIsRefusedForPermission)
{
    const TempFolder folder;
    std::filesystem::path path;
    try {
        path = UnreadableFile(folder);
    } catch (const NotOnThisSystem &notHere) {
        GTEST_SKIP() << notHere.reason;
    }
    const auto error = Refusal([&path] { ReadLoggerFile(path); });
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), LoggerErrorReason::NoPermission);
}

#ifndef _WIN32
// With every descriptor the process may have in use, the file cannot be
// opened; that is no fault of the file.
TEST(ReadLoggerFile, NoDescriptorLeftIsNamedAsSuch)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check the "
                    "error the read throws";
#endif
    const TempFolder folder;
    const std::filesystem::path path = folder.path() / "ride.bin";
    WriteBytes(path, LoggerBytes(10, {{600, 1}}));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    std::vector<int> spent;
    rlimit tight = before;
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (int fd; (fd = ::dup(0)) >= 0;)
        spent.push_back(fd);
    const auto error = Refusal([&path] { ReadLoggerFile(path); });
    for (const int fd : spent)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), LoggerErrorReason::TooManyOpenFiles);
}
#endif

// The size the file system reports is only a hint: here it is 0 for a file
// with content, as it can be for a file that grows while it is read.
TEST(ReadLoggerFile, ReadsTheBytesReallyThereNotTheReportedSize)
{
    std::filesystem::path path;
    try {
        path = ProcFile("/proc/self/status");
    } catch (const NotOnThisSystem &notHere) {
        GTEST_SKIP() << notHere.reason;
    }
    const LoggerFile file = ReadLoggerFile(path);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    const std::string text(file.bytes().begin(), file.bytes().end());
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
}

// Reported as empty but longer than the limit when read, like a file that
// grows past the limit while it is read.
TEST(ReadLoggerFile, RefusesBytesPastTheLimitWhateverTheReportedSize)
{
    std::filesystem::path path;
    try {
        path = ProcFile("/proc/kallsyms");
    } catch (const NotOnThisSystem &notHere) {
        GTEST_SKIP() << notHere.reason;
    }
    std::ifstream in(path, std::ios::binary);
    in.ignore(std::numeric_limits<std::streamsize>::max());
    if (!in.eof() || static_cast<std::uintmax_t>(in.gcount()) <= MaxFileSize)
        GTEST_SKIP() << "needs a file reported empty and longer than the limit";
    const auto error = Refusal([&path] { ReadLoggerFile(path); });
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), LoggerErrorReason::TooLarge);
}

// Windows opens a name by its UTF-16 text, POSIX by its bytes (here UTF-8):
// either way, characters beyond any code page reach the file and come back
// in the error.
TEST(ReadLoggerFile, OpensNamesBeyondAnyCodePage)
{
    const TempFolder folder;
    const std::filesystem::path path =
        folder.path() / std::filesystem::path(u8"Fahrt über die Brücke 測定 🚀.bin");
    WriteBytes(path, LoggerBytes(10, {{600, 1}}));
    EXPECT_EQ(ReadLoggerFile(path).record(1).zCount, 600);

    const std::filesystem::path missing = folder.path() / std::filesystem::path(u8"Größe 測定.bin");
    const auto error = Refusal([&missing] { ReadLoggerFile(missing); });
    ASSERT_TRUE(error) << "read succeeded";
    EXPECT_EQ(error->reason(), LoggerErrorReason::Missing);
    EXPECT_EQ(error->path(), missing);
    EXPECT_NE(std::string(error->what()).find("Größe 測定.bin"), std::string::npos);
}

// Only the names themselves are reserved on Windows, not names that begin
// like them.
TEST(ReadLoggerFile, NamesThatBeginLikeDevicesAreFiles)
{
    const TempFolder folder;
    for (const char *name :
         {"console.bin", "nullpunkt.bin", "com10.bin", "aux_2.bin", "prn-1.bin"}) {
        const std::filesystem::path path = folder.write(name, LoggerBytes(10, {{600, 1}}));
        EXPECT_EQ(ReadLoggerFile(path).record(1).zCount, 600) << name;
    }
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
