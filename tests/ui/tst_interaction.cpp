#include "chart/DataChart.h"
#include "chart/ReadoutText.h"
#include "chart/SpanText.h"
#include "chart/ValueScale.h"
#include "ChartGestures.h"
#include "PaintSpy.h"

#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using RowRange = DataChart::RowRange;

namespace {

// A drag or a click on the plot, from and to fractions of its width.
struct Gesture {
    enum Kind { Drag, Click } kind;
    double from;
    double to;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

Q_DECLARE_METATYPE(std::optional<DataChart::RowRange>)
Q_DECLARE_METATYPE(Gesture)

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
    void hoverShowsNearestRow_data();
    void hoverShowsNearestRow();
    void readoutFollowsZoomAndLeave();
    void hidingColumns();
    void firstColumnDrawnOnTop();
    void spanGestures_data();
    void spanGestures();
    void spanKeys_data();
    void spanKeys();
    void spanIsShownAndRead();
    void spanRepaintsWhereItsTableWas_data();
    void spanRepaintsWhereItsTableWas();
    void spanTableTakesClicksOverTheLegend();
    void jumpsAndTakingBack();
    void valueScaleWheel();
    void plotKeepsStillWhileTheViewMoves();
    void escapeFitsAsANewRecording();
    void backspaceRestoresValueScales();
    void valueAxisZoomedFarOut_data();
    void valueAxisZoomedFarOut();
    void helpUntilTheNextKeyOrClick();
    void focusFrame_data();
    void focusFrame();
    void accessibleParts();

private:
    DataChart *view() const { return chart.get(); }
    QRectF plot() const { return DataChartProbe::plotArea(*chart); }
    // Viewport point at a fraction of the plot's width, halfway down.
    QPointF at(double fraction) const;
    void mouse(QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {});
    void dragPlot(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double from, double to);
    void wheel(QPointF position, int delta);

    std::unique_ptr<DataChart> chart;
};

void tst_Interaction::init()
{
    chart = std::make_unique<DataChart>();
    chart->resize(800, 500);
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    // The chart's keys are those of the active window.
    chart->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chart.get()));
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
    DataChartProbe::navigator(*chart).setRows(start.first, start.last);
    const QPointF cursor = at(fraction);
    const double rowBefore =
        DataChartProbe::map(*chart).rowAt(plot().left() + fraction * plot().width());

    wheel(cursor, delta);
    QCOMPARE(chart->visibleRows(), expected);
    if (expected.first > 1 && expected.last < 1001 && expected.last - expected.first > 10)
        QCOMPARE_LE(
            std::abs(DataChartProbe::map(*chart).rowAt(plot().left() + fraction * plot().width())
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
    const QRectF band = DataChartProbe::navigator(*chart).rubberBand();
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
    QVERIFY(DataChartProbe::navigator(*chart).rubberBand().isEmpty());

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
    DataChartProbe::navigator(*chart).setRows(201, 401);
    const double from = by > 0 ? 0.1 : 0.9;
    // Through a point past the end, as a hand would.
    mouse(QEvent::MouseButtonPress, at(from), button, button, modifiers);
    mouse(QEvent::MouseMove, at(from + 2 * by), Qt::NoButton, button, modifiers);
    mouse(QEvent::MouseMove, at(from + by), Qt::NoButton, button, modifiers);
    QCOMPARE(chart->visibleRows(), expected);
    mouse(QEvent::MouseButtonRelease, at(from + by), button, Qt::NoButton, modifiers);
    QCOMPARE(chart->visibleRows(), expected);
    QCOMPARE(view()->cursor().shape(), Qt::CrossCursor);
}

void tst_Interaction::keys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<RowRange>("expected");
    QTest::newRow("+ halves around the centre") << QList{int(Qt::Key_Plus)} << RowRange{251, 751};
    QTest::newRow("= zooms as + does") << QList{int(Qt::Key_Equal)} << RowRange{251, 751};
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
    QCOMPARE(DataChartProbe::map(*chart).rows(), (AxisSpan{1, 1001}));
}

