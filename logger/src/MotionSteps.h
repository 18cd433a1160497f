#pragma once

#include <logger/MotionEvaluation.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace logger::detail {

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

// The change of speed, d × dt, or inside the dead band d × dt × 0, which is
// ±0 and leaves v as it is (v is never -0), as +0 does. Masked to +0 with
// bits rather than chosen: the compiler would make a branch of a choice,
// mispredicted on noisy counts (benchmark Evaluate: 1.6 times the time).
inline double DeadBandStep(double d, double dt)
{
    const auto outsideDeadBand =
        std::uint64_t{0} - static_cast<std::uint64_t>(std::fabs(d) > DeadBand);
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d * dt) & outsideDeadBand);
}

// What the evaluation carries from one record to the next. A copy taken
// between two records continues exactly as the original would.
class MotionIntegrator {
public:
    explicit MotionIntegrator(double sampleInterval) : m_dt(sampleInterval)
    {
        for (std::size_t count = 0; count < CountRange; ++count)
            m_acceleration[count] = Acceleration(static_cast<std::uint16_t>(count));
    }

    // Records begin..end-1 (from 1), continuing from the record before begin;
    // hands each one's values to onSample(r, sample).
    template <class OnSample>
    void run(const LoggerFile &file, std::size_t begin, std::size_t end, OnSample &&onSample)
    {
        // Locals rather than members, so that they stay in registers while
        // onSample writes rows (benchmark Evaluate).
        const double dt = m_dt;
        double heldZ = m_heldZ;
        double heldStep = m_heldStep;
        double restSum = m_restSum;
        double v = m_speed;
        double h = m_height;
        std::size_t r = begin;
        for (; r < std::min(end, RestWindowEnd); ++r) {
            const MotionSample sample = converted(file.record(r), heldZ);
            restSum = restSum + heldZ;
            onSample(r, sample);
            if (r + 1 == RestWindowEnd) {
                // The 19 rest values are divided by 20, not by 19.
                const double offset = restSum / 20;
                makeSpeedSteps(offset);
                heldStep = DeadBandStep(heldZ - offset, dt);
            }
        }
        for (; r < end; ++r) {
            const LoggerRecord record = file.record(r);
            MotionSample sample = converted(record, heldZ);
            // The change of speed depends on the Z count held alone: looked
            // up rather than worked out (benchmark Evaluate).
            if (sample.zValid)
                heldStep = m_speedStep[record.zCount];
            v = v + heldStep;
            h = h + v * dt;
            sample.integrated = true;
            sample.speed = v;
            sample.height = h;
            onSample(r, sample);
        }
        m_heldZ = heldZ;
        m_heldStep = heldStep;
        m_restSum = restSum;
        m_speed = v;
        m_height = h;
    }

    // Records begin..end-1 like run(), without their samples. Out of line on
    // purpose: inlined into a large caller, the running values end up in
    // memory, which makes each record wait for a store and a load (benchmark
    // Evaluate of a million records, whose parts wait for this).
    void skip(const LoggerFile &file, std::size_t begin, std::size_t end);

    double sampleInterval() const { return m_dt; }
    double speed() const { return m_speed; }
    double height() const { return m_height; }

private:
    static constexpr std::size_t CountRange = 1024; // the valid counts

    // The record's accelerations; a missing Z count holds the last valid one.
    MotionSample converted(LoggerRecord record, double &heldZ) const
    {
        MotionSample sample;
        if (IsValidCount(record.zCount)) {
            heldZ = m_acceleration[record.zCount];
            sample.zValid = true;
            sample.zAccel = heldZ;
        }
        if (IsValidCount(record.xCount)) {
            sample.xValid = true;
            sample.xAccel = m_acceleration[record.xCount];
        }
        return sample;
    }

    // d × dt, or 0 in the dead band, of each Z count held, d its
    // acceleration less the offset of the rest window.
    void makeSpeedSteps(double offset)
    {
        for (std::size_t count = 0; count < CountRange; ++count)
            m_speedStep[count] = DeadBandStep(m_acceleration[count] - offset, m_dt);
    }

