#include "LoggerBytes.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace logger::test {

namespace {

// A small linear congruential generator: the file must not change.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : m_state(seed) {}

    // -1, 0 or +1, mostly 0.
    int count()
    {
        m_state = (m_state * 1103515245 + 12345) % (std::uint64_t{1} << 31);
        constexpr std::array<int, 8> counts{0, 0, 0, 1, -1, 0, 1, -1};
        return counts[m_state >> 28];
    }

private:
    std::uint64_t m_state;
};

constexpr std::size_t Records = 512;
constexpr std::size_t RestBefore = 60;
constexpr std::size_t Coast = 160;

// Counts of Z above zero acceleration, record by record. A count of 512 is
// zero acceleration (gravity already taken off) and one count is 0.13 g. The
// rest window, records 1 to 19, averages exactly 512, so the evaluation's
// rest offset is zero and brake and rise cancel: the ride ends at rest, a few
// metres up.
std::vector<int> ZOffsets()
{
    // Sensor noise of one count in the rest window, summing to zero.
    std::vector<int> z{0, 1, 0, -1, 0, 0, 1, -1, 0, 0, 0, 1, 0, -1, 0, 1, -1, 0, 0};
    Noise noise(2052);
    while (z.size() < RestBefore)
        z.push_back(noise.count());
    // While the car speeds up: a ramp to 0.39 g and back; braking mirrors it.
    std::vector<int> push;
    for (const auto &[count, length] : {std::pair{1, 10}, {2, 20}, {3, 40}, {2, 20}, {1, 10}})
        push.insert(push.end(), static_cast<std::size_t>(length), count);
    z.insert(z.end(), push.begin(), push.end());
    for (std::size_t i = 0; i < Coast; ++i)
        z.push_back(noise.count());
    for (const int count : push)
        z.push_back(-count);
    while (z.size() < Records)
        z.push_back(noise.count());
    return z;
}

} // namespace

std::vector<RawRecord> ExampleRide()
{
    Noise lateral(4);
    std::vector<RawRecord> records;
    for (const int z : ZOffsets())
        records.push_back({static_cast<std::uint16_t>(512 + z),
                           static_cast<std::uint16_t>(512 + lateral.count())});
    return records;
}

} // namespace logger::test