void tst_Interaction::newRowCountShowsAllRows()
{
    DataChartProbe::navigator(*chart).setRows(100, 200);
    // The same count keeps the range: the window re-evaluates the same file.
    fill(*chart, 1001, [](int, int) { return 1.0; });
    QCOMPARE(chart->visibleRows(), (RowRange{100, 200}));
    fill(*chart, 1500, [](int, int) { return 1.0; });
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1500}));
    QCOMPARE(DataChartProbe::map(*chart).rows().max, 1500.0);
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
    QCOMPARE(DataChartProbe::readout(*chart).row(), rows);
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
    // At most four points a device pixel column.
    QCOMPARE_LE(DataChartProbe::drawnPoints(*chart, 1).size(),
                4 * DataChartProbe::map(*chart).pixelWidth());

    DataChartProbe::navigator(*chart).zoomToRows(500'000, 500'100);
    QCOMPARE(chart->visibleRows(), (RowRange{500'000, 500'100}));
    for (const int column : {1, 2}) {
        const QList<QPointF> points = DataChartProbe::drawnPoints(*chart, column);
        QCOMPARE(points.size(), 101);
        for (int i = 0; i < points.size(); ++i)
            QCOMPARE(points[i], QPointF(500'000 + i, ((500'000 + i) % 977) * 0.01));
    }
    QCOMPARE(DataChartProbe::drawnPoints(*chart, 3).size(), 0);
    // The value axis fits the visible values, not the spike.
    const ValueSpan values = DataChartProbe::map(*chart).values(0);
    QCOMPARE_LE(values.low, (500'000 % 977) * 0.01);
    QCOMPARE_GE(values.high, (500'100 % 977) * 0.01);
    QCOMPARE_LT(values.high, 100.0);

    // One pixel more of wheel zoom still shows single rows.
    wheel(at(0.5), 120);
    QCOMPARE(DataChartProbe::drawnPoints(*chart, 1).size(),
             chart->visibleRows().last - chart->visibleRows().first + 1);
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
    QCOMPARE(DataChartProbe::readout(*chart).row(), row);
    const QString expected = ReadoutText(chart->grid(), row, DataChartProbe::rowFormat(*chart));
    QVERIFY(expected.startsWith(u"t%1\nZ: "_s.arg(row)));
    QCOMPARE(DataChartProbe::readout(*chart).text(), expected);
    QCOMPARE(view()->accessibleDescription(), expected);
    QCOMPARE(DataChartProbe::map(*chart).x(row), plot().left() + (row - 1) * plot().width() / 10);
}

void tst_Interaction::readoutFollowsZoomAndLeave()
{
    const QPointF pointer = at(0.5);
    mouse(QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton);
    QCOMPARE(DataChartProbe::readout(*chart).row(), 501);
    // Zooming in around a point left of the resting pointer moves other rows under it.
    wheel(at(0.25), 120);
    QCOMPARE(DataChartProbe::readout(*chart).row(), 451);
    DataChartProbe::navigator(*chart).zoomToRows(1, 101);
    // The row under the pointer, wherever the axes' room has put the plot.
    const int under = static_cast<int>(std::lround(DataChartProbe::map(*chart).rowAt(pointer.x())));
    QVERIFY(std::abs(under - 51) <= 1);
    QCOMPARE(DataChartProbe::readout(*chart).row(), under);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(), &leave);
    QCOMPARE(DataChartProbe::readout(*chart).row(), 0);
    QCOMPARE(DataChartProbe::readout(*chart).text(), QString());
    QVERIFY(!view()->accessibleDescription().isEmpty());
}

// A column hidden by its legend entry or its key is neither drawn nor
// fitted; the cells and the entry stay.
void tst_Interaction::hidingColumns()
{
    // Z small, x large: x sets the shared acceleration scale.
    fill(*chart, 101, [](int r, int c) {
        return c == 1 ? std::sin(r * 0.1) : c == 2 ? 100.0 * r : 5.0;
    });
    const ValueScale both = DataChartProbe::valueScale(*chart, 1);
    QVERIFY(both.high >= 10000);

    const QPointF entry = DataChartProbe::legendEntryRect(*chart, 2).center();
    mouse(QEvent::MouseButtonPress, entry, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, entry, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!chart->isColumnShown(2));
    QVERIFY(DataChartProbe::drawnPoints(*chart, 2).isEmpty());
    QCOMPARE(DataChartProbe::drawnPoints(*chart, 1).size(), 101);
    QVERIFY(DataChartProbe::valueScale(*chart, 1).high <= 2);       // fitted to Z alone
    QVERIFY(!DataChartProbe::legendEntryRect(*chart, 2).isEmpty()); // the entry stays
    QCOMPARE(chart->cellValue(7, 2), std::optional(700.0));
    QVERIFY(!DataChartProbe::rowFormat(*chart).drawn[1]); // nor read out

    // Keys 1 to 4, wherever the focus is in the window.
    QTest::keyClick(view(), Qt::Key_2);
    QVERIFY(chart->isColumnShown(2));
    QCOMPARE(DataChartProbe::valueScale(*chart, 1), both);
    for (const int key : {Qt::Key_1, Qt::Key_3, Qt::Key_4})
        QTest::keyClick(view(), Qt::Key(key));
    QVERIFY(!chart->isColumnShown(1) && !chart->isColumnShown(3) && !chart->isColumnShown(4));
    // Nothing of V and h drawn: their axes take no room.
    QVERIFY(DataChartProbe::valueAxisLabels(*chart, 3).isEmpty()
            && DataChartProbe::valueAxisLabels(*chart, 4).isEmpty());
}

// Where Z and x lie on the same pixels, Z is what is seen.
void tst_Interaction::firstColumnDrawnOnTop()
{
    fill(*chart, 101, [](int r, int c) { return c <= 2 ? std::sin(r * 0.1) : Empty; });
    QCoreApplication::processEvents();
    const QImage image = view()->grab().toImage();
    // The plot's pixels only, not the legend's.
    const qreal ratio = image.devicePixelRatio();
    const QPointF topLeft = (plot().topLeft()) * ratio;
    const QPointF bottomRight = (plot().bottomRight()) * ratio;
    int red = 0;
    int green = 0;
    for (int y = int(topLeft.y()) + 1; y < int(bottomRight.y()); ++y) {
        for (int x = int(topLeft.x()) + 1; x < int(bottomRight.x()); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += pixel == qRgb(255, 0, 0);
            green += pixel == qRgb(0, 255, 0);
        }
    }
    QVERIFY(red > 200);
    QCOMPARE(green, 0);
}

void tst_Interaction::spanGestures_data()
{
    QTest::addColumn<std::optional<RowRange>>("before");
    QTest::addColumn<QList<Gesture>>("gestures");
    QTest::addColumn<std::optional<RowRange>>("span");
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const std::optional<RowRange> none;
    // 1001 rows: a tenth of the plot is 100 rows.
    QTest::newRow("Shift and a drag marks")
        << none << QList<Gesture>{{Gesture::Drag, 0.2, 0.4, shift}}
        << std::optional(RowRange{201, 401});
    QTest::newRow("right to left") << none << QList<Gesture>{{Gesture::Drag, 0.7, 0.5, shift}}
                                   << std::optional(RowRange{501, 701});
    QTest::newRow("Shift and a drag inside moves")
        << std::optional(RowRange{201, 401}) << QList<Gesture>{{Gesture::Drag, 0.3, 0.6, shift}}
        << std::optional(RowRange{501, 701});
    QTest::newRow("moved no further than the end")
        << std::optional(RowRange{201, 401}) << QList<Gesture>{{Gesture::Drag, 0.3, 1.5, shift}}
        << std::optional(RowRange{801, 1001});
    QTest::newRow("an edge dragged, without Shift")
        << std::optional(RowRange{201, 401}) << QList<Gesture>{{Gesture::Drag, 0.4, 0.8, {}}}
        << std::optional(RowRange{201, 801});
    QTest::newRow("an edge dragged past the other")
        << std::optional(RowRange{201, 401}) << QList<Gesture>{{Gesture::Drag, 0.2, 0.5, {}}}
        << std::optional(RowRange{401, 501});
    QTest::newRow("Shift and a click clears")
        << std::optional(RowRange{201, 401}) << QList<Gesture>{{Gesture::Click, 0.7, 0.7, shift}}
        << none;
    QTest::newRow("a plain drag still zooms, the span stays")
        << std::optional(RowRange{201, 401}) << QList<Gesture>{{Gesture::Drag, 0.1, 0.9, {}}}
        << std::optional(RowRange{201, 401});
}

void tst_Interaction::spanGestures()
{
    QFETCH(std::optional<RowRange>, before);
    QFETCH(QList<Gesture>, gestures);
    QFETCH(std::optional<RowRange>, span);
    if (before)
        DataChartProbe::span(*chart).markSpan(before->first, before->last);
    for (const Gesture &gesture : gestures) {
        if (gesture.kind == Gesture::Click) {
            mouse(QEvent::MouseButtonPress, at(gesture.from), Qt::LeftButton, Qt::LeftButton,
                  gesture.modifiers);
            mouse(QEvent::MouseButtonRelease, at(gesture.from), Qt::LeftButton, Qt::NoButton,
                  gesture.modifiers);
        } else {
            dragPlot(Qt::LeftButton, gesture.modifiers, gesture.from, gesture.to);
        }
    }
    QCOMPARE(DataChartProbe::span(*chart).span(), span);
}

void tst_Interaction::spanKeys_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<std::optional<RowRange>>("span");
    const auto shift = [](Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key); };
    const auto ctrlShift = [](Qt::Key key) {
        return QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, key);
    };
    const QKeyCombination m(Qt::Key_M);
    // M: the middle third of the 1000 row steps in view.
    QTest::newRow("M marks the middle") << QList{m} << std::optional(RowRange{334, 667});
    QTest::newRow("Shift and Right move it by a tenth of it")
        << QList{m, shift(Qt::Key_Right), shift(Qt::Key_Right)}
        << std::optional(RowRange{400, 733});
    QList<QKeyCombination> farLeft{m};
    farLeft.append(QList<QKeyCombination>(12, shift(Qt::Key_Left)));
    QTest::newRow("Shift and Left stop at row 1") << farLeft << std::optional(RowRange{1, 334});
    QTest::newRow("Ctrl, Shift and arrows move its end")
        << QList{m, ctrlShift(Qt::Key_Right), ctrlShift(Qt::Key_Right), ctrlShift(Qt::Key_Left)}
        << std::optional(RowRange{334, 677});
    QTest::newRow("Delete clears")
        << QList{m, QKeyCombination(Qt::Key_Delete)} << std::optional<RowRange>();
    QTest::newRow("Shift and arrows without a span pan nothing")
        << QList{shift(Qt::Key_Right)} << std::optional<RowRange>();
}

