#include "chart/TimeTicks.h"

#include <QTest>

#include <vector>

class tst_TimeTicks : public QObject {
    Q_OBJECT

private slots:
    void tickRows_data();
    void tickRows();
};

void tst_TimeTicks::tickRows_data()
{
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("pixelWidth");
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<int>("step");
    QTest::addColumn<std::vector<int>>("rows");
    QTest::newRow("every row") << 1 << 4 << 800 << 20 << 1 << std::vector<int>{1, 2, 3, 4};
    QTest::newRow("a million rows")
        << 1 << 1'000'000 << 700 << 60 << 200'000
        << std::vector<int>{200'000, 400'000, 600'000, 800'000, 1'000'000};
    QTest::newRow("zoomed: multiples of the step")
        << 301 << 401 << 500 << 30 << 20 << std::vector<int>{320, 340, 360, 380, 400};
    QTest::newRow("wide labels") << 1 << 512 << 700 << 100 << 100
                                 << std::vector<int>{100, 200, 300, 400, 500};
    QTest::newRow("no multiple in view: the first row")
        << 1 << 3 << 30 << 20 << 5 << std::vector<int>{1};
    QTest::newRow("one row") << 7 << 7 << 800 << 20 << 1 << std::vector<int>{7};
    QTest::newRow("no rows") << 1 << 0 << 800 << 20 << 1 << std::vector<int>{};
}

void tst_TimeTicks::tickRows()
{
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, pixelWidth);
    QFETCH(int, labelWidth);
    QFETCH(int, step);
    QFETCH(std::vector<int>, rows);
    const TimeTicks ticks = TimeTickRows(firstRow, lastRow, pixelWidth, labelWidth);
    QCOMPARE(ticks.step, step);
    QCOMPARE(ticks.rows, rows);
    const int spacing = std::max(MinLabelSpacing, labelWidth + LabelGap);
    QVERIFY(static_cast<int>(ticks.rows.size()) <= std::max(1, pixelWidth / spacing));
}

QTEST_MAIN(tst_TimeTicks)
#include "tst_timeticks.moc"
