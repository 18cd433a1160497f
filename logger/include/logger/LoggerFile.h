#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace logger {

// One record: two big-endian raw counts.
struct LoggerRecord {
    std::uint16_t zCount = 0;
    std::uint16_t xCount = 0;
};

// A raw count is a 10-bit sample; 1024 and above marks it as missing.
constexpr bool IsValidCount(std::uint16_t count) noexcept
{
    return count < 1024;
}

// Files up to this size are evaluated in full (about a million records);
// record numbers are not limited to 16 bits.
inline constexpr std::uintmax_t MaxFileSize = 4 * 1024 * 1024;
inline constexpr std::size_t HeaderSize = 4;
inline constexpr std::size_t RecordSize = 4;

// One logger file held in memory: byte i of `bytes` is file offset i.
class LoggerFile {
public:
    // Throws LoggerError (TooShort, TooLarge) for a buffer outside the format.
    explicit LoggerFile(std::vector<std::uint8_t> bytes);

    const std::vector<std::uint8_t> &bytes() const noexcept { return m_bytes; }
    std::uint8_t intervalCode() const noexcept { return m_bytes[1]; }
    std::size_t recordCount() const noexcept { return m_bytes.size() / RecordSize - 1; }
    // r from 1 to recordCount().
    LoggerRecord record(std::size_t r) const noexcept
    {
        const std::uint8_t *p = m_bytes.data() + RecordSize * r;
        return {static_cast<std::uint16_t>(p[0] << 8 | p[1]),
                static_cast<std::uint16_t>(p[2] << 8 | p[3])};
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads the whole file at `path`, from disk every time. Throws LoggerError; a
// path that is not a regular file (a FIFO is never waited for, a device never
// read) or is over MaxFileSize is refused before any byte is read. The bytes
// are those read up to the end of the file, also when its size changes while
// it is read.
LoggerFile ReadLoggerFile(const std::filesystem::path &path);

} // namespace logger
