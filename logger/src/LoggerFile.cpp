#include <logger/LoggerFile.h>

#include <logger/LoggerError.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace logger {

namespace {

std::string ReasonText(LoggerErrorReason reason)
{
    switch (reason) {
    case LoggerErrorReason::Missing:
        return "no such logger file";
    case LoggerErrorReason::NoPermission:
        return "no permission to read logger file";
    case LoggerErrorReason::CannotOpen:
        return "cannot open logger file";
    case LoggerErrorReason::CannotRead:
        return "cannot read logger file";
    case LoggerErrorReason::Directory:
        return "a directory, not a logger file";
    case LoggerErrorReason::SpecialFile:
        return "not a regular file";
    case LoggerErrorReason::TooShort:
        return "logger file shorter than its 4-byte header";
    case LoggerErrorReason::TooLarge:
        return "logger file larger than " + std::to_string(MaxFileSize) + " bytes";
    }
    return "logger file error";
}

std::string Message(LoggerErrorReason reason, const std::filesystem::path &path)
{
    std::string text = ReasonText(reason);
    if (!path.empty())
        text += ": " + path.string();
    return text;
}

// The reason for an errno of stat or open.
LoggerErrorReason OpenFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return LoggerErrorReason::Missing;
    case EACCES:
    case EPERM:
        return LoggerErrorReason::NoPermission;
    default:
        return LoggerErrorReason::CannotOpen;
    }
}

LoggerErrorReason NotRegular(bool directory)
{
    return directory ? LoggerErrorReason::Directory : LoggerErrorReason::SpecialFile;
}

// Closes the descriptor on every way out of ReadLoggerFile.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const noexcept { return m_fd; }

private:
    int m_fd;
};

} // namespace

LoggerError::LoggerError(LoggerErrorReason reason, std::filesystem::path path)
    : std::runtime_error(Message(reason, path)), m_reason(reason), m_path(std::move(path))
{}

LoggerFile::LoggerFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes))
{
    if (m_bytes.size() < HeaderSize)
        throw LoggerError(LoggerErrorReason::TooShort, {});
    if (m_bytes.size() > MaxFileSize)
        throw LoggerError(LoggerErrorReason::TooLarge, {});
}

LoggerFile ReadLoggerFile(const std::filesystem::path &path)
{
    // Look before opening: opening a FIFO could block, and a device such as
    // /dev/zero must never be read.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        throw LoggerError(error ? OpenFailure(error.value()) : LoggerErrorReason::Missing, path);
    if (!std::filesystem::is_regular_file(status))
        throw LoggerError(NotRegular(std::filesystem::is_directory(status)), path);

    // O_NONBLOCK keeps a FIFO swapped in after the check from blocking the
    // open; fstat then judges what was really opened.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw LoggerError(OpenFailure(errno), path);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw LoggerError(LoggerErrorReason::CannotRead, path);
    if (!S_ISREG(info.st_mode))
        throw LoggerError(NotRegular(S_ISDIR(info.st_mode)), path);
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > MaxFileSize)
        throw LoggerError(LoggerErrorReason::TooLarge, path);

    // The size is only a hint: the file may shrink or grow while it is read.
    // One byte more than the limit is enough to see that it grew past it.
    constexpr std::size_t readLimit = MaxFileSize + 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() == readLimit)
                break;
            bytes.resize(std::min(readLimit, 2 * bytes.size()));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw LoggerError(LoggerErrorReason::CannotRead, path);
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);

    try {
        return LoggerFile(std::move(bytes));
    } catch (const LoggerError &e) {
        throw LoggerError(e.reason(), path);
    }
}

} // namespace logger