void tst_Interaction::spanKeys()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(std::optional<RowRange>, span);
    for (const QKeyCombination key : keys)
        QTest::keyClick(view(), key.key(), key.keyboardModifiers());
    QCOMPARE(DataChartProbe::span(*chart).span(), span);
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1001}));
}

// The span's band and its table over the plot, the table read by screen
// readers while the pointer is elsewhere; a new grid of another length
// takes it away.
void tst_Interaction::spanIsShownAndRead()
{
    DataChartProbe::span(*chart).markSpan(201, 401);
    const SpanTable table = DataChartProbe::span(*chart).table();
    QVERIFY(table.heading.contains(u"t201 – t401"_s));
    QCOMPARE(table.rows.size(), std::size_t{6}); // Z and x in g as well
    QCOMPARE(view()->accessibleDescription(), table.spoken());
    mouse(QEvent::MouseMove, at(0.5), Qt::NoButton, Qt::NoButton);
    QCOMPARE(view()->accessibleDescription(), DataChartProbe::readout(*chart).text());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(), &leave);
    QCOMPARE(view()->accessibleDescription(), table.spoken());

    // The same count keeps it (the window re-evaluates the same file)...
    fill(*chart, 1001, [](int, int) { return 2.0; });
    QCOMPARE(DataChartProbe::span(*chart).span(), std::optional(RowRange{201, 401}));
    QCOMPARE(DataChartProbe::span(*chart).table().rows.front().value(1),
             DataChartProbe::rowFormat(*chart).valueText(1, 2.0));
    // ... another one does not.
    fill(*chart, 1500, [](int, int) { return 2.0; });
    QCOMPARE(DataChartProbe::span(*chart).span(), std::optional<RowRange>());
    QVERIFY(!view()->accessibleDescription().isEmpty());
}

