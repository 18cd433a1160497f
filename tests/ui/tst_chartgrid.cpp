#include "chart/ChartGrid.h"

#include <QTest>

#include <logger/Parallel.h>
#include <logger/TimeLabel.h>

#include <algorithm>
#include <span>
#include <vector>

class tst_ChartGrid : public QObject {
    Q_OBJECT

private slots:
    void rowLabelsOfAnyLength_data();
    void rowLabelsOfAnyLength();
    void fillRowsReachesEveryRowOnce_data();
    void fillRowsReachesEveryRowOnce();
    void partialFillsKeepTheOtherCells_data();
    void partialFillsKeepTheOtherCells();
};

namespace {

// Whether the grid's block ranges and their groups are those of its cells.
bool RangesMatchCells(const ChartGrid &grid)
{
    const auto same = [](std::span<const ValueRange> found, std::span<const ValueRange> expected) {
        return std::equal(found.begin(), found.end(), expected.begin(), expected.end(),
                          [](const ValueRange &a, const ValueRange &b) {
                              return a.low == b.low && a.high == b.high;
                          });
    };
    for (std::size_t c = 0; c < ChartGrid::ColumnCount; ++c) {
        std::vector<ValueRange> blocks(BlockRangeCount(grid.columns()[c].size()));
        FindBlockRanges(grid.columns()[c], blocks);
        std::vector<ValueRange> groups(GroupRangeCount(blocks.size()));
        FindGroupRanges(blocks, groups);
        if (!same(grid.blockRanges()[c], blocks) || !same(grid.groupRanges()[c], groups))
            return false;
    }
    return true;
}

} // namespace

// Labels of up to 15 bytes are held inline, longer ones aside; a row keeps
// whichever it was given last, and a row dropped by a smaller grid comes back empty.
void tst_ChartGrid::rowLabelsOfAnyLength_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QString inlineLabel = QStringLiteral("123456789.00s");
    const QString longLabel = QStringLiteral("Zeit 123456789.00 s, Höhe über null");
    QTest::newRow("short after long") << longLabel << inlineLabel;
    QTest::newRow("long after short") << inlineLabel << longLabel;
    QTest::newRow("long after long") << longLabel << longLabel + QStringLiteral("!");
    QTest::newRow("exactly 15 bytes, one of them two")
        << QStringLiteral("Höhe 123456789") << QString();
    // Every inline length, each copied in pieces of its own size.
    const QString digits = QStringLiteral("123456789012345");
    for (qsizetype length = 0; length <= digits.size(); ++length)
        QTest::addRow("%lld bytes, then %lld", static_cast<long long>(length),
                      static_cast<long long>(digits.size() - length))
            << digits.left(length) << digits.right(digits.size() - length);
}

void tst_ChartGrid::rowLabelsOfAnyLength()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    ChartGrid grid;
    grid.setRowCount(3);
    ChartGrid::CellWriter cells(grid);
    cells.selectRow(1);
    cells.setRowLabel(u"Z1");
    cells.selectRow(2);
    cells.setRowLabel(first);
    QCOMPARE(grid.rowLabel(2), first);
    const QByteArray utf8 = second.toUtf8();
    cells.setRowLabel(QUtf8StringView(utf8));
    QCOMPARE(grid.rowLabel(2), second);
    QCOMPARE(grid.rowLabel(1), QStringLiteral("Z1"));
    cells.selectRow(3);
    cells.setRowLabel(first);
    grid.setRowCount(2);
    grid.setRowCount(3);
    QCOMPARE(grid.rowLabel(3), QString());
    QCOMPARE(grid.rowLabel(2), second);
    // The library's time labels, set whole, replace either kind.
    cells.selectRow(2);
    cells.setRowLabel(logger::TimeLabel("1.00s"));
    QCOMPARE(grid.rowLabel(2), QStringLiteral("1.00s"));
}

// Whether the grid is filled in one part or in several at once, whatever
// the machine's cores.
void tst_ChartGrid::fillRowsReachesEveryRowOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("parts");
    for (const int rows : {1000, 1'000'003}) {
        for (const int parts : {1, 2, 7})
            QTest::addRow("%d rows, %d parts", rows, parts) << rows << parts;
    }
}

