// Bad input end to end through the window: every case ends in the German
// message naming the file and leaves the window as the previous good load
// left it. Also: unusual but valid names load, and nothing is ever written.
#include "chart/DataChart.h"
#include "LoggerFixture.h"
#include "window/ErrorMessage.h"
#include "window/Form1.h"
#include "window/StatusPanelBar.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <logger/LoggerError.h>
#include <logger/LoggerFile.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#ifdef Q_OS_WIN
#include <QDateTime>
#include <QFileInfo>

#include <windows.h>
#else
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;
using logger::LoggerErrorReason;

// Makes the bad path of one case inside the given folder and returns it.
using Prepare = QString (*)(const QString &dir);
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(logger::LoggerErrorReason)

namespace {

constexpr int GoodRecords = 120;
constexpr unsigned WatchdogSeconds = 10;

#ifndef Q_OS_WIN
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}
#endif

// The first size bytes of a recording; a failed write shows as a wrong reason.
QString writeBytes(const QString &path, qsizetype size)
{
    LoggerFixture::writeFile(path, LoggerFixture::loggerBytes(30).left(size));
    return path;
}

QString missingFile(const QString &dir)
{
    return dir + u"/fehlt.bin"_s;
}
QString directory(const QString &dir)
{
    const QString path = dir + u"/ordner.bin"_s;
    QDir().mkdir(path);
    return path;
}
QString fifo(const QString &dir)
{
    const QString path = dir + u"/fifo.bin"_s;
#ifndef Q_OS_WIN
    ::mkfifo(encoded(path).constData(), 0644);
#endif
    return path;
}
// A device that would give bytes for ever.
QString devZero(const QString &)
{
#ifdef Q_OS_WIN
    return u"NUL"_s;
#else
    return u"/dev/zero"_s;
#endif
}
QString linkLoop(const QString &dir)
{
    const QString a = dir + u"/schleife_a.bin"_s;
    const QString b = dir + u"/schleife_b.bin"_s;
    QFile::link(b, a);
    QFile::link(a, b);
    return a;
}
// A name no file system takes, and a path longer than the system takes.
QString longName(const QString &dir)
{
    return dir + u'/' + QString(300, u'n') + u".bin"_s;
}
QString longPath(const QString &dir)
{
    QString path = dir;
    while (path.size() <= 4096)
        path += u'/' + QString(200, u'd');
    return path + u"/ride.bin"_s;
}
QString zeroBytes(const QString &dir)
{
    return writeBytes(dir + u"/0.bin"_s, 0);
}
QString oneByte(const QString &dir)
{
    return writeBytes(dir + u"/1.bin"_s, 1);
}
QString twoBytes(const QString &dir)
{
    return writeBytes(dir + u"/2.bin"_s, 2);
}
QString threeBytes(const QString &dir)
{
    return writeBytes(dir + u"/3.bin"_s, 3);
}
QString overSizeLimit(const QString &dir)
{
    // Sparse: takes no disk space, and reading it would show as read bytes.
    const QString path = dir + u"/gross.bin"_s;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(5 * 1024 * 1024);
    return path;
}
QString unreadable(const QString &dir)
{
    const QString path = writeBytes(dir + u"/gesperrt.bin"_s, 100);
    QFile::setPermissions(path, {});
    return path;
}

// Rows that cannot be made on Windows, and why.
[[maybe_unused]] const char *notOnWindows(const QByteArray &tag)
{
    if (tag == "fifo")
        return "Windows has no FIFOs among files; its pipes live in the device namespace";
    if (tag == "link-loop")
        return "QFile::link makes shortcuts on Windows, and symbolic links need rights";
    if (tag == "unreadable")
        return "QFile::setPermissions cannot take the right to read on Windows";
    if (tag == "long-name" || tag == "long-path")
        return "Wine reports an over-long name as a missing file; Windows itself was not "
               "measured here";
    return nullptr;
}

// Bytes this process has read through read() and similar calls so far.
qint64 bytesReadSoFar()
{
#ifdef Q_OS_WIN
    IO_COUNTERS counters{};
    if (!::GetProcessIoCounters(::GetCurrentProcess(), &counters))
        return -1;
    return static_cast<qint64>(counters.ReadTransferCount);
#else
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
#endif
}

// A load that blocks (a FIFO opened for reading, say) must fail the test
// instead of hanging it.
class Watchdog {
public:
    Watchdog() = default;
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::seconds(WatchdogSeconds),
                             [this] { return m_finished; })) {
            std::fputs("FAIL: a load took longer than the watchdog allows\n", stderr);
            std::fflush(stderr);
            std::_Exit(3);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread{[this] { watch(); }};
};