void tst_Interaction::spanRepaintsWhereItsTableWas_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("cleared") << QKeyCombination(Qt::Key_Delete);
    QTest::newRow("moved") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Left);
}

// Nothing of a table stays on the screen where it no longer is.
void tst_Interaction::spanRepaintsWhereItsTableWas()
{
    QFETCH(QKeyCombination, key);
    QTest::keyClick(view(), Qt::Key_M);
    QCoreApplication::processEvents();
    const QRect box = DataChartProbe::span(*chart).tableBox().toAlignedRect();
    const PaintSpy spy(*view());
    QTest::keyClick(view(), key.key(), key.keyboardModifiers());
    QTRY_VERIFY((QRegion(box) - spy.painted).isEmpty());
}

// Where the table reaches out over the legend, a click on it is the
// table's: the entry under it keeps its series.
void tst_Interaction::spanTableTakesClicksOverTheLegend()
{
    chart->resize(360, 350); // the table reaches out over the whole legend
    QTRY_COMPARE(chart->size(), QSize(360, 350));
    DataChartProbe::span(*chart).markSpan(1, 60);
    const QRectF box = DataChartProbe::span(*chart).tableBox();
    int covered = 0;
    for (int column = 1; column <= DataChart::ColumnCount; ++column) {
        const QRectF over = box & DataChartProbe::legendEntryRect(*chart, column);
        if (over.isEmpty())
            continue;
        ++covered;
        mouse(QEvent::MouseButtonPress, over.center(), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, over.center(), Qt::LeftButton, Qt::NoButton);
        QVERIFY(chart->isColumnShown(column));
    }
    QCOMPARE(covered, DataChart::ColumnCount);
}

