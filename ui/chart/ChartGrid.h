#pragma once

#include <QAnyStringView>
#include <QString>

#include "Decimation.h"
#include "RowLabels.h"
#include "UnwrittenAllocator.h"

#include <logger/Parallel.h>
#include <logger/RowSet.h>
#include <logger/TimeLabel.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// What the chart draws: rows x ColumnCount cells, each a number or empty,
// and a text label per row. Cells are addressed by selecting a row and a
// column (both from 1), as the window fills them one by one.
class ChartGrid {
public:
    static constexpr int ColumnCount = 4;
    static constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

private:
    // The cells of one block of a fill, and a bit for each of its rows that
    // the fill set, by column.
    using BlockCells = std::array<std::array<double, BlockRangeRows>, ColumnCount>;
    using SetRows = std::array<std::uint32_t, ColumnCount>;
    static_assert(BlockRangeRows <= 32);

public:
    // parallelism: how the grid's work over many rows is split (setRowCount,
    // fillRows) and that of its summaries (GridSummary).
    explicit ChartGrid(logger::Parallelism parallelism = {}) : m_parallelism(parallelism) {}
    const logger::Parallelism &parallelism() const { return m_parallelism; }

    int rowCount() const { return static_cast<int>(m_rowLabels.size()); }
    // Rows that stay keep their label and cells; new ones are empty. No row
    // is marked missing afterwards. When memory runs out the grid stays as
    // it was.
    void setRowCount(int rows);

    // A selection of a row and a column with setters for them. A selection
    // outside the grid makes the setters do nothing. Writers of different
    // rows may work on different threads while the row count stays.
    class CellWriter {
    public:
        explicit CellWriter(ChartGrid &grid) : m_grid(grid) {}
        void selectRow(int row) { m_row = row; }
        void selectColumn(int column) { m_column = column; }
        // A time label of the library, copied whole in one move of its 16
        // bytes: a million rows are labelled in each display (benchmark Show).
        void setRowLabel(const logger::TimeLabel &label) // of the selected row
        {
            if (!rowSelected())
                return;
            const auto index = static_cast<std::size_t>(m_row - 1);
            if (m_inlineLabels != nullptr)
                StreamLabel(m_inlineLabels[index], label);
            else
                m_grid.m_rowLabels.assign(index, label);
        }
        void setRowLabel(QAnyStringView label) // of the selected row
        {
            if (!rowSelected())
                return;
            // A long label is held aside, which the slots alone do not show.
            m_inlineLabels = nullptr;
            // UTF-8 goes in as it is, without a way through QString.
            label.visit([this](auto view) {
                if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
                    m_grid.m_rowLabels.assign(
                        static_cast<std::size_t>(m_row - 1),
                        std::string_view(view.data(), static_cast<std::size_t>(view.size())));
                } else {
                    m_grid.setRowLabelText(m_row, view.toString());
                }
            });
        }
        void setCellValue(double value) // of the selected cell; NaN: empty
        {
            if (!rowSelected() || m_column < 1 || m_column > ColumnCount)
                return;
            const auto column = static_cast<std::size_t>(m_column - 1);
            if (m_inFill) {
                const auto offset = static_cast<unsigned>(m_row - m_first);
                (*m_blockCells)[column][offset] = value;
                m_setRows[column] |= std::uint32_t{1} << offset;
                return;
            }
            m_grid.m_cells[column][static_cast<std::size_t>(m_row - 1)] = value;
            m_grid.m_blockRangesKnown = false;
        }

    private:
        friend class ChartGrid;
        // A writer of fillRows for the rows first..last of one block, which
        // alone it sets: its cells go to `cells` ([column][row - first]),
        // and which of them it set to m_setRows, so that the grid finds the
        // block's ranges in the cache and writes the block whole. The
        // grid's memory stays where it is meanwhile, so the writer keeps its
        // addresses: checks and addresses of every cell stay in registers
        // (benchmark Show).
        CellWriter(ChartGrid &grid, int first, int last, BlockCells &cells);

