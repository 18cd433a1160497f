#pragma once

#include "MissingRuns.h"
#include "PlotMap.h"

#include <QColor>
#include <QList>
#include <QRectF>

#include <vector>

QT_BEGIN_NAMESPACE
class QImage;
QT_END_NAMESPACE

// Missing samples drawn as seen, over the zero that their cells hold: a tint
// of the series' colour around its zero line over each run, and a bar of that
// colour, at least a few pixels wide, in a lane of its own along the area's
// bottom edge, over the lines.
class MissingMarks {
public:
    static constexpr qreal LaneHeight = 5;

    explicit MissingMarks(const QList<QColor> &colours) : m_colours(colours) {}

    // Per series (from the first), the runs of device pixel columns of an
    // area, at the ratio given.
    void setRuns(std::vector<std::vector<PixelRun>> runs, qreal devicePixelRatio);

    // Into an image of 32 bits at the ratio given, under the lines of the
    // plot of that map, pixel by pixel: a painter would hand each thin band
    // to threads of its own (benchmarks Zoom and Pan at 1,000,000 records).
    void paintTint(QImage &image, const PlotMap &map) const;
    // Into such an image, whose area's bottom edge the lanes stand on.
    void paintLanes(QImage &image, const QRectF &area) const;
    // The height the lanes of the series with runs take.
    qreal lanesHeight() const;

private:
    // Per series with runs, the image's lines rowsOf(series) gives ([top,
    // bottom)), and in each the columns columnsOf(run) gives (first, last;
    // from the area's left), each pixel set to paint(pixel, colour).
    template <typename RowsOf, typename ColumnsOf, typename Paint>
    void walkRuns(QImage &image, qreal areaLeft, RowsOf rowsOf, ColumnsOf columnsOf,
                  Paint paint) const;

    QList<QColor> m_colours;
    std::vector<std::vector<PixelRun>> m_runs;
    qreal m_ratio = 1;
};
