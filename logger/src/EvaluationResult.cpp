#include <logger/EvaluationResult.h>

#include "MotionSteps.h"
#include "NumberFormatDetail.h"

#include <logger/LoggerFile.h>

#include <utility>

namespace logger {

namespace {

std::array<std::string, 5> StatusTexts(const MotionEvaluation &evaluation,
                                       std::string_view separator)
{
    // "#.00": an integer part of 0 shows no digit.
    const auto text = [separator](std::string prefix, double value, std::string_view unit) {
        detail::AppendFixed2(prefix, value, false, separator, unit);
        return prefix;
    };
    std::string maxima = text("max_zg=", evaluation.maxZAccel / StandardGravity, "g max_vz=");
    // An unset largest speed (no record from 20 on moved) shows as zero.
    maxima = text(std::move(maxima), evaluation.maxSpeed.value_or(0.0), "m/s max_h=");
    maxima = text(std::move(maxima), evaluation.maxHeight, "m ");
    return {text("Interval=", evaluation.sampleInterval * 1000, "ms "),
            text("Messzeit=", evaluation.measuringTime, "s "),
            text("Höhe=", evaluation.finalHeight, "m "),
            text("Geschwindigkeit=", evaluation.finalSpeed, "m/s "), std::move(maxima)};
}

void FillRow(ChartRow &row, std::size_t r, double dt, const MotionSample &sample,
             bool showSpeed, bool showHeight, std::string_view separator)
{
    // Row 1 lies one interval after the start, not at 0.
    detail::AppendFixed2(row.label, static_cast<double>(r) * dt, true, separator, "s");
    row.cells[0] = sample.zValid ? sample.zAccel : 0.0;
    row.cells[1] = sample.xValid ? sample.xAccel : 0.0;
    row.cells[2] = sample.integrated && showSpeed ? sample.speed : 0.0;
    row.cells[3] = sample.integrated && showHeight ? sample.height : 0.0;
}

} // namespace

EvaluationResult BuildEvaluationResult(const MotionEvaluation &evaluation, bool showSpeed,
                                       bool showHeight, std::string_view decimalSeparator)
{
    EvaluationResult result;
    const std::size_t n = evaluation.samples.size();
    result.rowCount = n;
    detail::ReserveRecords(result.rows, n);
    for (std::size_t r = 1; r <= n; ++r)
        FillRow(result.rows.emplace_back(), r, evaluation.sampleInterval,
                evaluation.samples[r - 1], showSpeed, showHeight, decimalSeparator);
    result.statusTexts = StatusTexts(evaluation, decimalSeparator);
    return result;
}

// The same as BuildEvaluationResult(EvaluateMotion(file), ...), but each row is
// made as its record is evaluated, without keeping the samples in between.
EvaluationResult EvaluateLoggerFile(const std::filesystem::path &path, bool showSpeed,
                                    bool showHeight, std::string_view decimalSeparator)
{
    const LoggerFile file = ReadLoggerFile(path);
    EvaluationResult result;
    result.rowCount = file.recordCount();
    detail::ReserveRecords(result.rows, result.rowCount);
    const double dt = detail::SampleInterval(file.intervalCode());
    const MotionEvaluation evaluation =
        detail::EvaluateSteps(file, [&](std::size_t r, const MotionSample &sample) {
            FillRow(result.rows.emplace_back(), r, dt, sample, showSpeed, showHeight,
                    decimalSeparator);
        });
    result.statusTexts = StatusTexts(evaluation, decimalSeparator);
    return result;
}

} // namespace logger
