#pragma once

#include <logger/RowSet.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <span>

// What a column holds over a span of rows: the values at its two ends, and
// the smallest, largest, mean and root mean square of its values. Missing
// samples and empty cells (NaN) count as left out, never as values.
struct SpanStatistics {
    static constexpr double None = std::numeric_limits<double>::quiet_NaN();

    std::optional<double> first; // at the span's first row; nullopt: left out
    std::optional<double> last;
    std::size_t count = 0;   // values taken
    std::size_t leftOut = 0; // rows without a value
    double min = None;       // None while count is 0
    double max = None;
    double mean = None;
    double rms = None;
};

// Rows first..last (from 1, cut to the column) of a column whose row r is
// values[r - 1]; missing holds the rows whose sample was missing (it may
// cover fewer rows, or none). Long spans are taken in parts at once
// (logger::ForEachPart).
SpanStatistics ColumnSpanStatistics(std::span<const double> values, const logger::RowSet &missing,
                                    std::size_t first, std::size_t last);
