// Long use: thousands of load and toggle cycles over files of very different
// size, now and then a failing one, must not make the process grow. A leak
// of a row, a series point or a message would show in the resident size.
#include "chart/DataChart.h"
#include "LoggerFixture.h"
#include "window/Form1.h"
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QTest>

#include <array>
#include <fstream>
#include <random>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

#if defined(__SANITIZE_ADDRESS__)
#define LOGGERVIEW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOGGERVIEW_ASAN 1
#endif
#endif

namespace {

constexpr int DefaultCycles = 2000;
// The first cycles fill caches and pools; growth is measured from here on.
constexpr int SettledCycle = 200;
constexpr qint64 AllowedGrowth = 4 * 1024 * 1024;
// Every so many cycles the dialog answers with a missing file.
constexpr int FailureEvery = 97;

// From 0 records (header only) to well past the largest recording of 32767 bytes.
constexpr std::array RecordCounts{0, 1, 19, 20, 100, 512, 1000, 2500, 5000, 8190, 12000, 20000};

qint64 residentBytes()
{
#ifdef Q_OS_WIN
    // The working set is Windows' resident size.
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<qint64>(counters.WorkingSetSize);
#else
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0;
    qint64 resident = -1;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
#endif
}

// Fewer cycles for slow builds (sanitizers), from the environment.
int cycleCount()
{
    bool ok = false;
    const int cycles = qEnvironmentVariableIntValue("LOGGERVIEW_LONGUSE_CYCLES", &ok);
    return ok && cycles > 0 ? cycles : DefaultCycles;
}

double mebibytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

class TestLongUse : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { captureMessages(); }
    void init() { QVERIFY(openWindow()); }
    void cleanup() { QCOMPARE(closeWindow(), QStringList()); }

    void loadAndToggleCycles()
    {
        QStringList paths;
        for (const int records : RecordCounts)
            paths << fixture(u"aufnahme_%1.bin"_s.arg(records),
                             LoggerFixture::loggerBytes(records));
        const QString missing = scratchPath(u"fehlt.bin"_s);
        const std::array boxes{u"chkg"_s, u"chkh"_s};

        const int cycles = cycleCount();
        std::mt19937 random(20240611); // the same sequence in every run
        std::uniform_int_distribution<qsizetype> pick(0, paths.size() - 1);
        int failures = 0;
        QString lastGood;
        qint64 settled = 0;
        qint64 peak = 0;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            const bool fail = cycle % FailureEvery == 0;
            const qsizetype index = pick(random);
            const QString path = fail ? missing : paths[index];
            loadThroughDialog(path);
            clickBox(boxes[static_cast<std::size_t>(cycle % 2)]);
            QCoreApplication::processEvents(); // paint, as the user would see it
            if (fail) {
                ++failures;
            } else {
                lastGood = path;
                QCOMPARE(chart()->rowCount(), RecordCounts[static_cast<std::size_t>(index)]);
            }

            const qint64 resident = residentBytes();
            peak = std::max(peak, resident);
            if (cycle == SettledCycle)
                settled = resident;
            if (cycle % SettledCycle == 0 || cycle == cycles)
                qInfo("cycle %d: resident %.1f MiB", cycle, mebibytes(resident));
        }
        QCOMPARE(takeMessages().size(), failures);
        QCOMPARE(loadedPathText(), lastGood);
        const qint64 growth = residentBytes() - settled;
        qInfo("growth from cycle %d to %d: %.2f MiB, peak %.1f MiB", SettledCycle, cycles,
              mebibytes(growth), mebibytes(peak));
#ifdef LOGGERVIEW_ASAN
        // Freed memory sits in the sanitizer's quarantine; LeakSanitizer checks.
        Q_UNUSED(growth)
#else
        if (cycles > SettledCycle)
            QVERIFY2(growth <= AllowedGrowth,
                     qPrintable(u"resident size grew by %1 MiB"_s.arg(mebibytes(growth))));
#endif
    }
};

QTEST_MAIN(TestLongUse)
#include "tst_longuse.moc"
