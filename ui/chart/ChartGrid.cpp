#include "ChartGrid.h"

#include <logger/Parallel.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

void ChartGrid::reserve(int rows)
{
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    m_rowLabels.reserve(count);
    for (auto &column : m_cells)
        column.reserve(count);
    for (auto &ranges : m_blockRanges)
        ranges.reserve(BlockRangeCount(count));
    for (auto &groups : m_groupRanges)
        groups.reserve(GroupRangeCount(BlockRangeCount(count)));
}

void ChartGrid::setRowCount(int rows)
{
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    // All room first: when memory runs out the grid stays as it was, never
    // with labels and columns of different lengths.
    reserve(rows);
    m_blockRangesKnown = false;
    const bool release = count < m_rowLabels.capacity() / 2;
    const std::size_t kept = m_cells[0].size();
    m_rowLabels.resize(count, m_parallelism);
    for (auto &column : m_cells)
        column.resize(count);
    for (logger::RowSet &missing : m_missing)
        missing.reset(0);
    if (count > kept) {
        logger::ForEachPart(
            count - kept,
            [this, kept](std::size_t begin, std::size_t end) {
                for (auto &column : m_cells)
                    std::fill(column.begin() + static_cast<std::ptrdiff_t>(kept + begin),
                              column.begin() + static_cast<std::ptrdiff_t>(kept + end), Empty);
            },
            m_parallelism);
    }
    // Give back the memory of a much larger earlier file, where that works.
    if (release) {
        try {
            m_rowLabels.shrink_to_fit();
            for (auto &column : m_cells)
                column.shrink_to_fit();
            for (auto &ranges : m_blockRanges) {
                ranges.clear();
                ranges.shrink_to_fit();
            }
            for (auto &groups : m_groupRanges) {
                groups.clear();
                groups.shrink_to_fit();
            }
        } catch (const std::bad_alloc &) {
        }
    }
}

void ChartGrid::setRowLabelText(int row, const QString &label)
{
    m_rowLabels.assign(static_cast<std::size_t>(row - 1), label.toStdString());
}

namespace {

// Stores written past the cache are seen by other threads only after a fence:
// one at the end of each part of a fill, before the part is done.
struct StreamedStoresFence {
    StreamedStoresFence() = default;
    StreamedStoresFence(const StreamedStoresFence &) = delete;
    StreamedStoresFence &operator=(const StreamedStoresFence &) = delete;
    ~StreamedStoresFence()
    {
#if defined(__SSE2__) || defined(_M_X64)
        _mm_sfence();
#endif
    }
};

std::uint32_t AllRowsOf(std::size_t rows)
{
    return rows >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << rows) - 1;
}

} // namespace

bool ChartGrid::storeBlock(std::size_t first, std::size_t rows, const BlockCells &cells,
                           const SetRows &setRows, bool rangesKnown)
{
    bool stored = false;
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        if (setRows[column] == 0 && rangesKnown)
            continue;
        stored = true;
        const std::span<double> target = std::span(m_cells[column]).subspan(first, rows);
        ValueRange &range = m_blockRanges[column][first / BlockRangeRows];
        // A whole block set goes past the cache: nothing reads it again
        // before the drawing, which reads the block ranges instead, and a
        // plain store would read each line first (benchmark Show). The
        // block starts on a cache line (UnwrittenAllocator).
        if (rows == BlockRangeRows && setRows[column] == AllRowsOf(rows)) {
            range = RangeOfBlockCopied(cells[column], target.first<BlockRangeRows>());
            continue;
        }
        // Rows the fill left keep their cells.
        for (std::size_t row = 0; row < rows; ++row) {
            if ((setRows[column] >> row & 1) != 0)
                target[row] = cells[column][row];
        }
        FindBlockRanges(target, std::span(&range, 1));
    }
    return stored;
}

