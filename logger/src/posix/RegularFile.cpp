#include "RegularFile.h"

#include <cerrno>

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

// What a file that is not a regular one is, by the type bits of its mode.
LoggerErrorReason NotRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return LoggerErrorReason::Directory;
    if (S_ISCHR(mode))
        return LoggerErrorReason::CharacterDevice;
    if (S_ISBLK(mode))
        return LoggerErrorReason::BlockDevice;
    if (S_ISFIFO(mode))
        return LoggerErrorReason::Pipe;
    if (S_ISSOCK(mode))
        return LoggerErrorReason::Socket;
    return LoggerErrorReason::SpecialFile;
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
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw LoggerError(OpenFailure(errno), path);
    if (!S_ISREG(info.st_mode))
        throw LoggerError(NotRegular(info.st_mode), path);

    // O_NONBLOCK keeps a FIFO swapped in after the check from blocking the
    // open; fstat then judges what was really opened.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw LoggerError(OpenFailure(errno), path);
    if (::fstat(file.get(), &info) != 0)
        throw LoggerError(LoggerErrorReason::CannotRead, path);
    if (!S_ISREG(info.st_mode))
        throw LoggerError(NotRegular(info.st_mode), path);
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