        // The slot is written past the cache: the labels of a fill are not
        // read again before it ends, and a plain store would read the line
        // first (benchmark Show).
        static void StreamLabel(logger::TimeLabel &slot, const logger::TimeLabel &label)
        {
#if defined(__SSE2__) || defined(_M_X64)
            _mm_stream_si128(reinterpret_cast<__m128i *>(&slot),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(&label)));
#else
            slot = label;
#endif
        }

        bool rowSelected() const
        {
            return m_inFill
                       ? m_row >= m_first && m_row <= m_last
                       : m_row >= 1 && static_cast<std::size_t>(m_row) <= m_grid.m_rowLabels.size();
        }

        ChartGrid &m_grid;
        int m_row = 0; // from 1, as selected
        int m_column = 0;
        bool m_inFill = false; // a writer of fillRows, which finds the block ranges
        int m_first = 0;       // the rows of a writer of fillRows
        int m_last = -1;
        BlockCells *m_blockCells = nullptr;
        SetRows m_setRows{};
        // The label slots while no label is held aside; null: through RowLabels.
        logger::TimeLabel *m_inlineLabels = nullptr;
    };

    // Calls fill(writer, first, last) for spans of the rows that together
    // cover them all, in parts, each with a writer of its own; a large grid's
    // parts run at once (logger::ForEachPart). A call sets rows first..last
    // only; its writer ignores other rows. Afterwards the block ranges are
    // known.
    template <class Fill>
    requires std::invocable<const Fill &, CellWriter &, int, int>
    void fillRows(const Fill &fill)
    {
        // A writer of the span alone, whose address goes nowhere: the
        // compiler keeps its selection in registers instead of storing it
        // for every cell (benchmark Show).
        fillSpans([this, &fill](int first, int last, BlockCells &cells) {
            CellWriter writer(*this, first, last, cells);
            fill(writer, first, last);
            return writer.m_setRows;
        });
    }

    QString rowLabel(int row) const;                            // empty outside the grid
    std::optional<double> cellValue(int row, int column) const; // nullopt: empty or outside
    // The cells of columns 1 to ColumnCount, each row 1 first; NaN: empty.
    std::array<std::span<const double>, ColumnCount> columns() const;
    // The block ranges of each column's cells (FindBlockRanges): found by
    // fillRows as it goes, unknown (empty) after a change of the row count
    // or a cell set by any other writer.
    std::array<std::span<const ValueRange>, ColumnCount> blockRanges() const;
    // The ranges of groups of those blocks (FindGroupRanges), known with them.
    std::array<std::span<const ValueRange>, ColumnCount> groupRanges() const;

    // The rows of a column (from 1) whose cell stands for a missing sample:
    // the cell holds a value (0), but no measured one.
    void setMissingSamples(int column, const logger::RowSet &rows);
    void setMissingSamples(int column, logger::RowSet &&rows) noexcept;
    // Room for `rows` rows, so that a later setRowCount to as many needs no
    // more memory. Throws std::bad_alloc; the grid stays as it was.
    void reserve(int rows);
    const logger::RowSet &missingSamples(int column) const
    {
        return m_missing[static_cast<std::size_t>(column - 1)];
    }
    bool isMissing(int row, int column) const
    {
        return column >= 1 && column <= ColumnCount && row >= 1
               && missingSamples(column).contains(static_cast<std::size_t>(row));
    }

private:
    // Calls fillSpan(first, last, cells) for the blocks of fillRows; it
    // tells which rows of each column it set in cells.
    void fillSpans(const std::function<SetRows(int first, int last, BlockCells &cells)> &fillSpan);
    // Takes the cells a fill set in the block of `rows` rows from `first`
    // (0-based) and finds the block's ranges; where they are known, those
    // of a column without a cell set stay. Tells whether it took a column.
    bool storeBlock(std::size_t first, std::size_t rows, const BlockCells &cells,
                    const SetRows &setRows, bool rangesKnown);
    // Out of line, with the row by value, so that no writer's address leaves
    // its function; row lies within the grid.
    void setRowLabelText(int row, const QString &label);

    logger::Parallelism m_parallelism;
    RowLabels m_rowLabels;
    std::array<std::vector<double, UnwrittenAllocator<double>>, ColumnCount> m_cells;
    std::array<std::vector<ValueRange, UnwrittenAllocator<ValueRange>>, ColumnCount> m_blockRanges;
    std::array<std::vector<ValueRange, UnwrittenAllocator<ValueRange>>, ColumnCount> m_groupRanges;
    bool m_blockRangesKnown = false;
    std::array<logger::RowSet, ColumnCount> m_missing;
};

inline ChartGrid::CellWriter::CellWriter(ChartGrid &grid, int first, int last, BlockCells &cells)
    : m_grid(grid), m_inFill(true), m_first(first), m_last(last), m_blockCells(&cells),
      m_inlineLabels(grid.m_rowLabels.inlineSlots())
{}
