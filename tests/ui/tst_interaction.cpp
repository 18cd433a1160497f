#include "chart/ChartInteraction.h"
#include "chart/DataChart.h"
#include "chart/ReadoutText.h"
#include "ChartGestures.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLocale>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using RowRange = DataChart::RowRange;

namespace {

constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

// rows rows labelled "t1".., each column c holding value(row, c).
template <typename Value>
void fill(DataChart &chart, int rows, Value value)
{
    chart.setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        chart.selectRow(r);
        chart.selectColumn(1);
        const QByteArray label = "t" + QByteArray::number(r);
        chart.setRowLabel(QUtf8StringView(label));
        for (int c = 1; c <= DataChart::ColumnCount; ++c) {
            chart.selectColumn(c);
            chart.setCellValue(value(r, c));
        }
    }
    chart.redraw();
}

} // namespace

class tst_Interaction : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wheelZoomsAroundCursor_data();
    void wheelZoomsAroundCursor();
    void rubberBandZoomsToDraggedRows_data();
    void rubberBandZoomsToDraggedRows();
    void dragPans_data();
    void dragPans();
    void keys_data();
    void keys();
    void resetShowsWholeRecording_data();
    void resetShowsWholeRecording();
    void newRowCountShowsAllRows();
    void tinyGrids_data();
    void tinyGrids();
    void zoomedMillionRowsDrawSingleRows();
    void readoutOfRow_data();
    void readoutOfRow();
    void hoverShowsNearestRow_data();
    void hoverShowsNearestRow();
    void readoutFollowsZoomAndLeave();

private:
    QChartView *view() const { return chart->chartView(); }
    QWidget *viewport() const { return view()->viewport(); }
    QRectF plot() const { return chart->chartItem()->plotArea(); }
    // Viewport point at a fraction of the plot's width, halfway down.
    QPointF at(double fraction) const;
    void mouse(QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {});
    void dragPlot(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double from, double to);
    void wheel(QPointF position, int delta);

    std::unique_ptr<DataChart> chart;
    ChartInteraction *interaction = nullptr;
};

void tst_Interaction::init()
{
    chart = std::make_unique<DataChart>();
    chart->resize(800, 500);
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    interaction = chart->interaction();
    QVERIFY(interaction);
    // 1001 rows: the plot spans 1000 row steps, so fractions give whole rows.
    fill(*chart, 1001, [](int r, int c) { return std::sin(r * 0.01 * c); });
    QTRY_VERIFY(plot().width() > 100);
}

void tst_Interaction::cleanup()
{
    chart.reset();
}

QPointF tst_Interaction::at(double fraction) const
{
    return ChartGestures::plotPoint(*chart, fraction);
}

void tst_Interaction::mouse(QEvent::Type type, QPointF position, Qt::MouseButton button,
                            Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    ChartGestures::mouse(*chart, type, position, button, buttons, modifiers);
}

void tst_Interaction::dragPlot(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double from,
                               double to)
{
    mouse(QEvent::MouseButtonPress, at(from), button, button, modifiers);
    mouse(QEvent::MouseMove, at((from + to) / 2), Qt::NoButton, button, modifiers);
    mouse(QEvent::MouseMove, at(to), Qt::NoButton, button, modifiers);
    mouse(QEvent::MouseButtonRelease, at(to), button, Qt::NoButton, modifiers);
}

void tst_Interaction::wheel(QPointF position, int delta)
{
    ChartGestures::wheel(*chart, position, delta);
}

void tst_Interaction::wheelZoomsAroundCursor_data()
{
    QTest::addColumn<RowRange>("start");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("delta");
    QTest::addColumn<RowRange>("expected");
    const RowRange all{1, 1001};
    // One notch takes the 1000 row steps to 800; the cursor's row stays put.
    QTest::newRow("in, quarter") << all << 0.25 << 120 << RowRange{51, 851};
    QTest::newRow("in, centre") << all << 0.5 << 120 << RowRange{101, 901};
    QTest::newRow("in, near the end") << all << 0.9 << 120 << RowRange{181, 981};
    QTest::newRow("two notches") << all << 0.5 << 240 << RowRange{181, 821};
    QTest::newRow("out of a zoom") << RowRange{401, 481} << 0.25 << -120 << RowRange{396, 496};
    QTest::newRow("out at the start stops at row 1")
        << RowRange{1, 401} << 0.0 << -120 << RowRange{1, 501};
    QTest::newRow("out of the whole recording") << all << 0.5 << -120 << all;
    QTest::newRow("in to the fewest rows")
        << RowRange{500, 501} << 0.5 << 120 << RowRange{500, 501};
    QTest::newRow("deep zoom moves a row per notch")
        << RowRange{500, 502} << 0.0 << 120 << RowRange{500, 501};
}

