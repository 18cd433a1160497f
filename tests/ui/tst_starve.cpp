// The window short of memory: a load or toggle refused for it changes
// nothing, and no handler of the window lets the failure escape into Qt's
// event loop, which would end the program.
#include "AllocationBudget.h"
#include "DataChartProbe.h"
#include "WindowFixture.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using logger::test::AllocationBudget;

namespace {

constexpr int RecordsA = 150'000; // over the size whose grid is filled in parts
constexpr int RecordsB = 200'000;

using Action = std::function<void(WindowFixture &)>;

// The first entries of state(): what the window shows of the result apart
// from the chart's drawing.
constexpr int ShownData = 12;

} // namespace

class tst_Starve : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusedDisplayChangesNothing_data();
    void refusedDisplayChangesNothing();
    void handlersSurviveShortage_data();
    void handlersSurviveShortage();

private:
    // Everything the window shows, the picture of it included.
    QStringList state() const;
    // File A loaded, zoomed, a span marked and the readout at the middle.
    void showA();
    QString pathA, pathB, pathSameSize;
};

void tst_Starve::initTestCase()
{
    if (!logger::test::AllocationBudgetAvailable())
        QSKIP("the heap's budget needs the C library's allocation functions replaced");
    captureMessages();
}

void tst_Starve::init()
{
    QVERIFY(openWindow());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    pathA = fixture(u"a.bin"_s, LoggerFixture::loggerBytes(RecordsA, 600));
    pathSameSize = fixture(u"c.bin"_s, LoggerFixture::loggerBytes(RecordsA, 540));
    pathB = fixture(u"b.bin"_s, LoggerFixture::loggerBytes(RecordsB, 560));
}

void tst_Starve::cleanup()
{
    QCOMPARE(closeWindow(), QStringList());
}

QStringList tst_Starve::state() const
{
    // Painted first, as the user sees it: a paint draws what is pending.
    const QImage picture = form->grab().toImage();
    QStringList shown{caption(), loadedPathText(), QString::number(box(u"chkh"_s)->isChecked()),
                      QString::number(box(u"chkg"_s)->isChecked())};
    for (int panel = 1; panel <= 5; ++panel)
        shown.append(bar()->panelText(panel));
    DataChart &view = *chart();
    shown.append(QString::number(view.rowCount()));
    const auto [first, last] = view.visibleRows();
    shown.append(u"%1..%2"_s.arg(first).arg(last));
    QCryptographicHash cells(QCryptographicHash::Sha1);
    for (const std::span<const double> column : view.grid().columns())
        cells.addData(QByteArrayView(reinterpret_cast<const char *>(column.data()),
                                     static_cast<qsizetype>(column.size_bytes())));
    shown.append(QString::fromLatin1(cells.result().toHex()));
    shown.append(DataChartProbe::span(view).table().spoken());
    shown.append(DataChartProbe::readout(view).text());
    shown.append(QString::number(view.isShortOfMemory()));
    shown.append(QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(picture.constBits(), picture.sizeInBytes()),
                                 QCryptographicHash::Sha1)
            .toHex()));
    return shown;
}

void tst_Starve::showA()
{
    if (!box(u"chkh"_s)->isChecked())
        box(u"chkh"_s)->setChecked(true);
    if (!box(u"chkg"_s)->isChecked())
        box(u"chkg"_s)->setChecked(true);
    loadThroughDialog(pathA);
    QTest::keyClick(chart(), Qt::Key_Plus);
    QTest::keyClick(chart(), Qt::Key_M);
    // From outside the plot, so that the move is one.
    QTest::mouseMove(chart(), QPoint(1, 1));
    QTest::mouseMove(chart(), DataChartProbe::plotArea(*chart()).center().toPoint());
    QTRY_VERIFY(DataChartProbe::readout(*chart()).row() > 0);
}

void tst_Starve::refusedDisplayChangesNothing_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("toggle") << Action([](WindowFixture &w) { w.clickBox(u"chkg"_s); });
    QTest::newRow("load of as many records")
        << Action([this](WindowFixture &w) { w.loadThroughDialog(pathSameSize); });
    QTest::newRow("load of more records")
        << Action([this](WindowFixture &w) { w.loadThroughDialog(pathB); });
}