void tst_Interaction::jumpsAndTakingBack()
{
    DataChartProbe::navigator(*chart).setRows(401, 501);
    QTest::keyClick(view(), Qt::Key_End);
    QCOMPARE(chart->visibleRows(), (RowRange{901, 1001}));
    QTest::keyClick(view(), Qt::Key_Home);
    QCOMPARE(chart->visibleRows(), (RowRange{1, 101}));
    // Two wheel notches are one step back; the jumps one each.
    wheel(at(0.5), 120);
    wheel(at(0.5), 120);
    QTest::keyClick(view(), Qt::Key_Backspace);
    QCOMPARE(chart->visibleRows(), (RowRange{1, 101}));
    QTest::keyClick(view(), Qt::Key_Backspace);
    QCOMPARE(chart->visibleRows(), (RowRange{901, 1001}));
    mouse(QEvent::MouseButtonPress, at(0.5), Qt::BackButton, Qt::BackButton);
    QCOMPARE(chart->visibleRows(), (RowRange{401, 501}));
    QVERIFY(!DataChartProbe::navigator(*chart)
                 .showPreviousView()); // setVisibleRows is no step of the user's
}

// The wheel over a value axis zooms that scale alone around the value
// under the pointer; Esc fits every scale again.
void tst_Interaction::valueScaleWheel()
{
    fill(*chart, 1001, [](int r, int c) { return c == 1 ? std::sin(r * 0.01) * 10 : c * 1.0 * r; });
    const ValueScale fitted = DataChartProbe::valueScale(*chart, 1);
    const ValueScale speed = DataChartProbe::valueScale(*chart, 3);
    const QRectF area = plot();
    const QPointF onAxis = (QPointF(area.left() - 10, area.center().y()));
    wheel(onAxis, 240);
    const ValueScale zoomed = DataChartProbe::valueScale(*chart, 1);
    QVERIFY(zoomed.high - zoomed.low < 0.7 * (fitted.high - fitted.low));
    QVERIFY(std::abs((zoomed.low + zoomed.high) / 2 - (fitted.low + fitted.high) / 2) < 1);
    QCOMPARE(DataChartProbe::valueScale(*chart, 3), speed);
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1001}));
    // Kept while time is zoomed.
    QTest::keyClick(view(), Qt::Key_Plus);
    QCOMPARE(DataChartProbe::valueScale(*chart, 1), zoomed);
    QTest::keyClick(view(), Qt::Key_Escape);
    QCOMPARE(DataChartProbe::valueScale(*chart, 1), fitted);
}

