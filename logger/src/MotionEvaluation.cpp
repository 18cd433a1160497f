#include <logger/MotionEvaluation.h>

#include "MotionSteps.h"

namespace logger {

MotionEvaluation EvaluateMotion(const LoggerFile &file)
{
    std::vector<MotionSample> samples;
    detail::ReserveRecords(samples, file.recordCount());
    MotionEvaluation result = detail::EvaluateSteps(
        file, [&samples](std::size_t, const MotionSample &sample) { samples.push_back(sample); });
    result.samples = std::move(samples);
    return result;
}

} // namespace logger
