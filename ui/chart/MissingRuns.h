#pragma once

#include "PlotMap.h"

#include <logger/RowSet.h>

#include <cstddef>
#include <vector>

// Where a column's missing samples lie in a plot. A missing sample's cell
// holds 0 and is drawn so; these runs mark it as not measured.

// Rows of `missing` among indexes begin..end-1 (row r has index r - 1).
std::size_t CountMissing(const logger::RowSet &missing, std::size_t begin, std::size_t end);

// Whether every one of rows 1..rows is missing: a word of rows at a time,
// ending at the first row measured.
bool AllMissing(const logger::RowSet &missing, std::size_t rows);

// Device pixel columns first..last (from the area's left) that show a
// missing sample.
struct PixelRun {
    int first;
    int last;
    friend bool operator==(const PixelRun &, const PixelRun &) = default;
};

// The runs of pixel columns over which rows firstRow..lastRow (from 1) of
// the map hold missing samples: each missing record covers half a row either
// side of its own and at least one device pixel column, so that a single one
// in a million stays visible; runs that meet are joined. Their number is
// bounded by the plot's width, whatever the records.
std::vector<PixelRun> MissingRuns(const logger::RowSet &missing, const PlotMap &map, int firstRow,
                                  int lastRow);
