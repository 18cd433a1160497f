#include "SpanStatistics.h"

#include <logger/Parallel.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Sums in four lanes, so that one addition need not wait for the one before
// (benchmark SpanStatistics).
struct Sums {
    std::size_t count = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    double sum[4] = {};
    double squares[4] = {};

    void take(double value, std::size_t lane)
    {
        ++count;
        min = std::min(min, value);
        max = std::max(max, value);
        sum[lane] += value;
        squares[lane] += value * value;
    }
    void add(const Sums &other)
    {
        count += other.count;
        min = std::min(min, other.min);
        max = std::max(max, other.max);
        for (int lane = 0; lane < 4; ++lane) {
            sum[lane] += other.sum[lane];
            squares[lane] += other.squares[lane];
        }
    }
    double total(const double (&lanes)[4]) const
    {
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
};

// Rows begin..end-1 counted from 0.
Sums SumsOf(std::span<const double> values, const logger::RowSet &missing, std::size_t begin,
            std::size_t end)
{
    Sums sums;
    const std::span<const std::uint64_t> words = missing.words();
    constexpr std::size_t bits = logger::RowSet::WordBits;
    for (std::size_t index = begin; index < end;) {
        const std::size_t word = index / bits;
        const std::size_t wordEnd = std::min(end, (word + 1) * bits);
        const std::uint64_t left = word < words.size() ? words[word] : 0;
        if (left == 0) {
            for (; index < wordEnd; ++index) {
                const double value = values[index];
                if (!std::isnan(value))
                    sums.take(value, index % 4);
            }
        } else {
            for (; index < wordEnd; ++index) {
                const double value = values[index];
                if ((left >> (index % bits) & 1) == 0 && !std::isnan(value))
                    sums.take(value, index % 4);
            }
        }
    }
    return sums;
}

std::optional<double> ValueAt(std::span<const double> values, const logger::RowSet &missing,
                              std::size_t row)
{
    const double value = values[row - 1];
    if (missing.contains(row) || std::isnan(value))
        return std::nullopt;
    return value;
}

} // namespace

SpanStatistics ColumnSpanStatistics(std::span<const double> values, const logger::RowSet &missing,
                                    std::size_t first, std::size_t last)
{
    SpanStatistics statistics;
    first = std::max<std::size_t>(first, 1);
    last = std::min(last, values.size());
    if (first > last)
        return statistics;
    const std::size_t rows = last - first + 1;
    // The parts' sums are added in row order, so that the same span always
    // gives the same figures.
    const std::size_t partCount = logger::PartCount(rows);
    std::vector<std::size_t> begins;
    for (std::size_t part = 0; part < partCount; ++part)
        begins.push_back(logger::BoundsOfPart(rows, partCount, part).begin);
    std::vector<Sums> parts(partCount);
    logger::ForEachPart(rows, [&](std::size_t begin, std::size_t end) {
        const auto part = std::lower_bound(begins.begin(), begins.end(), begin) - begins.begin();
        parts[static_cast<std::size_t>(part)] =
            SumsOf(values, missing, first - 1 + begin, first - 1 + end);
    });
    Sums sums;
    for (const Sums &part : parts)
        sums.add(part);

    statistics.first = ValueAt(values, missing, first);
    statistics.last = ValueAt(values, missing, last);
    statistics.count = sums.count;
    statistics.leftOut = rows - sums.count;
    if (sums.count > 0) {
        const auto n = static_cast<double>(sums.count);
        statistics.min = sums.min;
        statistics.max = sums.max;
        statistics.mean = sums.total(sums.sum) / n;
        statistics.rms = std::sqrt(sums.total(sums.squares) / n);
    }
    return statistics;
}