// Everything the user sees of the window, one line per item.
QStringList windowState(const Form1 &window)
{
    const auto *chart = window.findChild<DataChart *>(u"chart"_s);
    const auto *bar = window.findChild<StatusPanelBar *>(u"bar"_s);
    QStringList state{u"caption "_s + window.windowTitle(),
                      u"loadedPath "_s + LocalPathText(window.lastLoadedPath())};
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n)
        state << u"panel %1 %2"_s.arg(n).arg(bar->panelText(n));
    state << u"rows %1"_s.arg(chart->rowCount());
    for (int r = 1; r <= chart->rowCount(); ++r) {
        QString line = u"row %1 %2"_s.arg(r).arg(chart->rowLabel(r));
        for (int c = 1; c <= DataChart::ColumnCount; ++c) {
            const std::optional<double> value = chart->cellValue(r, c);
            line += value ? u" "_s + QString::number(*value, 'g', 17) : u" empty"_s;
        }
        state << line;
    }
    return state;
}

// The message for path, with the reason the library gave.
void checkMessage(const QString &message, const QString &path, LoggerErrorReason reason)
{
    const QString opening =
        u"Die Datei \u201E"_s + path + u"\u201C konnte nicht ausgewertet werden."_s;
    QVERIFY2(message.startsWith(opening), qPrintable(message));
    QVERIFY2(message.contains(ErrorMessage::reasonText(reason)), qPrintable(message));
}

// Times in nanoseconds, as far as the system keeps them.
struct FileStamp {
    qint64 size = -1;
    unsigned mode = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// Names in the folder, hidden ones included, with size, mode and times.
std::map<QString, FileStamp> folderListing(const QString &dir)
{
    std::map<QString, FileStamp> listing;
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
#ifdef Q_OS_WIN
        const QFileInfo info(dir + u'/' + name);
        constexpr qint64 perMs = 1'000'000;
        listing[name] = {info.size(), unsigned(info.permissions()),
                         info.lastModified().toMSecsSinceEpoch() * perMs,
                         info.metadataChangeTime().toMSecsSinceEpoch() * perMs};
#else
        struct stat info {};
        ::lstat(encoded(dir + u'/' + name).constData(), &info);
        constexpr qint64 perSecond = 1'000'000'000;
        listing[name] = {info.st_size, info.st_mode,
                         info.st_mtim.tv_sec * perSecond + info.st_mtim.tv_nsec,
                         info.st_ctim.tv_sec * perSecond + info.st_ctim.tv_nsec};
#endif
    }
    return listing;
}

} // namespace

