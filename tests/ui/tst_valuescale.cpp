#include "chart/ValueScale.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(ValueScale)

constexpr double Infinity = std::numeric_limits<double>::infinity();

class tst_ValueScale : public QObject {
    Q_OBJECT

private slots:
    void niceScale_data();
    void niceScale();
    void zoomedScaleKeepsItsRange_data();
    void zoomedScaleKeepsItsRange();
    void followingScale_data();
    void followingScale();
    void scaleKeepsToHeldDecimals_data();
    void scaleKeepsToHeldDecimals();
    void tickTexts_data();
    void tickTexts();
    void readoutDecimals_data();
    void readoutDecimals();
    void flatValueClearOfZeroLines_data();
    void flatValueClearOfZeroLines();
};

void tst_ValueScale::niceScale_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<ValueScale>("expected");
    QTest::newRow("flat zero") << 0.0 << 0.0 << ValueScale{-1, 1, 0.25, 2};
    QTest::newRow("flat") << 651.47901 << 651.47901 << ValueScale{580, 720, 20, 0};
    QTest::newRow("small heights") << 0.001 << 0.0025 << ValueScale{0.00075, 0.00275, 0.00025, 5};
    QTest::newRow("negative") << -120.5 << -3.0 << ValueScale{-140, 20, 20, 0};
    QTest::newRow("nothing drawn") << Infinity << -Infinity << ValueScale{-0.2, 1.2, 0.2, 1};
    // A speed that is zero but for rounding errors reads as flat zero, not
    // as a scale of 1e-16 steps.
    QTest::newRow("rounding errors of zero")
        << -1.59594559789866e-16 << 0.0 << ValueScale{-1, 1, 0.25, 2};
    QTest::newRow("a height far from zero")
        << -16745667.0 << -16745667.0 + 1e-9 << ValueScale{-18500000, -15000000, 500000, 0};
    QTest::newRow("a million metres") << -1.5e6 << 1.5e6 << ValueScale{-2e6, 2e6, 5e5, 0};
    QTest::newRow("subnormal span") << 0.0 << 5e-324 << ValueScale{-1, 1, 0.25, 2};
    // Cells the window never writes, but the grid takes: a finite, usable
    // scale rather than casting the logarithm of infinity.
    QTest::newRow("span beyond the largest double") << -1e308 << 1e308 << ValueScale{-1, 1, 1, 0};
}

void tst_ValueScale::niceScale()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(ValueScale, expected);
    const ValueScale scale = NiceValueScale(low, high);
    QCOMPARE(scale.low, expected.low);
    QCOMPARE(scale.high, expected.high);
    QCOMPARE(scale.step, expected.step);
    QCOMPARE(scale.decimals, expected.decimals);
    const std::vector<double> ticks = ValueTicks(scale);
    QCOMPARE(ticks.front(), scale.low);
    QCOMPARE(ticks.back(), scale.high);
    QVERIFY(ticks.size() >= 3 && ticks.size() <= 12);
    if (!std::isfinite(high - low))
        return;
    QVERIFY(scale.low <= low && scale.high >= high);
    // Tick labels stay apart: the decimals show the tick step.
    QVERIFY(QString::number(ticks[0], 'f', scale.decimals)
            != QString::number(ticks[1], 'f', scale.decimals));
}

void tst_ValueScale::zoomedScaleKeepsItsRange_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    QTest::addColumn<std::vector<double>>("ticks");
    QTest::newRow("round ticks inside") << -1.3 << 7.9 << 2.0 << std::vector<double>{0, 2, 4, 6};
    QTest::newRow("a narrow part")
        << 10.02 << 10.13 << 0.02 << std::vector<double>{10.02, 10.04, 10.06, 10.08, 10.1, 10.12};
}

void tst_ValueScale::zoomedScaleKeepsItsRange()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    QFETCH(std::vector<double>, ticks);
    const ValueScale scale = ValueScaleWithin(low, high);
    QCOMPARE(scale.low, low);
    QCOMPARE(scale.high, high);
    QCOMPARE(scale.step, step);
    const std::vector<double> shown = ValueTicks(scale);
    QCOMPARE(shown.size(), ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
        QVERIFY(std::abs(shown[i] - ticks[i]) < 1e-9);
    // Too narrow to step through: a scale fitted around it instead.
    QCOMPARE(ValueScaleWithin(5, 5), NiceValueScale(5, 5));
}

