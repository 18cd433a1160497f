#pragma once

#include <filesystem>
#include <stdexcept>

namespace logger {

// Why a logger file could not be evaluated. The window turns the reason into
// a message for the user; the library itself shows nothing. What is not a
// regular file is named by its kind, so that the user learns what it is.
enum class LoggerErrorReason {
    Missing,         // no such file, or a folder on the way is none
    NoPermission,    // the file or a folder on the way may not be read
    CannotOpen,      // any other failure to look at or open it: a link loop, ...
    CannotRead,      // opened, but reading failed
    Directory,       // a folder, not a file
    CharacterDevice, // /dev/null, a terminal; NUL, CON, COM1 on Windows
    BlockDevice,     // a disk or partition
    Pipe,            // a FIFO or named pipe
    Socket,
    SpecialFile,      // not a regular file, of no kind above
    TooShort,         // fewer than 4 bytes: not even a header
    TooLarge,         // over MaxFileSize
    NameTooLong,      // the path or one of its names is longer than the system takes
    TooManyOpenFiles, // the process or the system has no file descriptor to spare
};

class LoggerError : public std::runtime_error {
public:
    LoggerError(LoggerErrorReason reason, std::filesystem::path path);

    LoggerErrorReason reason() const noexcept { return m_reason; }
    // Empty for a file built from bytes in memory.
    const std::filesystem::path &path() const noexcept { return m_path; }

private:
    LoggerErrorReason m_reason;
    std::filesystem::path m_path;
};

} // namespace logger