void tst_ChartGrid::fillRowsReachesEveryRowOnce()
{
    QFETCH(int, rows);
    QFETCH(int, parts);
    ChartGrid grid(logger::Parallelism{static_cast<std::size_t>(parts)});
    grid.setRowCount(rows);
    std::vector<int> visits(static_cast<std::size_t>(rows));
    grid.fillRows([&visits](ChartGrid::CellWriter &cells, int first, int last) {
        for (int r = first; r <= last; ++r) {
            ++visits[static_cast<std::size_t>(r - 1)];
            cells.selectRow(r);
            const QByteArray label = QByteArray::number(r) + "s";
            cells.setRowLabel(QUtf8StringView(label));
            for (int c = 1; c <= ChartGrid::ColumnCount; ++c) {
                cells.selectColumn(c);
                cells.setCellValue(r * 10.0 + c);
            }
        }
    });
    QCOMPARE(std::count(visits.begin(), visits.end(), 1), rows);
    for (const int r : {1, rows / 3, rows / 2 + 1, rows}) {
        QCOMPARE(grid.rowLabel(r), QString::number(r) + QStringLiteral("s"));
        QCOMPARE(grid.cellValue(r, 1), r * 10.0 + 1);
        QCOMPARE(grid.cellValue(r, 4), r * 10.0 + 4);
    }
    // The block ranges and their groups found on the way, part by part, are
    // those of the cells.
    QVERIFY(RangesMatchCells(grid));
    // A cell set another way, or a new row count, leaves them unknown, so
    // that they never stand for other cells.
    ChartGrid::CellWriter cell(grid);
    cell.selectRow(rows);
    cell.selectColumn(2);
    cell.setCellValue(-1e9);
    QVERIFY(grid.blockRanges()[1].empty());
    grid.fillRows([](ChartGrid::CellWriter &, int, int) {});
    QVERIFY(!grid.blockRanges()[1].empty());
    QCOMPARE(grid.blockRanges()[1][BlockRangeCount(static_cast<std::size_t>(rows)) - 1].low, -1e9);
    grid.setRowCount(rows - 1);
    QVERIFY(grid.blockRanges()[1].empty());
}

// A fill that sets only some cells, some twice or from the last row up,
// leaves the others as they were, and the ranges still follow the cells.
void tst_ChartGrid::partialFillsKeepTheOtherCells_data()
{
    QTest::addColumn<int>("column"); // 0: all
    QTest::addColumn<int>("step");   // every step-th row is set
    QTest::addColumn<bool>("twice"); // first to a spike, then to its value
    QTest::addColumn<bool>("backwards");
    QTest::newRow("one column, every row") << 2 << 1 << false << false;
    QTest::newRow("all columns, every third row") << 0 << 3 << false << false;
    QTest::newRow("one column, every row twice") << 3 << 1 << true << false;
    QTest::newRow("all columns, every row twice") << 0 << 1 << true << false;
    QTest::newRow("all columns, from the last row up") << 0 << 1 << false << true;
    QTest::newRow("no cell") << 0 << 2000 << false << false;
}

void tst_ChartGrid::partialFillsKeepTheOtherCells()
{
    QFETCH(int, column);
    QFETCH(int, step);
    QFETCH(bool, twice);
    QFETCH(bool, backwards);
    constexpr int rows = 1000; // a short last block
    ChartGrid grid(logger::Parallelism{2});
    grid.setRowCount(rows);
    const auto before = [](int r, int c) { return (r % 37) * 0.5 + c; };
    const auto after = [](int r, int c) { return -(r % 41) * 0.25 - c; };
    grid.fillRows([&before](ChartGrid::CellWriter &cells, int first, int last) {
        for (int r = first; r <= last; ++r) {
            cells.selectRow(r);
            for (int c = 1; c <= ChartGrid::ColumnCount; ++c) {
                cells.selectColumn(c);
                cells.setCellValue(before(r, c));
            }
        }
    });
    const auto isSet = [&](int r, int c) { return r % step == 0 && (column == 0 || c == column); };
    grid.fillRows([&](ChartGrid::CellWriter &cells, int first, int last) {
        for (int i = first; i <= last; ++i) {
            const int r = backwards ? first + last - i : i;
            cells.selectRow(r);
            for (int c = 1; c <= ChartGrid::ColumnCount; ++c) {
                if (!isSet(r, c))
                    continue;
                cells.selectColumn(c);
                if (twice)
                    cells.setCellValue(1e9);
                cells.setCellValue(after(r, c));
            }
        }
    });
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= ChartGrid::ColumnCount; ++c)
            QCOMPARE(grid.cellValue(r, c), isSet(r, c) ? after(r, c) : before(r, c));
    }
    QVERIFY(RangesMatchCells(grid));
}

QTEST_MAIN(tst_ChartGrid)
#include "tst_chartgrid.moc"
