#include <logger/EvaluationResult.h>

#include "NumberFormatDetail.h"

#include <logger/LoggerFile.h>

namespace logger {

namespace {

// "#.00": an integer part of 0 shows no digit.
void AppendShort(std::string &out, double value, std::string_view separator)
{
    detail::AppendFixed2(out, value, false, separator);
}

std::array<std::string, 5> StatusTexts(const MotionEvaluation &evaluation,
                                       std::string_view separator)
{
    std::array<std::string, 5> texts;
    texts[0] = "Interval=";
    AppendShort(texts[0], evaluation.sampleInterval * 1000, separator);
    texts[0] += "ms ";

    texts[1] = "Messzeit=";
    AppendShort(texts[1], evaluation.measuringTime, separator);
    texts[1] += "s ";

    texts[2] = "Höhe=";
    AppendShort(texts[2], evaluation.finalHeight, separator);
    texts[2] += "m ";

    texts[3] = "Geschwindigkeit=";
    AppendShort(texts[3], evaluation.finalSpeed, separator);
    texts[3] += "m/s ";

    // An unset largest speed (no record from 20 on moved) shows as zero.
    texts[4] = "max_zg=";
    AppendShort(texts[4], evaluation.maxZAccel / StandardGravity, separator);
    texts[4] += "g max_vz=";
    AppendShort(texts[4], evaluation.maxSpeed.value_or(0.0), separator);
    texts[4] += "m/s max_h=";
    AppendShort(texts[4], evaluation.maxHeight, separator);
    texts[4] += "m ";
    return texts;
}

} // namespace

EvaluationResult BuildEvaluationResult(const MotionEvaluation &evaluation, bool showSpeed,
                                       bool showHeight, std::string_view decimalSeparator)
{
    EvaluationResult result;
    const std::size_t n = evaluation.samples.size();
    result.rowCount = n;
    result.rows.resize(n);
    const double dt = evaluation.sampleInterval;
    for (std::size_t r = 1; r <= n; ++r) {
        const MotionSample &sample = evaluation.samples[r - 1];
        ChartRow &row = result.rows[r - 1];
        // Row 1 lies one interval after the start, not at 0.
        detail::AppendFixed2(row.label, static_cast<double>(r) * dt, true, decimalSeparator);
        row.label += 's';
        row.cells[0] = sample.zValid ? sample.zAccel : 0.0;
        row.cells[1] = sample.xValid ? sample.xAccel : 0.0;
        row.cells[2] = sample.integrated && showSpeed ? sample.speed : 0.0;
        row.cells[3] = sample.integrated && showHeight ? sample.height : 0.0;
    }
    result.statusTexts = StatusTexts(evaluation, decimalSeparator);
    return result;
}

EvaluationResult EvaluateLoggerFile(const std::filesystem::path &path, bool showSpeed,
                                    bool showHeight, std::string_view decimalSeparator)
{
    const MotionEvaluation evaluation = EvaluateMotion(ReadLoggerFile(path));
    return BuildEvaluationResult(evaluation, showSpeed, showHeight, decimalSeparator);
}

} // namespace logger
