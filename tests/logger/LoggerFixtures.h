#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace logger::test {

struct RawRecord {
    std::uint16_t z = 512;
    std::uint16_t x = 512;
};

// Header with the interval code, then the records, big-endian.
inline std::vector<std::uint8_t> LoggerBytes(std::uint8_t intervalCode,
                                             const std::vector<RawRecord> &records)
{
    std::vector<std::uint8_t> bytes{0, intervalCode, 0, 0};
    for (const RawRecord &record : records) {
        bytes.push_back(static_cast<std::uint8_t>(record.z >> 8));
        bytes.push_back(static_cast<std::uint8_t>(record.z & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(record.x >> 8));
        bytes.push_back(static_cast<std::uint8_t>(record.x & 0xFF));
    }
    return bytes;
}

// The conversion of a count in its fixed order: two multiplications.
inline double Converted(int count)
{
    return (static_cast<double>(count - 512) * 0.13) * 9.807;
}

// A fresh folder for one test's files, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "logger-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path &path() const { return m_path; }

    std::filesystem::path write(const std::string &name,
                                const std::vector<std::uint8_t> &bytes) const
    {
        const std::filesystem::path file = m_path / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
        return file;
    }

private:
    std::filesystem::path m_path;
};

} // namespace logger::test
