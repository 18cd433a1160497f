#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <logger/MotionEvaluation.h>

namespace logger {

struct ChartRow {
    std::string label;         // time label, e.g. "0.01s"
    std::array<double, 4> cells{}; // Z, x (m/s²), speed (m/s), height (m)
};

struct EvaluationResult {
    std::size_t rowCount = 0;
    std::vector<ChartRow> rows; // row r is rows[r - 1]
    // Panels 1 to 5, UTF-8. An unset largest speed shows as zero: "max_vz=.00m/s".
    std::array<std::string, 5> statusTexts;
};

// decimalSeparator: the user's locale's, as UTF-8 (may be more than one byte).
EvaluationResult BuildEvaluationResult(const MotionEvaluation &evaluation, bool showSpeed,
                                       bool showHeight, std::string_view decimalSeparator);

// Reads, evaluates and tabulates one file; the same result as
// BuildEvaluationResult(EvaluateMotion(ReadLoggerFile(path)), ...), made without
// keeping the samples. Throws LoggerError.
EvaluationResult EvaluateLoggerFile(const std::filesystem::path &path, bool showSpeed,
                                    bool showHeight, std::string_view decimalSeparator);

} // namespace logger
