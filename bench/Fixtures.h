#pragma once

#include <cstddef>
#include <filesystem>

namespace bench {

inline constexpr std::size_t SmallRecords = 8190;      // the largest file of the original format
inline constexpr std::size_t LargeRecords = 1'000'000; // about 2.8 hours at interval code 10

// A temporary folder with one generated recording per size, removed on destruction.
class Fixtures {
public:
    Fixtures();
    Fixtures(const Fixtures &) = delete;
    Fixtures &operator=(const Fixtures &) = delete;
    ~Fixtures();

    // The recording of `records` records; SmallRecords and LargeRecords only.
    const std::filesystem::path &file(std::size_t records) const;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_small;
    std::filesystem::path m_large;
};

// Writes a recording at interval code 10: a resting logger (Z near 1 g) with
// sensor noise, interrupted by lifts, drops and shakes, and a rare missing
// sample. The first records of every size are the same.
void WriteRecording(const std::filesystem::path &path, std::size_t records);

} // namespace bench