void tst_ValueScale::followingScale_data()
{
    QTest::addColumn<int>("follow");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("kept");
    const auto row = [](const char *name, ScaleFollow follow, double low, double high, bool kept) {
        QTest::newRow(name) << int(follow) << low << high << kept;
    };
    // Shown: -20..40.
    row("pan, values inside", ScaleFollow::Keep, -2, 3, true);
    row("pan, values leave", ScaleFollow::Keep, -2, 45, false);
    row("zoom, values fill most", ScaleFollow::Tighten, -15, 30, true);
    row("zoom, values fill little", ScaleFollow::Tighten, -2, 3, false);
    row("fresh, values as they were", ScaleFollow::Fresh, -15, 30, false);
}

void tst_ValueScale::followingScale()
{
    QFETCH(int, follow);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, kept);
    const ValueScale shown{-20, 40, 10, 0};
    const ValueScale followed = FollowingScale(shown, low, high, ScaleFollow(follow));
    QCOMPARE(followed, kept ? shown : NiceValueScale(low, high));
}

void tst_ValueScale::scaleKeepsToHeldDecimals_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("mostDecimals");
    QTest::addColumn<ValueScale>("expected");
    QTest::newRow("two close speeds: around their middle")
        << 12.3451 << 12.3453 << 2 << ValueScale{12.30, 12.39, 0.01, 2};
    // Steps of 0.025 take three decimals, those of 0.05 two.
    QTest::newRow("not 2.5 but 5 times the power")
        << 1.0 << 1.16 << 2 << ValueScale{0.85, 1.30, 0.05, 2};
    QTest::newRow("within the decimals: as it was")
        << 0.001 << 0.0025 << 5 << ValueScale{0.00075, 0.00275, 0.00025, 5};
    QTest::newRow("not below 0 for values from 0 up")
        << 0.0 << 0.0003 << 2 << ValueScale{0, 0.08, 0.01, 2};
    QTest::newRow("not above 0 for values below it")
        << -0.0003 << -0.0001 << 3 << ValueScale{-0.008, 0, 0.001, 3};
    QTest::newRow("across 0 where the values lie across it")
        << -0.0001 << 0.0002 << 2 << ValueScale{-0.04, 0.05, 0.01, 2};
}

// A scale fitted to the values in view never takes more decimals than the
// room of its axis holds: its labels fit, and the plot keeps still.
void tst_ValueScale::scaleKeepsToHeldDecimals()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, mostDecimals);
    QFETCH(ValueScale, expected);
    const ValueScale scale =
        FollowingScale({-100, 100, 25, 0}, low, high, ScaleFollow::Tighten, 0.5, mostDecimals);
    const auto near = [](double value, double wanted) {
        return std::abs(value - wanted) <= 1e-12 * std::max(1.0, std::abs(wanted));
    };
    QVERIFY2(near(scale.low, expected.low), QByteArray::number(scale.low, 'g', 17));
    QVERIFY2(near(scale.high, expected.high), QByteArray::number(scale.high, 'g', 17));
    QVERIFY(near(scale.step, expected.step));
    QCOMPARE(scale.decimals, expected.decimals);
    QVERIFY(scale.low <= low && high <= scale.high);
    QVERIFY(ValueTicks(scale).size() >= 3);
}

// Fixed up to eight digits before the point; beyond, in a power of ten
// with the decimals that tell the ticks apart, however far a value axis
// was zoomed.
void tst_ValueScale::tickTexts_data()
{
    QTest::addColumn<ValueScale>("scale");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("accelerations")
        << ValueScale{-20, 40, 20, 0} << QStringList{u"-20"_s, u"0"_s, u"20"_s, u"40"_s};
    QTest::newRow("a height far from zero")
        << ValueScale{-18500000, -17000000, 500000, 0}
        << QStringList{u"-18500000"_s, u"-18000000"_s, u"-17500000"_s, u"-17000000"_s};
    QTest::newRow("zoomed far out")
        << ValueScale{-2e12, 2e12, 1e12, 0}
        << QStringList{u"-2·10¹²"_s, u"-1·10¹²"_s, u"0"_s, u"1·10¹²"_s, u"2·10¹²"_s};
    QTest::newRow("halves of the power")
        << ValueScale{0, 1e9, 2.5e8, 0}
        << QStringList{u"0"_s, u"0,25·10⁹"_s, u"0,50·10⁹"_s, u"0,75·10⁹"_s, u"1,00·10⁹"_s};
    QTest::newRow("a narrow range far out")
        << ValueScale{1e12, 1.0000002e12, 1e5, 0}
        << QStringList{u"1,0000000·10¹²"_s, u"1,0000001·10¹²"_s, u"1,0000002·10¹²"_s};
}

