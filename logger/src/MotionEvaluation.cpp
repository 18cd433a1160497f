#include <logger/MotionEvaluation.h>

#include "MotionSteps.h"

namespace logger {

namespace detail {

void MotionIntegrator::skip(const LoggerFile &file, std::size_t begin, std::size_t end)
{
    run(file, begin, end, [](std::size_t, const MotionSample &) {});
}

} // namespace detail

MotionEvaluation EvaluateMotion(const LoggerFile &file)
{
    std::vector<MotionSample> samples;
    samples.reserve(file.recordCount());
    MotionEvaluation result = detail::EvaluateSteps(
        file, [&samples](std::size_t, const MotionSample &sample) { samples.push_back(sample); });
    result.samples = std::move(samples);
    return result;
}

} // namespace logger
