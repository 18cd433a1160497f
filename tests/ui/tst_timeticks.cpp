#include "chart/TimeTicks.h"

#include <QTest>

#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(TimeFormat)

class tst_TimeTicks : public QObject {
    Q_OBJECT

private slots:
    void tickRows_data();
    void tickRows();
    void niceTimeStep_data();
    void niceTimeStep();
    void timeScale_data();
    void timeScale();
    void timeText_data();
    void timeText();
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

void tst_TimeTicks::niceTimeStep_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<TimeFormat>("format");
    QTest::addColumn<double>("step");
    const TimeFormat seconds = TimeFormat::Seconds;
    const TimeFormat clock = TimeFormat::Clock;
    // 1, 2 or 5 times a power of ten.
    QTest::newRow("0.51 s") << 0.51 << seconds << 1.0;
    QTest::newRow("0.21 s") << 0.21 << seconds << 0.5;
    QTest::newRow("0.015 s") << 0.015 << seconds << 0.02;
    QTest::newRow("exactly 2 s") << 2.0 << seconds << 2.0;
    QTest::newRow("170 s") << 170.0 << seconds << 200.0;
    // On a clock, from a second on also a whole part of a minute or an hour.
    QTest::newRow("clock: 0.3 s") << 0.3 << clock << 0.5;
    QTest::newRow("clock: 30 s") << 30.0 << clock << 60.0;
    QTest::newRow("clock: 13 min") << 780.0 << clock << 1200.0;
    QTest::newRow("clock: 25 min") << 1500.0 << clock << 3600.0;
    QTest::newRow("clock: 3 h") << 10800.0 << clock << 18000.0;
}

void tst_TimeTicks::niceTimeStep()
{
    QFETCH(double, minimum);
    QFETCH(TimeFormat, format);
    QFETCH(double, step);
    QCOMPARE(NiceTimeStep(minimum, format), step);
}

void tst_TimeTicks::timeScale_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<std::vector<double>>("ticks");
    // Round times between rows, never the rows' own uneven times.
    QTest::newRow("the sample ride")
        << 0.01024 << 5.24288 << 10 << std::vector<double>{1, 2, 3, 4, 5};
    QTest::newRow("zoomed in") << 1.4336 << 1.8432 << 8 << std::vector<double>{1.5, 1.6, 1.7, 1.8};
    QTest::newRow("one tick room") << 0.0 << 10.0 << 1 << std::vector<double>{0, 10};
}

void tst_TimeTicks::timeScale()
{
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, maxTicks);
    QFETCH(std::vector<double>, ticks);
    const TimeScale scale = NiceTimeScale(first, last, maxTicks, TimeFormat::Seconds);
    QCOMPARE(scale.ticks.size(), ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
        QVERIFY2(std::abs(scale.ticks[i] - ticks[i]) < 1e-9,
                 qPrintable(QString::number(scale.ticks[i])));
    QVERIFY(static_cast<int>(scale.ticks.size()) <= maxTicks + 1);
}

void tst_TimeTicks::timeText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<TimeFormat>("format");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("withHours");
    QTest::addColumn<QString>("text");
    const TimeFormat seconds = TimeFormat::Seconds;
    const TimeFormat clock = TimeFormat::Clock;
    QTest::newRow("seconds") << 1.5 << seconds << 1 << false << QStringLiteral("1,5");
    QTest::newRow("minutes") << 125.0 << clock << 0 << false << QStringLiteral("2:05");
    QTest::newRow("the end of 2.8 hours")
        << 10240.0 << clock << 0 << false << QStringLiteral("2:50:40");
    QTest::newRow("hours asked for") << 600.0 << clock << 0 << true << QStringLiteral("0:10:00");
    QTest::newRow("fractions on a clock")
        << 61.25 << clock << 2 << false << QStringLiteral("1:01,25");
    // Rounded once: never 0:60.
    QTest::newRow("rounded up to a minute")
        << 59.996 << clock << 2 << false << QStringLiteral("1:00,00");
}

void tst_TimeTicks::timeText()
{
    QFETCH(double, seconds);
    QFETCH(TimeFormat, format);
    QFETCH(int, decimals);
    QFETCH(bool, withHours);
    QFETCH(QString, text);
    QCOMPARE(TimeText(seconds, format, decimals, u",", withHours), text);
}

QTEST_MAIN(tst_TimeTicks)
#include "tst_timeticks.moc"
