#include "chart/ColumnSpans.h"
#include "chart/DataChart.h"
#include "chart/OverviewStrip.h"
#include "ChartGestures.h"

#include <QTest>

#include <algorithm>

#include <cmath>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(std::vector<PixelSpan>)

class tst_Overview : public QObject {
    Q_OBJECT

private slots:
    void columnSpans_data();
    void columnSpans();
    void showsWhereTheViewLies();
    void dragAndClickMoveTheView();
    void followsANewRecordingAtTheSameWidth();
    void leavesAHiddenSeriesOut();
};

void tst_Overview::columnSpans_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<std::vector<PixelSpan>>("spans");
    // Four columns over x 0..4, ten rows over values 0 (bottom) to 10.
    QTest::newRow("flat, through the columns between")
        << QList<QPointF>{{0.5, 5}, {3.5, 5}}
        << std::vector<PixelSpan>{{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    QTest::newRow("a column's extremes") << QList<QPointF>{{0.2, 1}, {0.4, 9}, {0.6, 4}}
                                         << std::vector<PixelSpan>{{1, 9}, {1, 0}, {1, 0}, {1, 0}};
    // A steep line shares its rows out between the columns it crosses,
    // without a gap: each column takes the rows whose centres it crosses.
    QTest::newRow("joined to the column before")
        << QList<QPointF>{{0.5, 1}, {1.5, 9}, {2.5, 9.5}, {3.5, 0.5}}
        << std::vector<PixelSpan>{{5, 9}, {1, 4}, {0, 4}, {5, 9}};
    QTest::newRow("values beyond the strip, no line past the ends")
        << QList<QPointF>{{1.5, 20}, {2.5, -5}}
        << std::vector<PixelSpan>{{1, 0}, {0, 1}, {2, 9}, {1, 0}};
    // Columns beyond the strip's sides take nothing and give nothing away.
    QTest::newRow("from left of the strip to right of it")
        << QList<QPointF>{{-2, 5}, {6, 5}}
        << std::vector<PixelSpan>{{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    QTest::newRow("wholly left of the strip")
        << QList<QPointF>{{-3, 2}, {-1, 8}}
        << std::vector<PixelSpan>{{1, 0}, {1, 0}, {1, 0}, {1, 0}};
    // A shallow line keeps one pixel per column: the row at its middle.
    QTest::newRow("shallow, one pixel a column")
        << QList<QPointF>{{0, 4.2}, {4, 5.8}}
        << std::vector<PixelSpan>{{5, 5}, {5, 5}, {4, 4}, {4, 4}};
}

void tst_Overview::columnSpans()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(std::vector<PixelSpan>, spans);
    const std::vector<PixelSpan> computed =
        ColumnSpans(points, PlotMap(QRectF(0, 0, 4, 10), {0, 4}, {ValueSpan{0, 10}}), 0);
    QCOMPARE(computed.size(), spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        QCOMPARE(computed[i].top, spans[i].top);
        QCOMPARE(computed[i].bottom, spans[i].bottom);
    }
}

namespace {

// Fills the chart with rows whose cells value(r, c) gives, as a load does.
template <class Value>
void Show(DataChart &chart, int rows, double sampleInterval, Value value)
{
    chart.setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        chart.selectRow(r);
        for (int c = 1; c <= DataChart::ColumnCount; ++c) {
            chart.selectColumn(c);
            chart.setCellValue(value(r, c));
        }
    }
    chart.setSampleInterval(sampleInterval);
    chart.redraw();
    QCoreApplication::processEvents();
}

std::unique_ptr<DataChart> Recording(int rows, double sampleInterval)
{
    auto chart = std::make_unique<DataChart>();
    chart->resize(900, 500);
    chart->show();
    if (!QTest::qWaitForWindowExposed(chart.get()))
        return nullptr;
    Show(*chart, rows, sampleInterval, [](int r, int c) { return std::sin(r * 0.01 * c); });
    return chart;
}

// Where Z's red lies in each pixel column of the strip as painted, top to
// bottom (-1: nowhere); red also where the strip shades it outside the view.
std::vector<int> RedInStrip(DataChart &chart)
{
    const QImage strip =
        chart.grab(DataChartProbe::overview(chart).area().toAlignedRect()).toImage();
    std::vector<int> rows(static_cast<std::size_t>(strip.width()), -1);
    for (int x = 0; x < strip.width(); ++x) {
        for (int y = 0; y < strip.height() && rows[static_cast<std::size_t>(x)] < 0; ++y) {
            const QColor pixel = strip.pixelColor(x, y);
            if (pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60)
                rows[static_cast<std::size_t>(x)] = y;
        }
    }
    return rows;
}

} // namespace

// Rows with times (a recording) get the strip under the time axis, with a
// box around the rows in view; the design-time grid does not.
void tst_Overview::showsWhereTheViewLies()
{
    DataChart design;
    QVERIFY(DataChartProbe::overview(design).area().isEmpty());

    const std::unique_ptr<DataChart> chart = Recording(1001, 0.01);
    QVERIFY(chart);
    const OverviewStrip *overview = &DataChartProbe::overview(*chart);
    QTRY_VERIFY(overview->area().width() > 100);
    const QRectF plot = DataChartProbe::plotArea(*chart);
    QCOMPARE(overview->area().left(), plot.left());
    QCOMPARE(overview->area().width(), plot.width());
    QVERIFY(overview->area().top() > plot.bottom());
    QCOMPARE(overview->viewBox().left(), overview->area().left());
    QCOMPARE(overview->viewBox().right(), overview->area().right());

    DataChartProbe::navigator(*chart).setRows(251, 501);
    const QRectF box = overview->viewBox();
    QVERIFY(std::abs(box.left() - overview->map().x(251)) < 0.01);
    QVERIFY(std::abs(box.right() - overview->map().x(501)) < 0.01);
    QVERIFY(
        std::abs(overview->map().x(501) - overview->area().left() - overview->area().width() / 2)
        < 0.01);
}

void tst_Overview::dragAndClickMoveTheView()
{
    const std::unique_ptr<DataChart> chart = Recording(1001, 0.01);
    QVERIFY(chart);
    const OverviewStrip *overview = &DataChartProbe::overview(*chart);
    QTRY_VERIFY(overview->area().width() > 100);
    DataChartProbe::navigator(*chart).setRows(1, 101);
    const auto at = [&](double row) {
        return (QPointF(overview->map().x(row), overview->area().center().y()));
    };
    using ChartGestures::mouse;
    // Grabbed in its middle and dragged by 300 rows.
    mouse(*chart, QEvent::MouseButtonPress, at(51), Qt::LeftButton, Qt::LeftButton);
    mouse(*chart, QEvent::MouseMove, at(251), Qt::NoButton, Qt::LeftButton);
    mouse(*chart, QEvent::MouseMove, at(351), Qt::NoButton, Qt::LeftButton);
    mouse(*chart, QEvent::MouseButtonRelease, at(351), Qt::LeftButton, Qt::NoButton);
    const auto near = [](DataChart::RowRange range, int first) {
        return std::abs(range.first - first) <= 2 && range.last - range.first == 100;
    };
    QVERIFY2(near(chart->visibleRows(), 301), RowRangeText(chart->visibleRows()).constData());
    // One step back for the whole drag.
    QVERIFY(DataChartProbe::navigator(*chart).showPreviousView());
    QCOMPARE(chart->visibleRows(), DataChart::RowRange({1, 101}));
    // A click beside the box brings its middle there.
    mouse(*chart, QEvent::MouseButtonPress, at(801), Qt::LeftButton, Qt::LeftButton);
    mouse(*chart, QEvent::MouseButtonRelease, at(801), Qt::LeftButton, Qt::NoButton);
    QVERIFY2(near(chart->visibleRows(), 751), RowRangeText(chart->visibleRows()).constData());
    // The wheel over the strip zooms around the row under it.
    ChartGestures::wheel(*chart, at(801), -120);
    QVERIFY(chart->visibleRows().last - chart->visibleRows().first > 100);
}

// A second recording of the same chart width is drawn and clicked as itself,
// not as the first one.
void tst_Overview::followsANewRecordingAtTheSameWidth()
{
    const std::unique_ptr<DataChart> chart = Recording(1001, 0.01);
    QVERIFY(chart);
    // Z falls across the first recording and rises across the second; the
    // other lines lie flat. Zoomed to their middle tenths, both show the same
    // values, so the plot keeps its width.
    Show(*chart, 1001, 0.01, [](int r, int c) { return c == 1 ? (1001 - r) / 1000.0 : 0.0; });
    DataChartProbe::navigator(*chart).setRows(451, 551);
    const qreal width = DataChartProbe::overview(*chart).area().width();
    Show(*chart, 3001, 0.01, [](int r, int c) { return c == 1 ? (r - 1) / 3000.0 : 0.0; });
    DataChartProbe::navigator(*chart).setRows(1351, 1651);
    QCOMPARE(DataChartProbe::overview(*chart).area().width(), width);
    const std::vector<int> red = RedInStrip(*chart);
    QVERIFY(red.size() > 100);
    QVERIFY2(red[2] >= 0 && red[red.size() - 3] >= 0 && red[2] > red[red.size() - 3] + 10,
             "Z does not rise across the strip");

    const OverviewStrip &overview = DataChartProbe::overview(*chart);
    const QPointF at(overview.area().left() + 0.75 * overview.area().width(),
                     overview.area().center().y());
    using ChartGestures::mouse;
    mouse(*chart, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(*chart, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    const DataChart::RowRange view = chart->visibleRows();
    QVERIFY2(std::abs((view.first + view.last) / 2 - 2251) <= 10, RowRangeText(view).constData());
}

void tst_Overview::leavesAHiddenSeriesOut()
{
    const std::unique_ptr<DataChart> chart = Recording(1001, 0.01);
    QVERIFY(chart);
    DataChartProbe::navigator(*chart).setRows(251, 501);
    const auto drawnColumns = [](const std::vector<int> &rows) {
        return std::count_if(rows.begin(), rows.end(), [](int y) { return y >= 0; });
    };
    QVERIFY(drawnColumns(RedInStrip(*chart)) > 100);
    chart->setColumnShown(1, false);
    QCOMPARE(drawnColumns(RedInStrip(*chart)), 0);
    chart->setColumnShown(1, true);
    QVERIFY(drawnColumns(RedInStrip(*chart)) > 100);
}

QTEST_MAIN(tst_Overview)
#include "tst_overview.moc"
