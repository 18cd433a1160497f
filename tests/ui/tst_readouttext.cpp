#include "chart/ChartGrid.h"
#include "chart/ReadoutText.h"
#include "chart/RowFormat.h"
#include "chart/SpanText.h"

#include <QTest>

#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

// Five rows as a recording at 10.24 ms gives them; the x sample of row 3 is
// missing (its cell holds 0), h of row 5 is an empty cell.
void FillRecording(ChartGrid &grid)
{
    const std::vector<std::array<double, 4>> rows{
        {12.7491, -1.27491, 0, 0},
        {11.47419, 0, 0.05, 0.001},
        {12.7491, 0, -1.59594559789866e-16, 2.2325228470272},
        {-3.82473, 1.27491, 0.5, 2.5},
        {0, 2.54982, 1, Empty},
    };
    grid.setRowCount(static_cast<int>(rows.size()));
    ChartGrid::CellWriter cells(grid);
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        cells.selectRow(r);
        cells.setRowLabel(QString(u"t%1"_s.arg(r)));
        for (int c = 1; c <= 4; ++c) {
            cells.selectColumn(c);
            cells.setCellValue(
                rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
        }
    }
    logger::RowSet missing;
    missing.reset(rows.size());
    missing.insert(3);
    grid.setMissingSamples(2, missing);
}

RowFormat Format()
{
    RowFormat format;
    format.separator = u","_s;
    format.sampleInterval = 0.01024;
    format.timeDecimals = 2;
    format.decimals = {2, 2, 3, 2};
    return format;
}

} // namespace

Q_DECLARE_METATYPE(RowFormat)

class tst_ReadoutText : public QObject {
    Q_OBJECT

private slots:
    void readout_data();
    void readout();
    void columnReadout_data();
    void columnReadout();
    void spanTable();
};

void tst_ReadoutText::readout_data()
{
    QTest::addColumn<RowFormat>("format");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    const RowFormat format = Format();
    // Rounded, in g too; a rounding error of zero reads 0; the missing x
    // sample is not shown as the 0 its cell holds.
    QTest::newRow("time, record and rounded values")
        << format << 3
        << u"0,03 s · Datensatz 3\nZ: 12,75 m/s² (1,30 g)\nx: fehlt\nV: 0,000 m/s\nh: 2,23 m"_s;
    QTest::newRow("an empty cell left out")
        << format << 5
        << u"0,05 s · Datensatz 5\nZ: 0,00 m/s² (0,00 g)\nx: 2,55 m/s² (0,26 g)\nV: 1,000 m/s"_s;
    RowFormat hidden = format;
    hidden.drawn = {true, false, false, true};
    QTest::newRow("hidden columns left out")
        << hidden << 4 << u"0,04 s · Datensatz 4\nZ: -3,82 m/s² (-0,39 g)\nh: 2,50 m"_s;
    RowFormat off = format;
    off.drawn = {true, true, false, false};
    off.switchedOff = {false, false, true, true};
    QTest::newRow("switched off: aus, not its zeros")
        << off << 2
        << u"0,02 s · Datensatz 2\nZ: 11,47 m/s² (1,17 g)\nx: 0,00 m/s² (0,00 g)\nV: aus\nh: aus"_s;
    RowFormat untimed = format;
    untimed.sampleInterval = 0;
    untimed.recordNumbers = true;
    QTest::newRow("interval 0: the record number")
        << untimed << 4
        << u"Datensatz 4, ohne Zeiten (Intervall 0)\nZ: -3,82 m/s² (-0,39 g)\nx: 1,27 m/s² (0,13 g)\nV: 0,500 m/s\nh: 2,50 m"_s;
    RowFormat labels = format;
    labels.sampleInterval = 0;
    QTest::newRow("rows without times: the label")
        << labels << 2
        << u"t2\nZ: 11,47 m/s² (1,17 g)\nx: 0,00 m/s² (0,00 g)\nV: 0,050 m/s\nh: 0,00 m"_s;
    RowFormat wide = format;
    wide.decimals = {0, 0, 3, 2};
    wide.gravityDecimals = {1, 1, 2, 2};
    QTest::newRow("g with digits of their own")
        << wide << 4
        << u"0,04 s · Datensatz 4\nZ: -4 m/s² (-0,4 g)\nx: 1 m/s² (0,1 g)\nV: 0,500 m/s\nh: 2,50 m"_s;
    RowFormat clock = format;
    clock.sampleInterval = 2048.0;
    clock.timeFormat = TimeFormat::Clock;
    clock.withHours = true;
    clock.timeDecimals = 0;
    QTest::newRow("a long recording on a clock")
        << clock << 5
        << u"2:50:40 · Datensatz 5\nZ: 0,00 m/s² (0,00 g)\nx: 2,55 m/s² (0,26 g)\nV: 1,000 m/s"_s;
}

void tst_ReadoutText::readout()
{
    QFETCH(RowFormat, format);
    QFETCH(int, row);
    QFETCH(QString, expected);
    ChartGrid grid;
    FillRecording(grid);
    QCOMPARE(ReadoutText(grid, row, format), expected);
}

