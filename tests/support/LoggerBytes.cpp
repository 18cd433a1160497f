#include "LoggerBytes.h"

#include <fstream>
#include <stdexcept>

namespace logger::test {

std::vector<std::uint8_t> LoggerBytes(std::uint8_t intervalCode,
                                      const std::vector<RawRecord> &records)
{
    std::vector<std::uint8_t> bytes{0, intervalCode, 0, 0};
    bytes.reserve(4 + 4 * records.size());
    for (const RawRecord &record : records) {
        for (const std::uint16_t count : {record.z, record.x}) {
            bytes.push_back(static_cast<std::uint8_t>(count >> 8));
            bytes.push_back(static_cast<std::uint8_t>(count & 0xFF));
        }
    }
    return bytes;
}

void WriteBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace logger::test
