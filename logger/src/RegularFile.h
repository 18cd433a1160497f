#pragma once

#include <logger/LoggerError.h>
#include <logger/LoggerFile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// The one call into the operating system's files, one source file per
// platform (posix/, windows/); the rest of the reader is the same everywhere.
namespace logger::detail {

// The content of the regular file at `path`, from disk, up to one byte more
// than MaxFileSize (which shows the caller that it is too large). Throws
// LoggerError: a path that names no regular file (a FIFO or pipe is never
// waited for, a device never read) or one whose reported size is over
// MaxFileSize is refused before any byte is read.
std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path &path);

// Reads with readSome(buffer, size), which returns the bytes it read, 0 at
// the end of the file, until the end or one byte past MaxFileSize. The size
// the file system reports (at most MaxFileSize) is only a hint: the file may
// shrink or grow while it is read.
template <class ReadSome>
std::vector<std::uint8_t> ReadToEnd(std::uintmax_t reportedSize, ReadSome readSome)
{
    constexpr std::size_t readLimit = MaxFileSize + 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reportedSize) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() == readLimit)
                break;
            bytes.resize(std::min(readLimit, 2 * bytes.size()));
        }
        const std::size_t got = readSome(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace logger::detail