void tst_ReadoutText::columnReadout_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<RowFormat>("format");
    QTest::addColumn<QString>("expected");
    const RowFormat format = Format();
    // Each extreme at the first row holding it; an empty cell is no value.
    QTest::newRow("every row") << 1 << 5 << format
                               << u"0,01 s – 0,05 s · Datensätze 1–5\n"
                                  u"Z: Max 12,75 m/s² (1,30 g) bei 0,01 s · Datensatz 1\n"
                                  u"Z: Min -3,82 m/s² (-0,39 g) bei 0,04 s · Datensatz 4\n"
                                  u"x: Max 2,55 m/s² (0,26 g) bei 0,05 s · Datensatz 5\n"
                                  u"x: Min -1,27 m/s² (-0,13 g) bei 0,01 s · Datensatz 1\n"
                                  u"x: 1 Wert fehlt\n"
                                  u"V: Max 1,000 m/s bei 0,05 s · Datensatz 5\n"
                                  u"V: Min 0,000 m/s bei 0,03 s · Datensatz 3\n"
                                  u"h: Max 2,50 m bei 0,04 s · Datensatz 4\n"
                                  u"h: Min 0,00 m bei 0,01 s · Datensatz 1"_s;
    // x's missing sample holds 0, the smallest value of the rows: never read.
    RowFormat xOnly = format;
    xOnly.drawn = {false, true, false, false};
    QTest::newRow("a missing sample is no extreme")
        << 3 << 4 << xOnly
        << u"0,03 s – 0,04 s · Datensätze 3–4\n"
           u"x: Max 1,27 m/s² (0,13 g) bei 0,04 s · Datensatz 4\n"
           u"x: Min 1,27 m/s² (0,13 g) bei 0,04 s · Datensatz 4\n"
           u"x: 1 Wert fehlt"_s;
    RowFormat labels = xOnly;
    labels.sampleInterval = 0;
    QTest::newRow("rows without times: the labels")
        << 1 << 2 << labels
        << u"t1 – t2\nx: Max 0,00 m/s² (0,00 g) bei t2\nx: Min -1,27 m/s² (-0,13 g) bei t1"_s;
}

void tst_ReadoutText::columnReadout()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(RowFormat, format);
    QFETCH(QString, expected);
    ChartGrid grid;
    FillRecording(grid);
    QCOMPARE(ColumnReadoutText(grid, first, last, format), expected);
}

// Δt from the rows' times; each drawn column with both ends, difference,
// min, max, mean and RMS, accelerations in g too; missing samples and empty
// cells left out and counted.
void tst_ReadoutText::spanTable()
{
    ChartGrid grid;
    FillRecording(grid);
    const GridSummary summary(grid);
    const SpanTable table = SpanTableOf(grid, summary, 1, 5, Format());
    QCOMPARE(table.heading, u"Spanne 0,01 s – 0,05 s · Δt = 0,04 s · Datensätze 1–5"_s);
    QCOMPARE(table.header,
             QStringList({QString(), u"Anfang"_s, u"Ende"_s, u"Differenz"_s, u"Min"_s, u"Max"_s,
                          u"Mittel"_s, u"RMS"_s, u"Min bei"_s, u"Max bei"_s}));
    QCOMPARE(table.rows.size(), std::size_t{6});
    // Z's max first at row 1 of the two rows holding it.
    QCOMPARE(table.rows[0],
             QStringList({u"Z in m/s²"_s, u"12,75"_s, u"0,00"_s, u"-12,75"_s, u"-3,82"_s,
                          u"12,75"_s, u"6,63"_s, u"9,71"_s, u"0,04 s"_s, u"0,01 s"_s}));
    QCOMPARE(table.rows[1].first(), u"Z in g"_s);
    QCOMPARE(table.rows[1][1], u"1,30"_s);
    QCOMPARE(table.rows[1].size(), 8);
    // x: its missing sample left out of mean and RMS: (−1.27491 + 0 + 1.27491 + 2.54982) / 4.
    QCOMPARE(table.rows[2],
             QStringList({u"x in m/s²"_s, u"-1,27"_s, u"2,55"_s, u"3,82"_s, u"-1,27"_s, u"2,55"_s,
                          u"0,64"_s, u"1,56"_s, u"0,01 s"_s, u"0,05 s"_s}));
    QCOMPARE(table.rows[4].first(), u"V in m/s"_s);
    // h: the empty last cell has no value, so no difference either.
    QCOMPARE(table.rows[5],
             QStringList({u"h in m"_s, u"0,00"_s, u"fehlt"_s, u"–"_s, u"0,00"_s, u"2,50"_s,
                          u"1,18"_s, u"1,68"_s, u"0,01 s"_s, u"0,04 s"_s}));
    QCOMPARE(table.note, u"Nicht mitgerechnet: 1 fehlender Wert von x, 1 fehlender Wert von h"_s);
    QVERIFY(table.spoken().startsWith(table.heading + u". Z in m/s²: Anfang 12,75, Ende 0,00"_s));

    RowFormat hidden = Format();
    hidden.drawn = {false, true, true, true};
    QCOMPARE(SpanTableOf(grid, summary, 2, 3, hidden).rows.front().first(), u"x in m/s²"_s);

    // A switched off column: no row of its zeros, a note beside the one of
    // the missing samples.
    RowFormat off = Format();
    off.drawn = {true, true, true, false};
    off.switchedOff = {false, false, false, true};
    const SpanTable withoutHeight = SpanTableOf(grid, summary, 1, 5, off);
    QCOMPARE(withoutHeight.rows.size(), std::size_t{5});
    QCOMPARE(withoutHeight.note,
             u"Nicht mitgerechnet: 1 fehlender Wert von x · Ausgeschaltet: h"_s);

    // On a clock the ends read as times of the recording, Δt as a length of time.
    RowFormat clock = Format();
    clock.sampleInterval = 61;
    clock.timeFormat = TimeFormat::Clock;
    clock.timeDecimals = 0;
    QCOMPARE(SpanTableOf(grid, summary, 1, 5, clock).heading,
             u"Spanne 1:01 – 5:05 · Δt = 244 s · Datensätze 1–5"_s);
}

QTEST_MAIN(tst_ReadoutText)
#include "tst_readouttext.moc"