    double m_dt;
    double m_heldZ = 0;
    double m_heldStep = 0; // of m_heldZ, once the rest window is over
    double m_restSum = 0;
    double m_speed = 0;
    double m_height = 0;
    std::array<double, CountRange> m_acceleration; // by count
    std::array<double, CountRange> m_speedStep;    // by Z count, once the rest window is over
};

// The value of largest magnitude, the first one where several tie. The
// magnitude is kept apart, so that each record waits for one comparison only
// instead of taking the magnitude of the value so far first (benchmark
// Evaluate).
struct LargestValue {
    double value = 0;
    double magnitude = 0;

    void take(double x)
    {
        const double m = std::fabs(x);
        value = m > magnitude ? x : value;
        magnitude = m > magnitude ? m : magnitude;
    }
    // The `count` values that follow the ones taken so far, the largest of
    // whose magnitudes is `largest`. Found while the values are made, that
    // leaves only the first value of that magnitude to look for, and only
    // where it is larger than the one so far (benchmark Evaluate).
    void takeLargestOf(const double *values, std::size_t count, double largest)
    {
        if (!(largest > magnitude))
            return;
        std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
        // Where the values grow, as a height often does, most blocks hold a
        // new largest one, near their end: four values are compared at a
        // time up to the four that hold it (benchmark Evaluate).
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d target = _mm_set1_pd(largest);
        for (; i + 4 <= count; i += 4) {
            const __m128d low = _mm_andnot_pd(sign, _mm_loadu_pd(values + i));
            const __m128d high = _mm_andnot_pd(sign, _mm_loadu_pd(values + i + 2));
            if (_mm_movemask_pd(_mm_or_pd(_mm_cmpeq_pd(low, target), _mm_cmpeq_pd(high, target)))
                != 0)
                break;
        }
#endif
        while (std::fabs(values[i]) != largest)
            ++i;
        value = values[i];
        magnitude = largest;
    }
    // The largest of the records that follow these ones.
    void takeLater(const LargestValue &later)
    {
        if (later.magnitude > magnitude)
            *this = later;
    }
};

struct MotionMaxima {
    LargestValue zAccel;
    LargestValue speed; // only a speed other than 0 ever becomes the largest
    LargestValue height;

    // A missing value is 0, which never becomes the largest.
    void take(const MotionSample &sample)
    {
        zAccel.take(sample.zAccel);
        speed.take(sample.speed);
        height.take(sample.height);
    }
    void takeLater(const MotionMaxima &later)
    {
        zAccel.takeLater(later.zAccel);
        speed.takeLater(later.speed);
        height.takeLater(later.height);
    }
};

// The evaluation without its samples, from the maxima of all records and the
// state after the last one.
inline MotionEvaluation Summary(const MotionMaxima &maxima, const MotionIntegrator &end)
{
    MotionEvaluation result;
    result.sampleInterval = end.sampleInterval();
    result.measuringTime = 512 * end.sampleInterval();
    result.maxZAccel = maxima.zAccel.value;
    if (maxima.speed.value != 0) // v is never -0
        result.maxSpeed = maxima.speed.value;
    result.maxHeight = maxima.height.value;
    result.finalSpeed = end.speed();
    result.finalHeight = end.height();
    return result;
}

// Evaluates every record in file order and hands each one's values to
// onSample(r, sample); returns the evaluation without its samples.
template <class OnSample>
MotionEvaluation EvaluateSteps(const LoggerFile &file, OnSample &&onSample)
{
    MotionIntegrator integrator(SampleInterval(file.intervalCode()));
    MotionMaxima maxima;
    integrator.run(file, 1, file.recordCount() + 1, [&](std::size_t r, const MotionSample &sample) {
        maxima.take(sample);
        onSample(r, sample);
    });
    return Summary(maxima, integrator);
}

} // namespace logger::detail