// Memory runs out at every point of a load or toggle in turn, for a heap
// of less and less room and for each large allocation on its own: the
// window shows all of the new result, or exactly what it showed before with
// the message that memory did not suffice, or, where only the drawing could
// not have its memory after all, the new result under the last drawing
// with the chart's note saying so.
void tst_Starve::refusedDisplayChangesNothing()
{
    QFETCH(Action, action);
    showA();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = state();
    std::int64_t needed = 0;
    std::size_t allocations = 0;
    {
        const AllocationBudget unlimited(std::int64_t{1} << 40);
        action(*this);
        needed = unlimited.peak();
        allocations = unlimited.allocations();
    }
    QCOMPARE(takeMessages(), QStringList());
    const QStringList after = state();
    QVERIFY(after != before);
    QVERIFY(needed > 0 && allocations > 0);

    constexpr int Steps = 16;
    int refusedCount = 0;
    // The entries that differ, for the failure's text.
    const auto differences = [](const QStringList &shown, const QStringList &expected) {
        QStringList texts;
        for (qsizetype i = 0; i < std::min(shown.size(), expected.size()); ++i) {
            if (shown[i] == expected[i])
                continue;
            qsizetype same = 0;
            while (same < shown[i].size() && same < expected[i].size()
                   && shown[i][same] == expected[i][same])
                ++same;
            texts.append(u"[%1] …%2 instead of …%3"_s.arg(i).arg(shown[i].mid(same, 60),
                                                                 expected[i].mid(same, 60)));
        }
        return texts.join(u"; "_s);
    };
    const auto check = [&](const QString &context) {
        const QStringList shown = state();
        const QStringList refusals = takeMessages();
        if (!refusals.isEmpty()) {
            ++refusedCount;
            QCOMPARE(refusals.size(), 1);
            QVERIFY2(refusals.constFirst().contains(ErrorMessage::outOfMemoryReason()),
                     qPrintable(context + u": "_s + refusals.constFirst()));
            QVERIFY2(shown == before, qPrintable(context + u": the window changed: "_s
                                                 + differences(shown, before)));
        } else if (chart()->isShortOfMemory()) {
            // All but the picture and what is drawn on it.
            QVERIFY2(shown.mid(0, ShownData) == after.mid(0, ShownData),
                     qPrintable(context + u": the result is shown in part: "_s
                                + differences(shown, after)));
        } else {
            QVERIFY2(shown == after, qPrintable(context + u": the window shows neither: "_s
                                                + differences(shown, after)));
        }
    };
    for (int step = 0; step <= Steps && !QTest::currentTestFailed(); ++step) {
        const std::int64_t budget = needed * step / Steps;
        showA();
        QCOMPARE(state(), before);
        {
            const AllocationBudget shortHeap(budget);
            action(*this);
        }
        check(u"budget %1 of %2 bytes"_s.arg(budget).arg(needed));
    }
    for (std::size_t nth = 1; nth <= allocations && !QTest::currentTestFailed(); ++nth) {
        showA();
        QCOMPARE(state(), before);
        {
            const AllocationBudget failing = AllocationBudget::failingOnly(nth);
            action(*this);
        }
        check(u"allocation %1 of %2 refused"_s.arg(nth).arg(allocations));
    }
    QVERIFY(refusedCount > 0);
}

void tst_Starve::handlersSurviveShortage_data()
{
    QTest::addColumn<Action>("action");
    const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = {}) {
        return Action([pressed, modifiers](WindowFixture &w) {
            QTest::keyClick(w.chart(), pressed, modifiers);
        });
    };
    QTest::newRow("zoom key") << key(Qt::Key_Plus);
    QTest::newRow("pan key") << key(Qt::Key_Right);
    QTest::newRow("whole view") << key(Qt::Key_Escape);
    QTest::newRow("span key") << key(Qt::Key_M);
    QTest::newRow("move span") << key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::newRow("hide series") << key(Qt::Key_1);
    QTest::newRow("help") << key(Qt::Key_F1);
    QTest::newRow("wheel") << Action([](WindowFixture &w) {
        const QPoint at = DataChartProbe::plotArea(*w.chart()).center().toPoint();
        QWheelEvent wheel(at, w.chart()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.chart(), &wheel);
    });
    QTest::newRow("drag zoom") << Action([](WindowFixture &w) {
        const QRectF plot = DataChartProbe::plotArea(*w.chart());
        const QPoint from = QPointF(plot.left() + plot.width() / 4, plot.center().y()).toPoint();
        const QPoint to = QPointF(plot.right() - plot.width() / 4, plot.center().y()).toPoint();
        QTest::mousePress(w.chart(), Qt::LeftButton, {}, from);
        QTest::mouseMove(w.chart(), to);
        QTest::mouseRelease(w.chart(), Qt::LeftButton, {}, to);
    });
    QTest::newRow("overview click") << Action([](WindowFixture &w) {
        const QRectF strip = DataChartProbe::overview(*w.chart()).area();
        QTest::mouseClick(w.chart(), Qt::LeftButton, {},
                          QPointF(strip.left() + 10, strip.center().y()).toPoint());
    });
    QTest::newRow("readout") << Action([](WindowFixture &w) {
        const QRectF plot = DataChartProbe::plotArea(*w.chart());
        QTest::mouseMove(w.chart(), QPointF(plot.left() + 5, plot.center().y()).toPoint());
    });
    QTest::newRow("resize") << Action([](WindowFixture &w) {
        w.form->resize(w.form->size() + QSize(160, 90));
        QCoreApplication::processEvents();
    });
    QTest::newRow("toggle") << Action([](WindowFixture &w) { w.clickBox(u"chkh"_s); });
    QTest::newRow("load") << Action([this](WindowFixture &w) { w.loadThroughDialog(pathB); });
}

// With no memory to spare, each action of the window ends in the message
// or in a display that did what it could; afterwards the window works again.
void tst_Starve::handlersSurviveShortage()
{
    QFETCH(Action, action);
    showA();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(takeMessages(), QStringList());
    for (const std::int64_t budget :
         {std::int64_t{0}, std::int64_t{64} << 10, std::int64_t{1} << 20, std::int64_t{8} << 20}) {
        for (int again = 0; again < 3; ++again) {
            const AllocationBudget shortHeap(budget);
            action(*this);
            chart()->repaint();
        }
        for (const QString &message : takeMessages()) {
            QVERIFY2(message.contains(ErrorMessage::outOfMemoryReason())
                         || message == ErrorMessage::outOfMemoryText(),
                     qPrintable(message));
        }
    }
    // The next drawing with memory succeeds and takes the note away.
    QTest::keyClick(chart(), Qt::Key_Escape);
    chart()->repaint();
    QVERIFY(!chart()->isShortOfMemory());
    QVERIFY(!DataChartProbe::drawnPoints(*chart(), 1).isEmpty());
}

QTEST_MAIN(tst_Starve)
#include "tst_starve.moc"
