#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <logger/MotionEvaluation.h>
#include <logger/Parallel.h>
#include <logger/RowSet.h>
#include <logger/TimeLabel.h>

namespace logger {

// ChartRow{} is an empty row with cells of 0; a row made without braces is
// undefined until written.
struct ChartRow {
    TimeLabel label;             // time label, e.g. "0.01s"
    std::array<double, 4> cells; // Z, x (m/s²), speed (m/s), height (m)
};

// The rows of a result, row r at [r - 1]. Made without writing them, since
// the evaluation writes every row: zeroing them first would make a million
// records take 1.6 times as long (benchmark Evaluate).
class ChartRows {
public:
    ChartRows() = default;
    // n rows, undefined until written.
    explicit ChartRows(std::size_t n)
        : m_rows(n > 0 ? std::make_unique_for_overwrite<ChartRow[]>(n) : nullptr), m_size(n)
    {}
    // A moved-from set is empty, never a size without rows.
    ChartRows(ChartRows &&other) noexcept
        : m_rows(std::move(other.m_rows)), m_size(std::exchange(other.m_size, 0))
    {}
    ChartRows &operator=(ChartRows &&other) noexcept
    {
        m_rows = std::move(other.m_rows);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    ChartRow &operator[](std::size_t i) noexcept { return m_rows[i]; }
    const ChartRow &operator[](std::size_t i) const noexcept { return m_rows[i]; }
    ChartRow *data() noexcept { return m_rows.get(); }
    const ChartRow *data() const noexcept { return m_rows.get(); }
    ChartRow *begin() noexcept { return data(); }
    ChartRow *end() noexcept { return data() + m_size; }
    const ChartRow *begin() const noexcept { return data(); }
    const ChartRow *end() const noexcept { return data() + m_size; }

private:
    std::unique_ptr<ChartRow[]> m_rows;
    std::size_t m_size = 0;
};

// The rows whose count of a channel was missing (1024 or more); such a row's
// cell of that channel holds 0, like a real 0.
struct MissingSamples {
    RowSet z;
    RowSet x;
    friend bool operator==(const MissingSamples &, const MissingSamples &) = default;
};

struct EvaluationResult {
    std::size_t rowCount = 0;
    ChartRows rows;            // row r is rows[r - 1]
    double sampleInterval = 0; // s; row r lies at r × sampleInterval
    MissingSamples missing;
    // Panels 1 to 5, UTF-8. An unset largest speed shows as zero: "max_vz=.00m/s".
    std::array<std::string, 5> statusTexts;
};

// decimalSeparator: the user's locale's, as UTF-8 (may be more than one byte).
EvaluationResult BuildEvaluationResult(const MotionEvaluation &evaluation, bool showSpeed,
                                       bool showHeight, std::string_view decimalSeparator);

// Reads, evaluates and tabulates one file; the same result as
// BuildEvaluationResult(EvaluateMotion(ReadLoggerFile(path)), ...), made without
// keeping the samples and, for large files, on several threads. Throws
// LoggerError.
// reusableRows: the rows of an earlier result, which become this result's
// rows where they are as many, and are freed before new ones are made where
// not: a toggle or reload of a large file then meets no fresh memory.
// parallelism: how the records are split into parts and their threads started.
EvaluationResult EvaluateLoggerFile(const std::filesystem::path &path, bool showSpeed,
                                    bool showHeight, std::string_view decimalSeparator,
                                    ChartRows reusableRows = {},
                                    const Parallelism &parallelism = {});

} // namespace logger