void ChartGrid::fillSpans(
    const std::function<SetRows(int first, int last, BlockCells &cells)> &fillSpan)
{
    const auto rows = static_cast<std::size_t>(rowCount());
    // Where they are known, a block whose cells stay keeps its ranges: a fill
    // of labels alone need not read the cells (benchmark SetRowLabels).
    const bool rangesKnown = m_blockRangesKnown;
    m_blockRangesKnown = false;
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        // Reserved by setRowCount.
        m_blockRanges[column].resize(BlockRangeCount(rows));
        m_groupRanges[column].resize(GroupRangeCount(m_blockRanges[column].size()));
    }
    // The parts begin at the start of a group of blocks, so that no block
    // or group is shared and each part finds its groups too.
    constexpr std::size_t groupRows = GroupBlocks * BlockRangeRows;
    const auto groupStart = [rows](std::size_t row) {
        return row == rows ? rows : row / groupRows * groupRows;
    };
    // Rows are filled a block at a time, and the block's range found while
    // its cells are in the cache (benchmark Show).
    const auto fillPart = [&](std::size_t partBegin, std::size_t partEnd) {
        const StreamedStoresFence fence;
        BlockCells cells;
        const std::size_t end = groupStart(partEnd);
        for (std::size_t begin = groupStart(partBegin); begin < end; begin += groupRows) {
            const std::size_t groupEnd = std::min(end, begin + groupRows);
            bool groupSet = false;
            for (std::size_t block = begin; block < groupEnd; block += BlockRangeRows) {
                const std::size_t blockEnd = std::min(groupEnd, block + BlockRangeRows);
                const SetRows setRows =
                    fillSpan(static_cast<int>(block) + 1, static_cast<int>(blockEnd), cells);
                if (storeBlock(block, blockEnd - block, cells, setRows, rangesKnown))
                    groupSet = true;
            }
            if (!groupSet)
                continue;
            const std::size_t blocks = BlockRangeCount(groupEnd - begin);
            for (std::size_t column = 0; column < ColumnCount; ++column) {
                FindGroupRanges(std::span<const ValueRange>(m_blockRanges[column])
                                    .subspan(begin / BlockRangeRows, blocks),
                                std::span(m_groupRanges[column]).subspan(begin / groupRows, 1));
            }
        }
    };
    logger::ForEachPart(rows, fillPart, m_parallelism);
    m_blockRangesKnown = true;
}

std::array<std::span<const ValueRange>, ChartGrid::ColumnCount> ChartGrid::blockRanges() const
{
    std::array<std::span<const ValueRange>, ColumnCount> ranges;
    if (m_blockRangesKnown)
        std::copy(m_blockRanges.begin(), m_blockRanges.end(), ranges.begin());
    return ranges;
}

std::array<std::span<const ValueRange>, ChartGrid::ColumnCount> ChartGrid::groupRanges() const
{
    std::array<std::span<const ValueRange>, ColumnCount> groups;
    if (m_blockRangesKnown)
        std::copy(m_groupRanges.begin(), m_groupRanges.end(), groups.begin());
    return groups;
}

void ChartGrid::setMissingSamples(int column, const logger::RowSet &rows)
{
    if (column >= 1 && column <= ColumnCount)
        m_missing[static_cast<std::size_t>(column - 1)] = rows;
}

void ChartGrid::setMissingSamples(int column, logger::RowSet &&rows) noexcept
{
    if (column >= 1 && column <= ColumnCount)
        m_missing[static_cast<std::size_t>(column - 1)] = std::move(rows);
}

QString ChartGrid::rowLabel(int row) const
{
    if (row < 1 || row > rowCount())
        return {};
    const std::string_view label = m_rowLabels[static_cast<std::size_t>(row - 1)];
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

std::array<std::span<const double>, ChartGrid::ColumnCount> ChartGrid::columns() const
{
    std::array<std::span<const double>, ColumnCount> columns;
    std::copy(m_cells.begin(), m_cells.end(), columns.begin());
    return columns;
}

std::optional<double> ChartGrid::cellValue(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > ColumnCount)
        return std::nullopt;
    const double value =
        m_cells[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(row - 1)];
    if (std::isnan(value))
        return std::nullopt;
    return value;
}
