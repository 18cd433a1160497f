#include "Fixtures.h"

#include "LoggerBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace bench {

namespace {

constexpr std::uint8_t IntervalCode = 10;
constexpr int RestZ = 520; // 1 g is about 7.7 counts above 512
constexpr int RestX = 512;
constexpr std::uint16_t Missing = 0xFFFF;

std::uint16_t Clamp(double count)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround(count), 0L, 1023L));
}

} // namespace

void WriteRecording(const std::filesystem::path &path, std::size_t records)
{
    std::mt19937 random(20261222);
    std::normal_distribution<double> noise(0.0, 1.2);
    std::uniform_int_distribution<int> restLength(200, 3000);
    std::uniform_int_distribution<int> motionLength(50, 600);
    std::uniform_int_distribution<int> motionKind(0, 2);
    std::uniform_real_distribution<double> strength(5.0, 80.0);
    std::uniform_int_distribution<int> missingChance(0, 4999);

    std::vector<logger::test::RawRecord> recording;
    recording.reserve(records);

    bool moving = false;
    while (recording.size() < records) {
        // Alternate rest and one motion: a lift (up, then braking), a drop
        // (free fall, then impact) or a shake (sine on both channels).
        const int length = moving ? motionLength(random) : restLength(random);
        const int kind = motionKind(random);
        const double size = strength(random);
        for (int i = 0; i < length && recording.size() < records; ++i) {
            const double phase = static_cast<double>(i) / length;
            double z = RestZ;
            double x = RestX;
            if (moving) {
                switch (kind) {
                case 0:
                    z += phase < 0.5 ? size * 0.3 : -size * 0.3;
                    break;
                case 1:
                    z = phase < 0.8 ? 512 : RestZ + size * std::sin((phase - 0.8) * 5 * M_PI);
                    break;
                default:
                    z += size * std::sin(phase * 12 * M_PI);
                    x += size * 0.5 * std::cos(phase * 12 * M_PI);
                    break;
                }
            }
            const std::uint16_t zCount =
                missingChance(random) == 0 ? Missing : Clamp(z + noise(random));
            const std::uint16_t xCount =
                missingChance(random) == 0 ? Missing : Clamp(x + noise(random));
            recording.push_back({zCount, xCount});
        }
        moving = !moving;
    }

    logger::test::WriteBytes(path, logger::test::LoggerBytes(IntervalCode, recording));
}

ScratchRecording::ScratchRecording(std::size_t records)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "loggerview-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    m_path = m_folder / "recording.bin";
    WriteRecording(m_path, records);
}

ScratchRecording::~ScratchRecording()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

Fixtures::Fixtures() : m_small(SmallRecords), m_large(LargeRecords)
{}

const std::filesystem::path &Fixtures::file(std::size_t records) const
{
    if (records == SmallRecords)
        return m_small.path();
    if (records == LargeRecords)
        return m_large.path();
    throw std::invalid_argument("no fixture of " + std::to_string(records) + " records");
}

} // namespace bench