void tst_Interaction::wheelZoomsAroundCursor()
{
    QFETCH(RowRange, start);
    QFETCH(double, fraction);
    QFETCH(int, delta);
    QFETCH(RowRange, expected);
    chart->setVisibleRows(start.first, start.last);
    const QPointF cursor = at(fraction);
    const double rowBefore =
        interaction->rowCoordinateAt(plot().left() + fraction * plot().width());

    wheel(cursor, delta);
    QCOMPARE(chart->visibleRows(), expected);
    if (expected.first > 1 && expected.last < 1001 && expected.last - expected.first > 10)
        QCOMPARE_LE(std::abs(interaction->rowCoordinateAt(plot().left() + fraction * plot().width())
                             - rowBefore),
                    0.5);
}

void tst_Interaction::rubberBandZoomsToDraggedRows_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<RowRange>("expected");
    QTest::newRow("left to right") << 0.25 << 0.75 << RowRange{251, 751};
    QTest::newRow("right to left") << 0.6 << 0.1 << RowRange{101, 601};
    QTest::newRow("past the plot's end") << 0.5 << 1.3 << RowRange{501, 1001};
    QTest::newRow("a click zooms nowhere") << 0.5 << 0.5 << RowRange{1, 1001};
}

void tst_Interaction::rubberBandZoomsToDraggedRows()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(RowRange, expected);
    mouse(QEvent::MouseButtonPress, at(from), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, at(to), Qt::NoButton, Qt::LeftButton);
    // While dragging, the band spans the dragged part of the plot's width.
    const QRectF band = interaction->rubberBand();
    if (from == to) {
        QVERIFY(band.isEmpty());
    } else {
        QCOMPARE(band.left(), plot().left() + std::min(from, to) * plot().width());
        QCOMPARE(band.right(), plot().left() + std::min(std::max(from, to), 1.0) * plot().width());
        QCOMPARE(band.top(), plot().top());
        QCOMPARE(band.bottom(), plot().bottom());
    }
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1001}));
    mouse(QEvent::MouseButtonRelease, at(to), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(chart->visibleRows(), expected);
    QVERIFY(interaction->rubberBand().isEmpty());

    // Inside a zoom the band selects among the visible rows.
    if (expected.last - expected.first == 500) {
        dragPlot(Qt::LeftButton, Qt::NoModifier, 0.2, 0.4);
        QCOMPARE(chart->visibleRows(), (RowRange{expected.first + 100, expected.first + 200}));
    }
}

void tst_Interaction::dragPans_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<double>("by");
    QTest::addColumn<RowRange>("expected");
    // From rows 201..401: a quarter of the plot is 50 rows.
    const Qt::KeyboardModifiers none;
    QTest::newRow("middle, right shows earlier rows")
        << Qt::MiddleButton << none << 0.25 << RowRange{151, 351};
    QTest::newRow("middle, left shows later rows")
        << Qt::MiddleButton << none << -0.25 << RowRange{251, 451};
    QTest::newRow("ctrl+left") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << 0.25 << RowRange{151, 351};
    QTest::newRow("stops at row 1") << Qt::MiddleButton << none << 1.5 << RowRange{1, 201};
}

void tst_Interaction::dragPans()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(double, by);
    QFETCH(RowRange, expected);
    chart->setVisibleRows(201, 401);
    const double from = by > 0 ? 0.1 : 0.9;
    // Through a point past the end, as a hand would.
    mouse(QEvent::MouseButtonPress, at(from), button, button, modifiers);
    mouse(QEvent::MouseMove, at(from + 2 * by), Qt::NoButton, button, modifiers);
    mouse(QEvent::MouseMove, at(from + by), Qt::NoButton, button, modifiers);
    QCOMPARE(chart->visibleRows(), expected);
    mouse(QEvent::MouseButtonRelease, at(from + by), button, Qt::NoButton, modifiers);
    QCOMPARE(chart->visibleRows(), expected);
    QCOMPARE(viewport()->cursor().shape(), Qt::CrossCursor);
}

