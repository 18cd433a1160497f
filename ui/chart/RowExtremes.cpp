#include "RowExtremes.h"

#include "MissingRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rows from..to-1 value by value, missing samples and empty cells left out.
ValueRange MeasuredRange(std::span<const double> values, const logger::RowSet &missing,
                         std::size_t from, std::size_t to)
{
    ValueRange range{std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()};
    for (std::size_t i = from; i < to; ++i) {
        if (std::isnan(values[i]) || missing.contains(i + 1))
            continue;
        range.low = std::min(range.low, values[i]);
        range.high = std::max(range.high, values[i]);
    }
    return range;
}

} // namespace

RowExtremes ExtremesOfRows(std::span<const double> values, std::span<const ValueRange> blocks,
                           const logger::RowSet &missing, std::size_t begin, std::size_t end)
{
    RowExtremes extremes;
    end = std::min(end, values.size());
    if (begin >= end)
        return extremes;
    extremes.missing = CountMissing(missing, begin, end);
    // The stretch (at most a block) that first reaches each extreme.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    std::size_t lowFrom = end, lowTo = end, highFrom = end, highTo = end;
    for (std::size_t from = begin; from < end;) {
        const std::size_t block = from / BlockRangeRows;
        const std::size_t to = std::min(end, (block + 1) * BlockRangeRows);
        const bool whole = from == block * BlockRangeRows && to == (block + 1) * BlockRangeRows;
        const ValueRange range =
            whole && block < blocks.size()
                    && (extremes.missing == 0 || CountMissing(missing, from, to) == 0)
                ? blocks[block]
                : MeasuredRange(values, missing, from, to);
        if (range.low < low) {
            low = range.low;
            lowFrom = from;
            lowTo = to;
        }
        if (range.high > high) {
            high = range.high;
            highFrom = from;
            highTo = to;
        }
        from = to;
    }
    if (!(low <= high))
        return extremes;
    const auto firstHolding = [&](double value, std::size_t from, std::size_t to) {
        while (from < to && !(values[from] == value && !missing.contains(from + 1)))
            ++from;
        return from;
    };
    extremes.lowest = firstHolding(low, lowFrom, lowTo);
    extremes.highest = firstHolding(high, highFrom, highTo);
    // Ranges that do not belong to these values.
    if (extremes.lowest == lowTo || extremes.highest == highTo) {
        const ValueRange exact = MeasuredRange(values, missing, begin, end);
        extremes.lowest = firstHolding(exact.low, begin, end);
        extremes.highest = firstHolding(exact.high, begin, end);
    }
    extremes.found = true;
    return extremes;
}
