#include "ChartGrid.h"

#include <logger/Parallel.h>

#include <algorithm>
#include <cmath>
#include <new>

void ChartGrid::setRowCount(int rows)
{
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    // All room first: when memory runs out the grid stays as it was, never
    // with labels and columns of different lengths.
    m_rowLabels.reserve(count);
    for (auto &column : m_cells)
        column.reserve(count);
    const bool release = count < m_rowLabels.capacity() / 2;
    const std::size_t kept = m_cells[0].size();
    m_rowLabels.resize(count);
    for (auto &column : m_cells)
        column.resize(count);
    for (logger::RowSet &missing : m_missing)
        missing.reset(0);
    if (count > kept) {
        logger::ForEachPart(count - kept, [this, kept](std::size_t begin, std::size_t end) {
            for (auto &column : m_cells)
                std::fill(column.begin() + static_cast<std::ptrdiff_t>(kept + begin),
                          column.begin() + static_cast<std::ptrdiff_t>(kept + end), Empty);
        });
    }
    // Give back the memory of a much larger earlier file, where that works.
    if (release) {
        try {
            m_rowLabels.shrink_to_fit();
            for (auto &column : m_cells)
                column.shrink_to_fit();
        } catch (const std::bad_alloc &) {
        }
    }
}

void ChartGrid::CellWriter::setRowLabelText(const QString &label)
{
    if (rowSelected())
        m_grid.m_rowLabels.assign(static_cast<std::size_t>(m_row - 1), label.toStdString());
}

void ChartGrid::fillRows(const std::function<void(CellWriter &, int first, int last)> &fill)
{
    logger::ForEachPart(static_cast<std::size_t>(rowCount()),
                        [&](std::size_t begin, std::size_t end) {
                            CellWriter writer(*this);
                            fill(writer, static_cast<int>(begin) + 1, static_cast<int>(end));
                        });
}

void ChartGrid::setMissingSamples(int column, const logger::RowSet &rows)
{
    if (column >= 1 && column <= ColumnCount)
        m_missing[static_cast<std::size_t>(column - 1)] = rows;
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
