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

void MissingMarks::paintTint(QImage &image, const PlotMap &map) const
{
    if (image.isNull() || image.depth() != 32)
        return;
    const QRectF &area = map.area();
    const int left = static_cast<int>(std::lround(area.left() * m_ratio));
    const int lastX = image.width() - 1;
    const auto blend = [](QRgb under, QRgb colour) {
        const auto mix = [](int below, int above) {
            return (below * (255 - TintAlpha) + above * TintAlpha) / 255;
        };
        return qRgb(mix(qRed(under), qRed(colour)), mix(qGreen(under), qGreen(colour)),
                    mix(qBlue(under), qBlue(colour)));
    };
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (std::size_t series = 0; series < m_runs.size(); ++series) {
        if (m_runs[series].empty())
            continue;
        const QRgb colour = m_colours.value(static_cast<qsizetype>(series)).rgb();
        // The band around the zero line the cells draw, held inside the plot.
        const qreal zero =
            std::clamp(map.y(static_cast<std::size_t>(ChartColumns[series].scale), 0),
                       area.top() + TintHalfHeight, area.bottom() - TintHalfHeight);
        const int top =
            std::max(0, static_cast<int>(std::lround((zero - TintHalfHeight) * m_ratio)));
        const int bottom = std::min(
            image.height(), static_cast<int>(std::lround((zero + TintHalfHeight) * m_ratio)));
        // Line by line, as the image lies in memory.
        for (int y = top; y < bottom; ++y) {
            auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
            for (const PixelRun &run : m_runs[series]) {
                const int to = std::min(lastX, left + run.last);
                for (int x = std::max(0, left + run.first); x <= to; ++x)
                    line[x] = blend(line[x], colour);
            }
        }
    }
}

void MissingMarks::paintLanes(QImage &image, const QRectF &area) const
{
    if (image.isNull() || image.depth() != 32)
        return;
    const int left = static_cast<int>(std::lround(area.left() * m_ratio));
    const int laneHeight = std::max(1, static_cast<int>(std::lround(LaneHeight * m_ratio)));
    const int leastWidth = std::max(1, static_cast<int>(std::lround(LeastLaneWidth * m_ratio)));
    int bottom = std::min(image.height(), static_cast<int>(std::lround(area.bottom() * m_ratio)));
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (std::size_t series = 0; series < m_runs.size(); ++series) {
        if (m_runs[series].empty())
            continue;
        const QRgb colour = m_colours.value(static_cast<qsizetype>(series)).rgb();
        for (const PixelRun &run : m_runs[series]) {
            const int width = run.last - run.first + 1;
            const int from = left + run.first - std::max(0, leastWidth - width) / 2;
            const int to = std::min(image.width() - 1, from + std::max(width, leastWidth) - 1);
            for (int y = std::max(0, bottom - laneHeight); y < bottom; ++y) {
                auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
                for (int x = std::max(0, from); x <= to; ++x)
                    line[x] = colour;
            }
        }
        bottom -= laneHeight;
    }
}
