#include "chart/ViewHistory.h"
#include "chart/VisibleRange.h"

#include <QSignalSpy>
#include <QTest>

// Found by QCOMPARE through argument-dependent lookup.
static char *toString(const RowRange &range)
{
    return qstrdup(QByteArray::number(range.first) + ".." + QByteArray::number(range.last));
}

static char *toString(const AxisSpan &span)
{
    return qstrdup(QByteArray::number(span.min) + ".." + QByteArray::number(span.max));
}

class tst_VisibleRange : public QObject {
    Q_OBJECT

private slots:
    void setRows_data();
    void setRows();
    void newRowCountShowsAllRows();
    void historyTakesBackViews();
};

void tst_VisibleRange::setRows_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<RowRange>("asked");
    QTest::addColumn<RowRange>("expected");
    QTest::addColumn<AxisSpan>("span");
    // Ranges are cut to the grid and hold two rows at least.
    QTest::newRow("inside") << 1500 << RowRange{100, 200} << RowRange{100, 200}
                            << AxisSpan{100, 200};
    QTest::newRow("past the end") << 1500 << RowRange{1400, 2000} << RowRange{1400, 1500}
                                  << AxisSpan{1400, 1500};
    QTest::newRow("before the start")
        << 1500 << RowRange{-50, 10} << RowRange{1, 10} << AxisSpan{1, 10};
    QTest::newRow("backwards at the end")
        << 1500 << RowRange{1500, 1400} << RowRange{1499, 1500} << AxisSpan{1499, 1500};
    QTest::newRow("one row widened") << 1500 << RowRange{7, 7} << RowRange{7, 8} << AxisSpan{7, 8};
    QTest::newRow("the whole grid")
        << 1500 << RowRange{0, 5000} << RowRange{1, 1500} << AxisSpan{1, 1500};
    QTest::newRow("a grid of one row")
        << 1 << RowRange{1, 1} << RowRange{1, 1} << AxisSpan{0.5, 1.5};
    QTest::newRow("no rows") << 0 << RowRange{1, 5} << RowRange{1, 0} << AxisSpan{0, 1};
}

void tst_VisibleRange::setRows()
{
    QFETCH(int, rowCount);
    QFETCH(RowRange, asked);
    QFETCH(RowRange, expected);
    QFETCH(AxisSpan, span);
    VisibleRange range;
    range.setRowCount(rowCount);
    QSignalSpy changed(&range, &VisibleRange::changed);
    range.setRows(asked.first, asked.last);
    QCOMPARE(range.rows(), expected);
    QCOMPARE(range.span(), span);
    const bool zoomed = expected != RowRange{1, rowCount};
    QCOMPARE(range.isZoomed(), zoomed);
    QCOMPARE(changed.count(), zoomed ? 1 : 0);
    range.setRows(asked.first, asked.last);
    QCOMPARE(changed.count(), zoomed ? 1 : 0);
}

// The same count keeps the range, as a toggle re-evaluates the same file;
// another count shows the whole grid, drawn by its owner once filled.
void tst_VisibleRange::newRowCountShowsAllRows()
{
    VisibleRange range;
    range.setRowCount(1001);
    range.setRows(100, 200);
    QSignalSpy changed(&range, &VisibleRange::changed);
    range.setRowCount(1001);
    QCOMPARE(range.rows(), (RowRange{100, 200}));
    range.setRowCount(1500);
    QCOMPARE(range.rows(), (RowRange{1, 1500}));
    QVERIFY(!range.isZoomed());
    QCOMPARE(changed.count(), 0);
}

// Steps of one kind in a row are taken back at once; jumps one by one.
void tst_VisibleRange::historyTakesBackViews()
{
    using Step = ViewStep;
    ViewHistory<RowRange> history;
    QVERIFY(!history.back());
    history.leave({1, 1000}, Step::Zoom); // wheel notches
    history.leave({101, 900}, Step::Zoom);
    history.leave({201, 800}, Step::Pan); // arrow keys
    history.leave({211, 810}, Step::Pan);
    history.leave({221, 820}, Step::Jump); // Home, a drag
    history.leave({1, 600}, Step::Jump);
    history.leave({1, 600}, Step::Zoom); // no new view: nothing to take back to
    QCOMPARE(history.back(), RowRange({1, 600}));
    QCOMPARE(history.back(), RowRange({221, 820}));
    QCOMPARE(history.back(), RowRange({201, 800}));
    QCOMPARE(history.back(), RowRange({1, 1000}));
    QVERIFY(history.empty());
    QVERIFY(!history.back());

    // After a step back, the next step of the same kind counts anew.
    history.leave({1, 1000}, Step::Zoom);
    QVERIFY(history.back());
    history.leave({1, 500}, Step::Zoom);
    QCOMPARE(history.back(), RowRange({1, 500}));

    for (int i = 0; i < 2 * int(ViewHistory<RowRange>::MaxViews); ++i)
        history.leave({i + 1, i + 10}, Step::Jump);
    int views = 0;
    while (history.back())
        ++views;
    QCOMPARE(views, int(ViewHistory<RowRange>::MaxViews));
}

QTEST_MAIN(tst_VisibleRange)
#include "tst_visiblerange.moc"