void tst_Interaction::keys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<RowRange>("expected");
    QTest::newRow("+ halves around the centre") << QList{int(Qt::Key_Plus)} << RowRange{251, 751};
    QTest::newRow("+ then - returns")
        << QList{int(Qt::Key_Plus), int(Qt::Key_Minus)} << RowRange{1, 1001};
    QTest::newRow("- of the whole recording") << QList{int(Qt::Key_Minus)} << RowRange{1, 1001};
    QTest::newRow("right pans by a tenth")
        << QList{int(Qt::Key_Plus), int(Qt::Key_Right)} << RowRange{301, 801};
    QTest::newRow("left stops at row 1")
        << QList{int(Qt::Key_Plus), int(Qt::Key_Left), int(Qt::Key_Left), int(Qt::Key_Left),
                 int(Qt::Key_Left), int(Qt::Key_Left), int(Qt::Key_Left)}
        << RowRange{1, 501};
    QTest::newRow("escape") << QList{int(Qt::Key_Plus), int(Qt::Key_Plus), int(Qt::Key_Escape)}
                            << RowRange{1, 1001};
}

void tst_Interaction::keys()
{
    QFETCH(QList<int>, keys);
    QFETCH(RowRange, expected);
    view()->setFocus();
    for (const int key : keys)
        QTest::keyClick(view(), Qt::Key(key));
    QCOMPARE(chart->visibleRows(), expected);
}

void tst_Interaction::resetShowsWholeRecording_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("double click") << true;
    QTest::newRow("escape") << false;
}

void tst_Interaction::resetShowsWholeRecording()
{
    QFETCH(bool, doubleClick);
    dragPlot(Qt::LeftButton, Qt::NoModifier, 0.3, 0.4);
    QCOMPARE(chart->visibleRows(), (RowRange{301, 401}));
    if (doubleClick) {
        mouse(QEvent::MouseButtonPress, at(0.5), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at(0.5), Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, at(0.5), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at(0.5), Qt::LeftButton, Qt::NoButton);
    } else {
        QTest::keyClick(view(), Qt::Key_Escape);
    }
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1001}));
    const auto *axis =
        qobject_cast<QValueAxis *>(chart->chartItem()->axes(Qt::Horizontal).constFirst());
    QCOMPARE(axis->min(), 1.0);
    QCOMPARE(axis->max(), 1001.0);
}

void tst_Interaction::newRowCountShowsAllRows()
{
    chart->setVisibleRows(100, 200);
    // The same count keeps the range: the window re-evaluates the same file.
    fill(*chart, 1001, [](int, int) { return 1.0; });
    QCOMPARE(chart->visibleRows(), (RowRange{100, 200}));
    fill(*chart, 1500, [](int, int) { return 1.0; });
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1500}));
    const auto *axis =
        qobject_cast<QValueAxis *>(chart->chartItem()->axes(Qt::Horizontal).constFirst());
    QCOMPARE(axis->max(), 1500.0);
}

void tst_Interaction::tinyGrids_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("no rows") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("two rows") << 2;
}

// Every gesture leaves a grid too small to zoom as it is.
void tst_Interaction::tinyGrids()
{
    QFETCH(int, rows);
    fill(*chart, rows, [](int r, int) { return r * 1.0; });
    const RowRange all{1, rows};
    wheel(at(0.5), 120);
    QTest::keyClick(view(), Qt::Key_Plus);
    QTest::keyClick(view(), Qt::Key_Right);
    dragPlot(Qt::LeftButton, Qt::NoModifier, 0.2, 0.8);
    dragPlot(Qt::MiddleButton, Qt::NoModifier, 0.2, 0.8);
    QCOMPARE(chart->visibleRows(), all);
    mouse(QEvent::MouseMove, at(0.9), Qt::NoButton, Qt::NoButton);
    QCOMPARE(interaction->readoutRow(), rows);
}