namespace {

// Z and x of some ten m/s² in the logger's steps of 0.13 g, V rising to
// 50 m/s, h to 7 m: texts of different widths on each axis as the view moves.
double Ride(int row, int column)
{
    constexpr double Count = 0.13 * 9.807;
    switch (column) {
    case 1:
        return std::round(120 * std::sin(row * 0.02) / Count) * Count;
    case 2:
        return std::round(3 * std::cos(row * 0.05) / Count) * Count;
    case 3:
        return row * 0.05;
    default:
        return 7.0 * row / 1001;
    }
}

std::array<ValueScale, 4> ScalesOf(DataChart &chart)
{
    std::array<ValueScale, 4> scales{};
    for (int column = 1; column <= 4; ++column)
        scales[static_cast<std::size_t>(column - 1)] = DataChartProbe::valueScale(chart, column);
    return scales;
}

} // namespace

// Zooms, pans, jumps and steps back move the view, not the plot's edges;
// a pan keeps the value scales while the values stay inside them.
void tst_Interaction::plotKeepsStillWhileTheViewMoves()
{
    fill(*chart, 1001, Ride);
    const QRectF area = plot();
    const auto key = [this](Qt::Key pressed) {
        return [this, pressed] { QTest::keyClick(view(), pressed); };
    };
    const std::vector<std::pair<const char *, std::function<void()>>> steps{
        {"wheel over the Z axis",
         [&] { wheel(QPointF(area.left() - 10, area.center().y()), 240); }},
        {"+", key(Qt::Key_Plus)},
        {"+", key(Qt::Key_Plus)},
        {"wheel in", [this] { wheel(at(0.3), 5 * 120); }},
        {"right", key(Qt::Key_Right)},
        {"drag", [this] { dragPlot(Qt::MiddleButton, Qt::NoModifier, 0.7, 0.2); }},
        {"end", key(Qt::Key_End)},
        {"band", [this] { dragPlot(Qt::LeftButton, Qt::NoModifier, 0.3, 0.7); }},
        {"home", key(Qt::Key_Home)},
        {"back", key(Qt::Key_Backspace)},
        {"-", key(Qt::Key_Minus)},
        {"escape", key(Qt::Key_Escape)},
    };
    for (const auto &[name, step] : steps) {
        step();
        QVERIFY2(plot() == area, name);
    }
    // Zoomed in step by step to two rows, where the smooth V and h take more
    // decimals than the whole view, and panned there.
    for (int press = 0; press < 40 && chart->visibleRows().last > chart->visibleRows().first + 1;
         ++press) {
        QTest::keyClick(view(), Qt::Key_Plus);
        QVERIFY2(plot() == area, ("+ to " + RowRangeText(chart->visibleRows())).constData());
    }
    QCOMPARE(chart->visibleRows().last - chart->visibleRows().first, 1);
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(view(), Qt::Key_Right);
        QVERIFY2(plot() == area, ("right to " + RowRangeText(chart->visibleRows())).constData());
    }
    DataChartProbe::navigator(*chart).setRows(700, 701);
    QCOMPARE(plot(), area);

    // Panned from large values to small ones, Z keeps its scale.
    fill(*chart, 1001,
         [](int r, int c) { return c == 1 ? (r < 400 ? 100 : 10) * std::sin(r * 0.3) : 0; });
    DataChartProbe::navigator(*chart).setRows(301, 500);
    const ValueScale large = DataChartProbe::valueScale(*chart, 1);
    for (int press = 0; press < 6; ++press)
        QTest::keyClick(view(), Qt::Key_Right);
    QCOMPARE(chart->visibleRows(), (RowRange{415, 614}));
    QCOMPARE(DataChartProbe::valueScale(*chart, 1), large);
}

