#pragma once

#include <filesystem>
#include <stdexcept>

namespace logger {

// Why a logger file could not be evaluated. The window turns the reason into
// a message for the user; the library itself shows nothing.
enum class LoggerErrorReason {
    CannotOpen,     // missing, no permission, a link loop, ...
    CannotRead,     // opened, but reading failed
    NotRegularFile, // directory, FIFO, device, socket
    TooShort,       // fewer than 4 bytes: not even a header
    TooLarge,       // over MaxFileSize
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
