#include <logger/MotionEvaluation.h>

#include <cmath>

namespace logger {

namespace {

constexpr std::size_t RestWindowEnd = 20; // records 1 to 19 form the rest window
constexpr double DeadBand = 1.5;          // m/s²

// Two multiplications from left to right, never one by a combined factor.
double Acceleration(std::uint16_t count)
{
    return (static_cast<double>(static_cast<int>(count) - 512) * 0.13) * StandardGravity;
}

} // namespace

MotionEvaluation EvaluateMotion(const LoggerFile &file)
{
    MotionEvaluation result;
    const double dt = static_cast<double>(file.intervalCode()) * 0.001024;
    result.sampleInterval = dt;
    result.measuringTime = 512 * dt;

    const std::size_t n = file.recordCount();
    result.samples.resize(n);

    double heldZ = 0;
    double restSum = 0;
    double v = 0;
    double h = 0;
    double maxSpeed = 0;
    for (std::size_t r = 1; r <= n; ++r) {
        const LoggerRecord record = file.record(r);
        MotionSample &sample = result.samples[r - 1];

        if (IsValidCount(record.zCount)) {
            const double a = Acceleration(record.zCount);
            heldZ = a;
            sample.zValid = true;
            sample.zAccel = a;
            if (std::fabs(a) > std::fabs(result.maxZAccel))
                result.maxZAccel = a;
        }
        if (IsValidCount(record.xCount)) {
            sample.xValid = true;
            sample.xAccel = Acceleration(record.xCount);
        }

        if (r < RestWindowEnd) {
            restSum = restSum + heldZ;
            continue;
        }
        // The 19 rest values are divided by 20, not by 19.
        const double offset = restSum / 20;
        const double d = heldZ - offset;
        if (std::fabs(d) > DeadBand)
            v = v + d * dt;
        h = h + v * dt;
        if (std::fabs(v) > std::fabs(maxSpeed)) {
            maxSpeed = v;
            result.maxSpeed = v;
        }
        if (std::fabs(h) > std::fabs(result.maxHeight))
            result.maxHeight = h;
        sample.integrated = true;
        sample.speed = v;
        sample.height = h;
    }
    result.finalSpeed = v;
    result.finalHeight = h;
    return result;
}

} // namespace logger
