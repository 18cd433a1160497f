/*
 * Writes the marks of missing samples straight into the pixels of a 32-bit image. setRuns stores
 * the runs per series together with the device pixel ratio they belong to. paintTint and
 * paintLanes then each say which lines, which columns and what colour a series gets, and walkRuns
 * does the clipping and the writing for both. setRuns has to come before painting, since the ratio
 * stored there turns the area's logical coordinates into device pixels.
 */
#include "MissingMarks.h"

#include "ChartColumns.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr int TintAlpha = 0x50;
constexpr qreal TintHalfHeight = 8;
constexpr qreal LeastLaneWidth = 3; // so that a single missing sample catches the eye
} // namespace

void MissingMarks::setRuns(std::vector<std::vector<PixelRun>> runs, qreal devicePixelRatio)
{
    m_runs = std::move(runs);
    m_ratio = devicePixelRatio;
}

template <typename RowsOf, typename ColumnsOf, typename Paint>
void MissingMarks::walkRuns(QImage &image, qreal areaLeft, RowsOf rowsOf, ColumnsOf columnsOf,
                            Paint paint) const
{
    // The pixels are read and written as QRgb, four bytes each, so an image of another depth is
    // left as it is.
    if (image.isNull() || image.depth() != 32)
        return;
    const int left = static_cast<int>(std::lround(areaLeft * m_ratio));
    const int lastX = image.width() - 1;
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (std::size_t series = 0; series < m_runs.size(); ++series) {
        if (m_runs[series].empty())
            continue;
        // A series beyond the end of the colour list gets a default QColor, which reads as opaque
        // black, instead of an index out of range.
        const QRgb colour = m_colours.value(static_cast<qsizetype>(series)).rgb();
        // Asked once per series that has runs, in ascending order, and not for an empty one:
        // paintLanes relies on this, as its function moves one lane up at each call.
        const auto [top, bottom] = rowsOf(series);
        // Line by line, as the image lies in memory.
        for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
            auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
            for (const PixelRun &run : m_runs[series]) {
                const auto [first, last] = columnsOf(run);
                for (int x = std::max(0, left + first); x <= std::min(lastX, left + last); ++x)
                    line[x] = paint(line[x], colour);
            }
        }
    }
}

void MissingMarks::paintTint(QImage &image, const PlotMap &map) const
{
    const QRectF &area = map.area();
    const auto rows = [&](std::size_t series) {
        // The band around the zero line the cells draw, held inside the plot.
        const qreal zero =
            std::clamp(map.y(static_cast<std::size_t>(ChartColumns[series].scale), 0),
                       area.top() + TintHalfHeight, area.bottom() - TintHalfHeight);
        return std::pair(static_cast<int>(std::lround((zero - TintHalfHeight) * m_ratio)),
                         static_cast<int>(std::lround((zero + TintHalfHeight) * m_ratio)));
    };
    const auto blend = [](QRgb under, QRgb colour) {
        // At 0x50, 80 of 255, a channel of 255 under a colour's 0 becomes 255 * 175 / 255 = 175.
        const auto mix = [](int below, int above) {
            return (below * (255 - TintAlpha) + above * TintAlpha) / 255;
        };
        return qRgb(mix(qRed(under), qRed(colour)), mix(qGreen(under), qGreen(colour)),
                    mix(qBlue(under), qBlue(colour)));
    };
    walkRuns(
        image, area.left(), rows,
        [](const PixelRun &run) { return std::pair(run.first, run.last); }, blend);
}

void MissingMarks::paintLanes(QImage &image, const QRectF &area) const
{
    const int laneHeight = std::max(1, static_cast<int>(std::lround(LaneHeight * m_ratio)));
    const int leastWidth = std::max(1, static_cast<int>(std::lround(LeastLaneWidth * m_ratio)));
    // Each series with runs stacks its lane on the one before.
    int bottom = std::min(image.height(), static_cast<int>(std::lround(area.bottom() * m_ratio)));
    // Captures bottom by reference and lowers it at each call, so the first series with runs gets
    // the lowest lane and a series without runs leaves no gap.
    const auto rows = [&](std::size_t) {
        bottom -= laneHeight;
        return std::pair(bottom, bottom + laneHeight);
    };
    const auto columns = [&](const PixelRun &run) {
        const int width = run.last - run.first + 1;
        // A run narrower than the least width is widened to both sides. With a least width of 3,
        // the single column 10 becomes 10 - 2 / 2 = 9 to 9 + 3 - 1 = 11; walkRuns cuts off what
        // falls outside the image.
        const int from = run.first - std::max(0, leastWidth - width) / 2;
        return std::pair(from, from + std::max(width, leastWidth) - 1);
    };
    walkRuns(image, area.left(), rows, columns, [](QRgb, QRgb colour) { return colour; });
}

qreal MissingMarks::lanesHeight() const
{
    const auto lanes =
        std::count_if(m_runs.begin(), m_runs.end(),
                      [](const std::vector<PixelRun> &runs) { return !runs.empty(); });
    return static_cast<qreal>(lanes) * LaneHeight;
}