// Esc after any navigation shows what a new recording shows: every scale
// fitted anew, the axes as wide as their texts.
void tst_Interaction::escapeFitsAsANewRecording()
{
    fill(*chart, 1001, Ride);
    chart->resetView();
    const std::array<ValueScale, 4> fresh = ScalesOf(*chart);
    const QRectF area = plot();
    // A scale zoomed out a little still holds the values.
    wheel(QPointF(area.left() - 10, area.center().y()), -120);
    QVERIFY(DataChartProbe::valueScale(*chart, 1).high > fresh[0].high);
    QTest::keyClick(view(), Qt::Key_Plus);
    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Minus);
    QTest::keyClick(view(), Qt::Key_Escape);
    QCOMPARE(ScalesOf(*chart), fresh);
    QCOMPARE(plot(), area);
}

// A step back shows the rows and the value scales of the view it returns
// to, a zoom of a value axis being a step of its own.
void tst_Interaction::backspaceRestoresValueScales()
{
    fill(*chart, 1001, Ride);
    const std::array<ValueScale, 4> whole = ScalesOf(*chart);
    QTest::keyClick(view(), Qt::Key_Plus);
    const RowRange zoomedRows = chart->visibleRows();
    const std::array<ValueScale, 4> zoomed = ScalesOf(*chart);
    const QRectF area = plot();
    wheel(QPointF(area.left() - 10, area.center().y()), 2 * 120);
    QVERIFY(DataChartProbe::valueScale(*chart, 1) != zoomed[0]);
    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Backspace);
    QCOMPARE(ScalesOf(*chart)[0], DataChartProbe::navigator(*chart).zoomedScale(0).value());
    QTest::keyClick(view(), Qt::Key_Backspace);
    QCOMPARE(chart->visibleRows(), zoomedRows);
    QCOMPARE(ScalesOf(*chart), zoomed);
    QTest::keyClick(view(), Qt::Key_Backspace);
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1001}));
    QCOMPARE(ScalesOf(*chart), whole);
}

void tst_Interaction::valueAxisZoomedFarOut_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("left axis") << 1;
    QTest::newRow("outer right axis") << 4;
}

// However far a value axis is zoomed out, its texts stay short and the
// plot, the other axes and the legend stay in the chart; Esc brings the
// layout of a new recording back.
void tst_Interaction::valueAxisZoomedFarOut()
{
    QFETCH(int, column);
    fill(*chart, 1001, Ride);
    const QRectF area = plot();
    const QPointF onAxis = DataChartProbe::valueAxisRect(*chart, column).center();
    for (int notch = 0; notch < 1600; ++notch)
        wheel(onAxis, -120);
    for (const QString &text : DataChartProbe::valueAxisLabels(*chart, column))
        QVERIFY2(text.size() <= 12, qPrintable(text));
    QVERIFY(plot().width() > area.width() / 2);
    for (int each = 1; each <= 4; ++each)
        QVERIFY(chart->rect().contains(DataChartProbe::legendEntryRect(*chart, each).toRect()));
    QVERIFY(chart->rect().contains(DataChartProbe::valueAxisRect(*chart, 4).toRect()));
    QTest::keyClick(view(), Qt::Key_Escape);
    QCOMPARE(plot(), area);
}