void tst_ValueScale::tickTexts()
{
    QFETCH(ValueScale, scale);
    QFETCH(QStringList, expected);
    QCOMPARE(ValueTickTexts(scale, u","), expected);
}

void tst_ValueScale::readoutDecimals_data()
{
    QTest::addColumn<ValueScale>("scale");
    QTest::addColumn<double>("unit");
    QTest::addColumn<int>("decimals");
    constexpr double g = 9.807;
    // A hundredth of the step between two ticks.
    QTest::newRow("steps of 5 m/s²") << ValueScale{-20, 40, 5, 0} << 1.0 << 2;
    QTest::newRow("steps of 0.25 m/s") << ValueScale{-1, 1, 0.25, 2} << 1.0 << 3;
    QTest::newRow("steps of 500 km") << ValueScale{-2e7, 0, 5e5, 0} << 1.0 << 0;
    QTest::newRow("steps of 0.2 mm") << ValueScale{0, 0.002, 0.0002, 4} << 1.0 << 6;
    // In g, the same hundredth of a step: on a ±800 m/s² axis neighbouring
    // counts 1.3 m/s² apart (-131.3 and -130.0) read -13.4 and -13.3 g.
    QTest::newRow("±800 m/s² in m/s²") << ValueScale{-800, 800, 200, 0} << 1.0 << 0;
    QTest::newRow("±800 m/s² in g") << ValueScale{-800, 800, 200, 0} << g << 1;
    QTest::newRow("steps of 5 m/s² in g") << ValueScale{-20, 40, 5, 0} << g << 3;
}

void tst_ValueScale::readoutDecimals()
{
    QFETCH(ValueScale, scale);
    QFETCH(double, unit);
    QFETCH(int, decimals);
    QCOMPARE(ReadoutDecimals(scale, unit), decimals);
}

QTEST_MAIN(tst_ValueScale)
#include "tst_valuescale.moc"

void tst_ValueScale::flatValueClearOfZeroLines_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QList<double>>("otherZeros");
    QTest::addColumn<double>("place");
    QTest::newRow("a flat speed over accelerations about 0") << 44.68 << QList{0.5} << 0.75;
    QTest::newRow("below them where negative") << -3.0 << QList{0.5} << 0.25;
    QTest::newRow("the other side where a zero line lies there")
        << 44.68 << QList{0.8} << 0.25;
    QTest::newRow("neither side clear: the preferred one")
        << 44.68 << QList{0.2, 0.7} << 0.75;
    QTest::newRow("alone") << 651.47901 << QList<double>{} << 0.75;
    QTest::newRow("zero may lie on a zero line") << 0.0 << QList{0.5} << 0.5;
}

// The flat line lies where its own ticks label it, away from the middle
// where the accelerations have their 0.
void tst_ValueScale::flatValueClearOfZeroLines()
{
    QFETCH(double, value);
    QFETCH(QList<double>, otherZeros);
    QFETCH(double, place);
    QCOMPARE(FlatValuePlace(value, {otherZeros.begin(), otherZeros.end()}), place);
    const ValueScale scale = NiceValueScale(value, value, place);
    const double at = (value - scale.low) / (scale.high - scale.low);
    QVERIFY2(std::abs(at - place) < 0.05, qPrintable(QString::number(at)));
    const std::vector<double> ticks = ValueTicks(scale);
    QVERIFY(ticks.size() >= 4);
    for (const double tick : ticks)
        QCOMPARE(std::remainder(tick, scale.step), 0.0);
    QCOMPARE(ZeroPlace(scale).has_value(), value == 0);
}
