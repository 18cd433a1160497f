#pragma once

#include <logger/MotionEvaluation.h>

#include <cmath>
#include <cstdint>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace logger::detail {

// Room for n elements. A million records fill about 64 MB; huge pages spare
// the page faults that would otherwise cost more than the evaluation itself.
template <class T>
void ReserveRecords(std::vector<T> &vector, std::size_t n)
{
    vector.reserve(n);
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
    auto begin = reinterpret_cast<std::uintptr_t>(vector.data());
    auto end = begin + vector.capacity() * sizeof(T);
    begin = (begin + hugePage - 1) & ~(hugePage - 1);
    end &= ~(hugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

inline constexpr std::size_t RestWindowEnd = 20; // records 1 to 19 form the rest window
inline constexpr double DeadBand = 1.5;          // m/s²

// Two multiplications from left to right, never one by a combined factor.
inline double Acceleration(std::uint16_t count)
{
    return (static_cast<double>(static_cast<int>(count) - 512) * 0.13) * StandardGravity;
}

// The interval code counts steps of 1.024 ms.
inline double SampleInterval(std::uint8_t intervalCode)
{
    return static_cast<double>(intervalCode) * 0.001024;
}

// Evaluates every record in file order and hands each one's values to
// onRecord(r, sample); returns the evaluation without its samples.
template <class OnRecord>
MotionEvaluation EvaluateSteps(const LoggerFile &file, OnRecord &&onRecord)
{
    MotionEvaluation result;
    const double dt = SampleInterval(file.intervalCode());
    result.sampleInterval = dt;
    result.measuringTime = 512 * dt;

    double heldZ = 0;
    double restSum = 0;
    double v = 0;
    double h = 0;
    // The maxima live in registers and are chosen without branches: a wandering
    // height sets a new largest value at no predictable record.
    double maxZAccel = 0;
    double maxSpeed = 0;
    double maxHeight = 0;
    const std::size_t n = file.recordCount();
    for (std::size_t r = 1; r <= n; ++r) {
        const LoggerRecord record = file.record(r);
        MotionSample sample;
        if (IsValidCount(record.zCount)) {
            const double a = Acceleration(record.zCount);
            heldZ = a;
            sample.zValid = true;
            sample.zAccel = a;
            maxZAccel = std::fabs(a) > std::fabs(maxZAccel) ? a : maxZAccel;
        }
        if (IsValidCount(record.xCount)) {
            sample.xValid = true;
            sample.xAccel = Acceleration(record.xCount);
        }

        if (r < RestWindowEnd) {
            restSum = restSum + heldZ;
        } else {
            // The 19 rest values are divided by 20, not by 19.
            const double offset = restSum / 20;
            const double d = heldZ - offset;
            // Inside the dead band the step is ±0, which leaves v as it is (v is
            // never -0); no branch, as noisy counts would defeat its prediction.
            const double outsideDeadBand = std::fabs(d) > DeadBand ? 1.0 : 0.0;
            v = v + d * dt * outsideDeadBand;
            h = h + v * dt;
            maxSpeed = std::fabs(v) > std::fabs(maxSpeed) ? v : maxSpeed;
            maxHeight = std::fabs(h) > std::fabs(maxHeight) ? h : maxHeight;
            sample.integrated = true;
            sample.speed = v;
            sample.height = h;
        }
        onRecord(r, sample);
    }
    result.maxZAccel = maxZAccel;
    // Only a speed other than 0 ever becomes the largest (v is never -0).
    if (maxSpeed != 0)
        result.maxSpeed = maxSpeed;
    result.maxHeight = maxHeight;
    result.finalSpeed = v;
    result.finalHeight = h;
    return result;
}

} // namespace logger::detail
