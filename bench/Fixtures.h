#pragma once

#include <cstddef>
#include <filesystem>

namespace bench {

inline constexpr std::size_t SmallRecords = 8190;      // the largest file of the original format
inline constexpr std::size_t LargeRecords = 1'000'000; // about 2.8 hours at interval code 10

// A generated recording of any size in a folder of its own, removed on
// destruction.
class ScratchRecording {
public:
    explicit ScratchRecording(std::size_t records);
    ScratchRecording(const ScratchRecording &) = delete;
    ScratchRecording &operator=(const ScratchRecording &) = delete;
    ~ScratchRecording();

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

// One generated recording per size.
class Fixtures {
public:
    Fixtures();

    // The recording of `records` records; SmallRecords and LargeRecords only.
    const std::filesystem::path &file(std::size_t records) const;

private:
    ScratchRecording m_small;
    ScratchRecording m_large;
};

// Writes a recording at interval code 10: a resting logger (Z near 1 g) with
// sensor noise, interrupted by lifts, drops and shakes, and a rare missing
// sample. The first records of every size are the same.
void WriteRecording(const std::filesystem::path &path, std::size_t records);

} // namespace bench