void tst_Interaction::focusFrame_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("framed");
    QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("a click") << int(Qt::MouseFocusReason) << false;
    QTest::newRow("the window's activation") << int(Qt::ActiveWindowFocusReason) << false;
}

// A frame in the highlight colour along the chart's edge while it has the
// focus that the keyboard brought; none once the focus leaves. Focus that
// brings no frame paints nothing: the window's activation at its start
// would paint the whole chart a second time.
void tst_Interaction::focusFrame()
{
    QFETCH(int, reason);
    QFETCH(bool, framed);
    const QColor highlight = view()->palette().color(QPalette::Highlight);
    const auto edge = [this] {
        const QImage shot = view()->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 0);
    };
    view()->clearFocus();
    QCoreApplication::processEvents();
    {
        const PaintSpy spy(*view());
        view()->setFocus(Qt::FocusReason(reason));
        QTRY_VERIFY(view()->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(spy.paints > 0, framed);
    }
    QCOMPARE(edge(), framed ? highlight : QColor(Qt::white));
    view()->clearFocus();
    QCOMPARE(edge(), QColor(Qt::white));
}

void tst_Interaction::helpUntilTheNextKeyOrClick()
{
    QTest::keyClick(view(), Qt::Key_F1);
    QVERIFY(DataChartProbe::help(*chart).isShown());
    // The key that closes the help does nothing else.
    QTest::keyClick(view(), Qt::Key_Plus);
    QVERIFY(!DataChartProbe::help(*chart).isShown());
    QCOMPARE(chart->visibleRows(), (RowRange{1, 1001}));
    QTest::keyClick(view(), Qt::Key_Question, Qt::ShiftModifier);
    QVERIFY(DataChartProbe::help(*chart).isShown());
    // Modifiers alone keep it.
    QTest::keyClick(view(), Qt::Key_Shift);
    QVERIFY(DataChartProbe::help(*chart).isShown());
    mouse(QEvent::MouseButtonPress, at(0.3), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(0.3), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!DataChartProbe::help(*chart).isShown());
}

// Assistive technology reads a chart whose legend entries are check boxes
// that show or hide their series, and a scroll bar over the recording.
void tst_Interaction::accessibleParts()
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(chart.get());
    QVERIFY(view);
    QCOMPARE(view->role(), QAccessible::Chart);
    QCOMPARE(view->text(QAccessible::Name), u"Diagramm"_s);
    QCOMPARE(view->childCount(), 5);
    const QStringList names{u"Z"_s, u"x"_s, u"V"_s, u"h"_s};
    for (int column = 1; column <= 4; ++column) {
        QAccessibleInterface *entry = view->child(column - 1);
        QCOMPARE(entry->role(), QAccessible::CheckBox);
        QCOMPARE(entry->text(QAccessible::Name), names[column - 1]);
        QVERIFY(entry->state().checkable && entry->state().checked);
        QCOMPARE(view->indexOfChild(entry), column - 1);
        QCOMPARE(entry->parent(), view);
    }
    QAccessibleInterface *x = view->child(1);
    x->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!chart->isColumnShown(2));
    QVERIFY(!x->state().checked);
    QVERIFY(x->rect().intersects(chart->rect().translated(chart->mapToGlobal(QPoint(0, 0)))));

    QAccessibleInterface *overview = view->child(4);
    QCOMPARE(overview->role(), QAccessible::ScrollBar);
    DataChartProbe::navigator(*chart).setRows(101, 201);
    QCOMPARE(overview->valueInterface()->currentValue().toInt(), 101);
    QCOMPARE(overview->valueInterface()->maximumValue().toInt(), 901);
    overview->valueInterface()->setCurrentValue(5000);
    QCOMPARE(chart->visibleRows(), (RowRange{901, 1001}));
    // Rows known by labels only (no recording): no strip to read.
    QVERIFY(overview->state().invisible);
}

QTEST_MAIN(tst_Interaction)
#include "tst_interaction.moc"
