#include "RegularFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace logger::detail {

namespace {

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
    case ENAMETOOLONG:
        return LoggerErrorReason::NameTooLong;
    case EMFILE:
    case ENFILE:
        return LoggerErrorReason::TooManyOpenFiles;
    default:
        return LoggerErrorReason::CannotOpen;
    }
}

LoggerErrorReason NotRegular(bool directory)
{
    return directory ? LoggerErrorReason::Directory : LoggerErrorReason::SpecialFile;
}

// Closes the descriptor on every way out of ReadRegularFile.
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

std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path &path)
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

    return ReadToEnd(static_cast<std::uintmax_t>(info.st_size),
                     [&](std::uint8_t *buffer, std::size_t size) {
                         for (;;) {
                             const ssize_t got = ::read(file.get(), buffer, size);
                             if (got >= 0)
                                 return static_cast<std::size_t>(got);
                             if (errno != EINTR)
                                 throw LoggerError(LoggerErrorReason::CannotRead, path);
                         }
                     });
}

} // namespace logger::detail
