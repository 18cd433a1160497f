#pragma once

#include "Decimation.h"

#include <logger/RowSet.h>

#include <cstddef>
#include <span>

// Where a column's smallest and largest measured values lie among indexes
// begin..end-1 (row r has index r - 1): the first index holding each, and
// how many of the rows are missing samples, which are never taken as values
// (their cells hold 0). found is false where no row holds a value.
struct RowExtremes {
    bool found = false;
    std::size_t lowest = 0;
    std::size_t highest = 0;
    std::size_t missing = 0;
};

// From the ranges of the whole blocks among the rows (FindBlockRanges; empty
// where unknown), rows being read only at the two ends, in blocks holding a
// missing sample and in the first block holding each extreme: a pixel column
// of a thousand rows, or a million rows, cost a few comparisons per block
// (benchmarks Readout and JumpToLargest).
RowExtremes ExtremesOfRows(std::span<const double> values, std::span<const ValueRange> blocks,
                           const logger::RowSet &missing, std::size_t begin, std::size_t end);
