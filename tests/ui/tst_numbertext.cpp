#include "chart/NumberText.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

class tst_NumberText : public QObject {
    Q_OBJECT

private slots:
    void fixedText_data();
    void fixedText();
    void decimalsToTellApart_data();
    void decimalsToTellApart();
};

void tst_NumberText::fixedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rounded") << 2.2325228470272 << 2 << u"."_s << u"2.23"_s;
    QTest::newRow("comma") << -12.345 << 1 << u","_s << u"-12,3"_s;
    QTest::newRow("no decimals") << 16745667.4 << 0 << u","_s << u"16745667"_s;
    QTest::newRow("no grouping, no exponent")
        << 123456789012.5 << 1 << u","_s << u"123456789012.5"_s.replace(u'.', u',');
    // A rounding error of zero reads as zero, without a sign.
    QTest::newRow("rounding error of zero") << -1.59594559789866e-16 << 3 << u","_s << u"0,000"_s;
    QTest::newRow("negative zero") << -0.0 << 2 << u"."_s << u"0.00"_s;
    // ASCII digits with the locale's separator, as the status texts write them.
    QTest::newRow("Arabic separator") << 9.807 << 2 << u"٫"_s << u"9٫81"_s;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 2 << u"."_s
                                  << u"–"_s;
}

void tst_NumberText::fixedText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(FixedText(value, decimals, separator), expected);
}

void tst_NumberText::decimalsToTellApart_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("whole steps") << 1.0 << 0;
    QTest::newRow("steps of 20") << 20.0 << 0;
    QTest::newRow("halves") << 0.5 << 1;
    QTest::newRow("hundredths") << 0.01 << 2;
    QTest::newRow("10.24 ms") << 0.01024 << 2;
    QTest::newRow("2.048 ms") << 0.002048 << 3;
    QTest::newRow("nothing to tell apart") << 0.0 << 0;
}

void tst_NumberText::decimalsToTellApart()
{
    QFETCH(double, step);
    QFETCH(int, decimals);
    QCOMPARE(DecimalsToTellApart(step), decimals);
    // Values a step apart read differently.
    if (step > 0) {
        for (const double value : {0.0, 0.123, 7.77, 1000.5})
            QVERIFY(FixedText(value, decimals, u"."_s)
                    != FixedText(value + step, decimals, u"."_s));
    }
}

QTEST_MAIN(tst_NumberText)
#include "tst_numbertext.moc"
