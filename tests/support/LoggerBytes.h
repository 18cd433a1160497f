#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The one writer of the logger's byte format, for tests, benchmarks and the
// example recording.
namespace logger::test {

struct RawRecord {
    std::uint16_t z = 512;
    std::uint16_t x = 512;
};

// A four-byte header whose second byte is the interval code, then each
// record's Z and x count, big-endian.
std::vector<std::uint8_t> LoggerBytes(std::uint8_t intervalCode,
                                      const std::vector<RawRecord> &records);

// Writes the bytes to path, replacing what is there. Throws std::runtime_error.
void WriteBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

// examples/ride.bin: a lift ride of about 7 m up, 512 records at interval
// code 10 (10.24 ms), the same on every call.
inline constexpr std::uint8_t ExampleRideIntervalCode = 10;
std::vector<RawRecord> ExampleRide();

} // namespace logger::test
