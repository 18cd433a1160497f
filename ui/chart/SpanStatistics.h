#pragma once

#include <logger/Parallel.h>
#include <logger/RowSet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// What a column holds over a span of rows: the values at its two ends, and
// the smallest, largest, mean and root mean square of its values. Missing
// samples and empty cells (NaN) count as left out, never as values.
struct SpanStatistics {
    static constexpr double None = std::numeric_limits<double>::quiet_NaN();

    std::optional<double> first; // at the span's first row; nullopt: left out
    std::optional<double> last;
    std::size_t count = 0;   // values taken
    std::size_t leftOut = 0; // rows without a value
    std::size_t missing = 0; // of them, rows of a missing sample
    double min = None;       // None while count is 0
    double max = None;
    std::size_t minRow = 0; // the first row (from 1) holding min; 0 while count is 0
    std::size_t maxRow = 0;
    double mean = None;
    double rms = None;
};

// A column's figures in blocks of 64 rows, made once per change of its cells
// in one pass (a long column in parts at once, logger::ForEachPart), so that
// the figures of any span follow from the blocks it covers and the rows at
// its two ends: a span dragged over a million rows is measured anew at every
// move of the pointer (benchmark SpanStatistics). Sums go block by block in
// the rows' order, never grouped otherwise, so that a span's mean does not
// depend on how it is found; for min and max, the range of a group of 64
// blocks spares reading most blocks' ranges.
class ColumnSummary {
public:
    ColumnSummary() = default;
    // Of the column whose row r is values[r - 1], and the rows whose sample
    // was missing (the set may cover fewer rows, or none); both must stay
    // as they are while the summary is used.
    ColumnSummary(std::span<const double> values, const logger::RowSet &missing,
                  const logger::Parallelism &parallelism = {});

    // Rows first..last (from 1), cut to the column.
    SpanStatistics statistics(std::size_t first, std::size_t last) const;
    // The same of columns of as many rows at once (N is 1 or 4): each one's
    // sums in its rows' order, those of different columns side by side, so
    // that their additions need not wait for each other.
    template <std::size_t N>
    static std::array<SpanStatistics, N>
    statistics(const std::array<const ColumnSummary *, N> &columns, std::size_t first,
               std::size_t last);

    struct Sums {
        std::size_t count = 0;
        std::size_t missing = 0;
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
        double sum = 0;
        double squares = 0;
    };

private:
    // The sums of a whole block, apart from its range, which is read far
    // less often: a span's sums read 16 bytes per block.
    struct BlockSums {
        double sum;
        double squares;
    };
    struct Range {
        double min;
        double max;
    };

    // Sums and ranges taken so far in a pass over a span's rows, with the
    // stretch of rows, a block or a group, where min and max are first reached.
    struct Pass;

    Sums rowSums(std::size_t begin, std::size_t end) const; // indices from 0, in one block
    std::size_t missingIn(std::size_t block) const;         // rows of missing samples
    // The span's figures once its first partial block and the sums of its
    // whole blocks are in the pass.
    SpanStatistics finish(Pass &pass, std::size_t first, std::size_t last) const;
    // The first index of from..to-1, a block or a group of blocks whose
    // range reaches `value` at its min (low) or max, that holds it.
    std::size_t firstHolding(double value, bool low, std::size_t from, std::size_t to) const;

    std::span<const double> m_values;
    const logger::RowSet *m_missing = nullptr;
    // Block b: indices 64 b .. 64 b + 63; values taken among them.
    std::vector<BlockSums> m_sums;
    std::vector<std::uint8_t> m_counts;
    std::vector<Range> m_ranges;
    std::vector<Range> m_groupRanges;          // group g: blocks 64 g .. 64 g + 63
    std::vector<std::uint16_t> m_groupMissing; // rows of missing samples in a group
};
