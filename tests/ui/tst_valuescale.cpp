#include "chart/ValueScale.h"

#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(ValueScale)

constexpr double Infinity = std::numeric_limits<double>::infinity();

class tst_ValueScale : public QObject {
    Q_OBJECT

private slots:
    void niceScale_data();
    void niceScale();
};

void tst_ValueScale::niceScale_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<ValueScale>("expected");
    QTest::newRow("flat zero") << 0.0 << 0.0 << ValueScale{-1, 1, 9, 2};
    QTest::newRow("flat") << 651.47901 << 651.47901 << ValueScale{580, 720, 8, 0};
    QTest::newRow("small heights") << 0.001 << 0.0025 << ValueScale{0.00075, 0.00275, 9, 5};
    QTest::newRow("negative") << -120.5 << -3.0 << ValueScale{-140, 20, 9, 0};
    QTest::newRow("nothing drawn") << Infinity << -Infinity << ValueScale{-0.2, 1.2, 8, 1};
    // Cells the window never writes, but the grid takes: a finite, usable
    // scale rather than casting the logarithm of zero or infinity.
    QTest::newRow("subnormal span") << 0.0 << 5e-324 << ValueScale{-1, 1, 3, 1};
    QTest::newRow("span beyond the largest double") << -1e308 << 1e308 << ValueScale{-1, 1, 3, 1};
}

void tst_ValueScale::niceScale()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(ValueScale, expected);
    const ValueScale scale = NiceValueScale(low, high);
    QCOMPARE(scale.low, expected.low);
    QCOMPARE(scale.high, expected.high);
    QCOMPARE(scale.ticks, expected.ticks);
    QCOMPARE(scale.decimals, expected.decimals);
    // A scale of its own for the cases above that no nice range covers.
    if (!std::isfinite(high - low) || (high > low && high - low < 1e-300))
        return;
    QVERIFY(scale.low < low && scale.high > high);
    if (high > low)
        QVERIFY(scale.high - scale.low <= 3 * (high - low));
    // Tick labels stay apart: the decimals show the tick step.
    const double step = (scale.high - scale.low) / (scale.ticks - 1);
    QVERIFY(QString::number(scale.low, 'f', scale.decimals)
            != QString::number(scale.low + step, 'f', scale.decimals));
}

QTEST_MAIN(tst_ValueScale)
#include "tst_valuescale.moc"