// A zoomed view is drawn from the rows it shows, not from the reduced whole.
void tst_Interaction::zoomedMillionRowsDrawSingleRows()
{
    constexpr int Rows = 1'000'000;
    // Column 1 has a large spike far outside the zoom.
    fill(*chart, Rows, [](int r, int c) {
        if (c == 1 && r == 10)
            return 1e6;
        return c <= 2 ? (r % 977) * 0.01 : Empty;
    });
    QCOMPARE_LE(chart->drawnPoints(1).size(), 4 * static_cast<int>(plot().width()) + 4);

    interaction->zoomToRows(500'000, 500'100);
    QCOMPARE(chart->visibleRows(), (RowRange{500'000, 500'100}));
    for (const int column : {1, 2}) {
        const QList<QPointF> points = chart->drawnPoints(column);
        QCOMPARE(points.size(), 101);
        for (int i = 0; i < points.size(); ++i)
            QCOMPARE(points[i], QPointF(500'000 + i, ((500'000 + i) % 977) * 0.01));
    }
    QCOMPARE(chart->drawnPoints(3).size(), 0);
    // The value axis fits the visible values, not the spike.
    const auto *valueAxis =
        qobject_cast<QValueAxis *>(chart->chartItem()->axes(Qt::Vertical).constFirst());
    QCOMPARE_LE(valueAxis->min(), (500'000 % 977) * 0.01);
    QCOMPARE_GE(valueAxis->max(), (500'100 % 977) * 0.01);
    QCOMPARE_LT(valueAxis->max(), 100.0);

    // One pixel more of wheel zoom still shows single rows.
    wheel(at(0.5), 120);
    QCOMPARE(chart->drawnPoints(1).size(),
             chart->visibleRows().last - chart->visibleRows().first + 1);
}

void tst_Interaction::readoutOfRow_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma") << u","_s << 3
                           << u"t3\nZ: 0,3 m/s²\nx: -12,25 m/s²\nV: 1E-07 m/s\nh: 0 m"_s;
    QTest::newRow("point") << u"."_s << 3
                           << u"t3\nZ: 0.3 m/s²\nx: -12.25 m/s²\nV: 1E-07 m/s\nh: 0 m"_s;
    QTest::newRow("empty cells left out") << u","_s << 4 << u"t4\nZ: 1234,5 m/s²"_s;
}

void tst_Interaction::readoutOfRow()
{
    QFETCH(QString, separator);
    QFETCH(int, row);
    QFETCH(QString, expected);
    fill(*chart, 5, [](int r, int c) {
        if (r == 4)
            return c == 1 ? 1234.5 : Empty;
        // 0.1 + 0.2 is written with 15 significant digits.
        const double values[] = {0.1 + 0.2, -12.25, 1e-7, 0};
        return values[c - 1];
    });
    QCOMPARE(ReadoutText(chart->grid(), row, separator), expected);
}

void tst_Interaction::hoverShowsNearestRow_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("row");
    // 11 rows: a tenth of the plot from one row to the next.
    QTest::newRow("on row 1") << 0.0 << 1;
    QTest::newRow("just before row 4") << 0.26 << 4;
    QTest::newRow("just after row 4") << 0.34 << 4;
    QTest::newRow("on row 11") << 1.0 << 11;
}

void tst_Interaction::hoverShowsNearestRow()
{
    QFETCH(double, fraction);
    QFETCH(int, row);
    fill(*chart, 11, [](int r, int c) { return r * 1.5 + c; });
    mouse(QEvent::MouseMove, at(fraction), Qt::NoButton, Qt::NoButton);
    QCOMPARE(interaction->readoutRow(), row);
    const QString expected = ReadoutText(chart->grid(), row, QLocale::system().decimalPoint());
    QVERIFY(expected.startsWith(u"t%1\nZ: "_s.arg(row)));
    QCOMPARE(interaction->shownReadout(), expected);
    QCOMPARE(view()->accessibleDescription(), expected);
    QCOMPARE(interaction->xOfRow(row), plot().left() + (row - 1) * plot().width() / 10);
}

void tst_Interaction::readoutFollowsZoomAndLeave()
{
    mouse(QEvent::MouseMove, at(0.5), Qt::NoButton, Qt::NoButton);
    QCOMPARE(interaction->readoutRow(), 501);
    // Zooming in around a point left of the resting pointer moves other rows under it.
    wheel(at(0.25), 120);
    QCOMPARE(interaction->readoutRow(), 451);
    interaction->zoomToRows(1, 101);
    QCOMPARE(interaction->readoutRow(), 51);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport(), &leave);
    QCOMPARE(interaction->readoutRow(), 0);
    QCOMPARE(interaction->shownReadout(), QString());
    QVERIFY(!view()->accessibleDescription().isEmpty());
}

QTEST_MAIN(tst_Interaction)
#include "tst_interaction.moc"