class TestBadInput : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { captureMessages(); }
    void init() { QVERIFY(openWindow()); }
    void cleanup() { QCOMPARE(closeWindow(), QStringList()); }

    void badInput_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<LoggerErrorReason>("reason");
        QTest::newRow("missing") << &missingFile << LoggerErrorReason::Missing;
        QTest::newRow("directory") << &directory << LoggerErrorReason::Directory;
        QTest::newRow("fifo") << &fifo << LoggerErrorReason::Pipe;
        QTest::newRow("dev-zero") << &devZero << LoggerErrorReason::CharacterDevice;
        QTest::newRow("link-loop") << &linkLoop << LoggerErrorReason::CannotOpen;
        QTest::newRow("long-name") << &longName << LoggerErrorReason::NameTooLong;
        QTest::newRow("long-path") << &longPath << LoggerErrorReason::NameTooLong;
        QTest::newRow("0-bytes") << &zeroBytes << LoggerErrorReason::TooShort;
        QTest::newRow("1-byte") << &oneByte << LoggerErrorReason::TooShort;
        QTest::newRow("2-bytes") << &twoBytes << LoggerErrorReason::TooShort;
        QTest::newRow("3-bytes") << &threeBytes << LoggerErrorReason::TooShort;
        QTest::newRow("over-size-limit") << &overSizeLimit << LoggerErrorReason::TooLarge;
        // Root reads every file; CTest runs this row again without privileges.
        QTest::newRow("unreadable") << &unreadable << LoggerErrorReason::NoPermission;
    }
    void badInput()
    {
        QFETCH(Prepare, prepare);
        QFETCH(LoggerErrorReason, reason);
#ifdef Q_OS_WIN
        if (const char *reason = notOnWindows(QTest::currentDataTag()))
            QSKIP(reason);
#else
        if (::geteuid() == 0 && QByteArray(QTest::currentDataTag()) == "unreadable")
            QSKIP("permissions do not bind root; the test tst_badinput_unprivileged covers this");
#endif

        loadThroughDialog(fixture(u"gut.bin"_s, LoggerFixture::loggerBytes(GoodRecords)));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(chart()->rowCount(), GoodRecords);
        const QStringList before = windowState(*form);

        const QString path = QDir::toNativeSeparators(prepare(dir->path()));
        QVERIFY(!QTest::currentTestFailed());
        const qint64 readBefore = bytesReadSoFar();
        {
            const Watchdog watchdog;
            loadThroughDialog(path);
        }
        const qint64 read = bytesReadSoFar() - readBefore;

        const QStringList shown = takeMessages();
        QCOMPARE(shown.size(), 1);
        checkMessage(shown.constFirst(), path, reason);
        QCOMPARE(windowState(*form), before);
        // Refused files are judged by what they are, not by reading them.
        QVERIFY2(read < 64 * 1024, qPrintable(u"%1 bytes read"_s.arg(read)));
    }

    // The toggle reports the failure and keeps the path, so the next toggle
    // tries the same file again and shows it once it is back.
    void fileRemovedBeforeToggle()
    {
        const QString path = fixture(u"weg.bin"_s, LoggerFixture::loggerBytes(GoodRecords));
        loadThroughDialog(path);
        QVERIFY(messages.isEmpty());
        const QStringList before = windowState(*form);

        QVERIFY(QFile::remove(path));
        clickBox(u"chkg"_s);
        QCOMPARE(messages.size(), 1);
        checkMessage(messages.constLast(), path, LoggerErrorReason::Missing);
        QCOMPARE(windowState(*form), before);

        clickBox(u"chkh"_s);
        QCOMPARE(messages.size(), 2);
        checkMessage(messages.constLast(), path, LoggerErrorReason::Missing);
        QCOMPARE(windowState(*form), before);

        fixture(u"weg.bin"_s, LoggerFixture::loggerBytes(30));
        clickBox(u"chkg"_s);
        QCOMPARE(takeMessages().size(), 2);
        QCOMPARE(chart()->rowCount(), 30);
        QCOMPARE(caption(), u" ["_s + path + u']');
        QCOMPARE(loadedPathText(), path);
    }

    void unusualNameLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("umlauts") << u"Höhenmessung_Straße_Übung_ä.bin"_s;
        QTest::newRow("newline") << u"erste Zeile\nzweite Zeile.bin"_s;
    }
    void unusualNameLoads()
    {
        QFETCH(QString, name);
#ifdef Q_OS_WIN
        if (name.contains(u'\n'))
            QSKIP("Windows allows no line break in a file name");
#endif
        const QString path = fixture(name, LoggerFixture::loggerBytes(40));
        loadThroughDialog(path);
        clickBox(u"chkg"_s);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(caption(), u" ["_s + path + u']');
        QCOMPARE(loadedPathText(), path);
        QCOMPARE(chart()->rowCount(), 40);
        QCOMPARE(bar()->panelText(1),
                 QString::fromStdString(LoggerFixture::evaluate(path).statusTexts[0]));
        QCOMPARE(chart()->cellValue(40, 3).value_or(-1), 0.0); // the toggle read the file again
    }

    // A load and two toggles leave the folder and the file as they were, and
    // the file is only ever opened for reading (a watch on the folder would
    // see a close after writing, a change of attributes or a new name; Linux
    // only, Windows compares the listing).
    void nothingWritten()
    {
        const QString folder = scratchPath(u"nurlesen"_s);
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir::toNativeSeparators(folder + u"/aufnahme.bin"_s);
        QVERIFY(LoggerFixture::writeFile(path, LoggerFixture::loggerBytes(GoodRecords)));
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const auto listing = folderListing(folder);

#ifndef Q_OS_WIN
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY2(watch >= 0, std::strerror(errno));
        QVERIFY(::inotify_add_watch(watch, encoded(folder).constData(), IN_ALL_EVENTS) >= 0);
#endif

        loadThroughDialog(path);
        clickBox(u"chkg"_s);
        clickBox(u"chkh"_s);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(loadedPathText(), path);

#ifndef Q_OS_WIN

        int opened = 0;
        int closedUnwritten = 0;
        quint32 forbidden = 0;
        alignas(inotify_event) char buffer[16 * 1024];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const bool onFile = event->len > 0 && QByteArray(event->name) == "aufnahme.bin";
                opened += onFile && (event->mask & IN_OPEN) ? 1 : 0;
                closedUnwritten += onFile && (event->mask & IN_CLOSE_NOWRITE) ? 1 : 0;
                forbidden |=
                    event->mask & ~quint32(IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE | IN_ISDIR);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);

        QCOMPARE(forbidden, 0u);
        // One read-only open and close per evaluation: load and two toggles.
        QCOMPARE(opened, 3);
        QCOMPARE(closedUnwritten, 3);
#endif
        QVERIFY(folderListing(folder) == listing);
    }
};

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
