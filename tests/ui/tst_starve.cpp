// The window short of memory, of threads or of file descriptors: a load or
// toggle refused for it changes nothing, and no handler of the window lets
// the failure escape into Qt's event loop, which would end the program.
#include "AllocationBudget.h"
#include "DataChartProbe.h"
#include "StarvedThreads.h"
#include "window/DescriptorReserve.h"
#include "window/PaintThreads.h"
#include "WindowFixture.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using logger::test::AllocationBudget;
using logger::test::StarvedThreadStarter;
using logger::test::ThreadStarts;

namespace {

constexpr int RecordsA = 150'000; // over the size whose grid is filled in parts
constexpr int RecordsB = 200'000;

using Action = std::function<void(WindowFixture &)>;

// The first entries of state(): what the window shows of the result apart
// from the chart's drawing.
constexpr int ShownData = 12;

// Every descriptor the process may open in use: the soft limit lowered to a
// few hundred and each number still free below it taken.
class DescriptorsSpent {
public:
    DescriptorsSpent()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit tight = m_before;
        tight.rlim_cur = std::min<rlim_t>(m_before.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &tight);
        m_spent.reserve(tight.rlim_cur);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_spent.push_back(fd);
    }
    ~DescriptorsSpent()
    {
        for (const int fd : m_spent)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_before);
    }
    DescriptorsSpent(const DescriptorsSpent &) = delete;
    DescriptorsSpent &operator=(const DescriptorsSpent &) = delete;

private:
    rlimit m_before{};
    std::vector<int> m_spent;
};

// The open dialog as the user meets it, closed again once it is shown.
void cancelRealDialog(WindowFixture &w)
{
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(10);
    QTest::mouseClick(w.control<QPushButton>(u"Command1"_s), Qt::LeftButton);
}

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
    void threadStartsFail_data();
    void threadStartsFail();
    void atDescriptorLimit_data();
    void atDescriptorLimit();

private:
    // Everything the window shows, the picture of it included.
    QStringList state() const;
    // File A loaded, zoomed, a span marked and the readout at the middle.
    void showA();
    QString pathA, pathB, pathSameSize;
    std::optional<StarvedThreadStarter> m_starter; // outlives the window it is passed to
};

// In the test function itself: QSKIP returns from the function it is in.
#define SKIP_WITHOUT_BUDGET()                                                                      \
    if (!logger::test::AllocationBudgetAvailable())                                                \
    QSKIP("the heap's budget needs the C library's allocation functions replaced")

void tst_Starve::initTestCase()
{
    // As the program does at its start.
    DescriptorReserve::install();
    KeepPaintThreads();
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
    m_starter.reset();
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
    SKIP_WITHOUT_BUDGET();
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
    SKIP_WITHOUT_BUDGET();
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

void tst_Starve::threadStartsFail_data()
{
    QTest::addColumn<ThreadStarts>("starts");
    QTest::addColumn<Action>("action");
    const Action toggle([](WindowFixture &w) { w.clickBox(u"chkg"_s); });
    const Action load([this](WindowFixture &w) { w.loadThroughDialog(pathB); });
    for (const auto &[name, starts] :
         {std::pair{"all fail", ThreadStarts::AllFail},
          std::pair{"every second fails", ThreadStarts::EverySecondFails}}) {
        QTest::addRow("%s: toggle", name) << starts << toggle;
        QTest::addRow("%s: load", name) << starts << load;
    }
}

// Where the evaluation's and the chart's threads cannot be started, their
// parts run on the window's thread: the window shows just what it shows
// with them, never a part of it, and says nothing.
void tst_Starve::threadStartsFail()
{
    QFETCH(ThreadStarts, starts);
    QFETCH(Action, action);
    showA();
    action(*this);
    const QStringList withThreads = state();
    QCOMPARE(takeMessages(), QStringList());

    // The same files, in a window whose thread starts fail.
    form.reset();
    const StarvedThreadStarter &starter = m_starter.emplace(starts);
    form = std::make_unique<Form1>(nullptr, starter.parallelism());
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    showA();
    action(*this);
    QVERIFY(starter.startsAsked() > 0);
    QCOMPARE(takeMessages(), QStringList());
    QCOMPARE(state(), withThreads);
}

void tst_Starve::atDescriptorLimit_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("reserveSpent");
    QTest::addColumn<QString>("message");
    const QString noDescriptor =
        ErrorMessage::reasonText(logger::LoggerErrorReason::TooManyOpenFiles);
    QTest::newRow("toggle") << Action([](WindowFixture &w) { w.clickBox(u"chkg"_s); }) << false
                            << noDescriptor;
    QTest::newRow("load") << Action([this](WindowFixture &w) { w.loadThroughDialog(pathB); })
                          << false << noDescriptor;
    QTest::newRow("dialog, cancelled") << Action(cancelRealDialog) << false << QString();
    QTest::newRow("dialog, reserve spent too")
        << Action([this](WindowFixture &w) { w.loadThroughDialog(pathB); }) << true
        << ErrorMessage::openDialogRefusedText();
}

// With no descriptor left to the process but the window's reserve, a load
// or toggle is refused with the German reason and the window stays as it
// was, painted on; the open dialog is shown from the reserve's room, or
// refused where that is spent as well. A dialog started without a
// descriptor for its thread would end the test (GLib). Afterwards the
// window works again.
void tst_Starve::atDescriptorLimit()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("the sanitizers' runtime needs descriptors of its own");
#endif
    QFETCH(Action, action);
    QFETCH(bool, reserveSpent);
    QFETCH(QString, message);
    showA();
    const QStringList before = state();
    QStringList shown;
    {
        std::optional<DescriptorsSpent> spent;
        if (reserveSpent) {
            const DescriptorReserve::Lent lent;
            spent.emplace();
        } else {
            spent.emplace();
        }
        action(*this);
        shown = state();
    }
    const QStringList shownMessages = takeMessages();
    if (message.isEmpty()) {
        QCOMPARE(shownMessages, QStringList());
    } else {
        QCOMPARE(shownMessages.size(), 1);
        QVERIFY2(shownMessages.constFirst().contains(message),
                 qPrintable(shownMessages.constFirst()));
    }
    // The result shown (the readout follows the pointer, which the dialog
    // takes away).
    QCOMPARE(shown.mid(0, ShownData), before.mid(0, ShownData));

    clickBox(u"chkg"_s);
    QCOMPARE(takeMessages(), QStringList());
    QVERIFY(state() != before);
}

QTEST_MAIN(tst_Starve)
#include "tst_starve.moc"
