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
};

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
    const auto same = [](std::span<const ValueRange> found, std::span<const ValueRange> expected) {
        return std::equal(found.begin(), found.end(), expected.begin(), expected.end(),
                          [](const ValueRange &a, const ValueRange &b) {
                              return a.low == b.low && a.high == b.high;
                          });
    };
    for (std::size_t c = 0; c < ChartGrid::ColumnCount; ++c) {
        std::vector<ValueRange> blocks(BlockRangeCount(static_cast<std::size_t>(rows)));
        FindBlockRanges(grid.columns()[c], blocks);
        QVERIFY(same(grid.blockRanges()[c], blocks));
        std::vector<ValueRange> groups(GroupRangeCount(blocks.size()));
        FindGroupRanges(blocks, groups);
        QVERIFY(same(grid.groupRanges()[c], groups));
    }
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

QTEST_MAIN(tst_ChartGrid)
#include "tst_chartgrid.moc"
