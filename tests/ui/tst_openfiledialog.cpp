#include "window/OpenFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

using Entries = QList<OpenFileDialog::FilterEntry>;

namespace {

const QString LoaderFilter = u"logger files (.bin)|*.bin|All Files (*.*)|*.*"_s;

// Runs `act` once on the modal file dialog as soon as it is open, and closes
// whatever stays modal after that (a dialog that refused to close, a message
// box), so a fault ends the test instead of hanging it.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QFileDialog &)> act)
    {
        QObject::connect(&poll, &QTimer::timeout, &poll, [this, act = std::move(act)] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (dialog && !acted) {
                acted = true;
                act(*dialog);
            } else {
                leftOpen.append(modal->windowTitle());
                modal->close();
            }
        });
        poll.start(10);
    }

    QStringList leftOpen; // titles of what had to be closed

private:
    QTimer poll;
    bool acted = false;
};

QStringList listedNames(QFileDialog &dialog, const QString &directory)
{
    auto *model = dialog.findChild<QFileSystemModel *>(u"qt_filesystem_model"_s);
    if (!model)
        return {u"(no model)"_s};
    QStringList names;
    const QModelIndex parent = model->index(directory);
    for (int row = 0; row < model->rowCount(parent); ++row)
        names.append(model->index(row, 0, parent).data().toString());
    names.sort();
    return names;
}

#ifdef Q_OS_LINUX

// Counts the opens of a FIFO while it lives: each open for writing that
// succeeds finds a reader, whom it lets go again at once with an end of file.
class FifoReaderCount {
public:
    explicit FifoReaderCount(QByteArray path) : m_path(std::move(path))
    {
        m_thread = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++m_readers;
                    ::close(fd);
                }
                std::this_thread::yield();
            }
        });
    }
    int readers() const { return m_readers.load(); }

private:
    QByteArray m_path;
    std::atomic<int> m_readers{0};
    std::jthread m_thread;
};

// The names of the files in a folder that were opened since it began.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenedFiles() { ::close(m_fd); }
    bool valid() const { return m_fd >= 0; }
    QStringList names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // The folder itself is read to list it.
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names.append(QFile::decodeName(event->name));
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

#endif // Q_OS_LINUX

} // namespace

class tst_OpenFileDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filterEntries_data();
    void filterEntries();
    void comboShowsDescriptionsExactly();
    void patternsMatchWhatTheyMean_data();
    void patternsMatchWhatTheyMean();
    void showOpen_data();
    void showOpen();
    void nextAnswerIsUsedOnce();
    void textsReadAtOpeningSize();
    void listingReadsNoFile_data();
    void listingReadsNoFile();
};

void tst_OpenFileDialog::initTestCase()
{
    // The toolkit's dialog keeps its column widths and history in the user's
    // settings: here in a folder of the tests' own.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_OpenFileDialog::filterEntries_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Entries>("entries");
    QTest::newRow("the window's filter")
        << LoaderFilter
        << Entries{{u"logger files (.bin)"_s, u"*.bin"_s}, {u"All Files (*.*)"_s, u"*.*"_s}};
    QTest::newRow("one entry") << u"Text|*.txt;*.log"_s << Entries{{u"Text"_s, u"*.txt;*.log"_s}};
    QTest::newRow("empty") << QString() << Entries{};
    QTest::newRow("description without pattern") << u"a|*.a|b"_s << Entries{{u"a"_s, u"*.a"_s}};
}

void tst_OpenFileDialog::filterEntries()
{
    QFETCH(QString, filter);
    QFETCH(Entries, entries);
    OpenFileDialog dialog;
    dialog.setFilter(u"old|*.old"_s);
    dialog.setFilter(filter);
    QCOMPARE(dialog.filterEntries(), entries);
}

void tst_OpenFileDialog::comboShowsDescriptionsExactly()
{
    OpenFileDialog settings;
    settings.setDialogTitle(u"Öffnen"_s);
    settings.setFilter(LoaderFilter);
    QFileDialog dialog;
    settings.setUpDialog(dialog);
    QCOMPARE(dialog.windowTitle(), u"Öffnen"_s);
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));

    auto *combo = dialog.findChild<QComboBox *>(u"fileTypeCombo"_s);
    QVERIFY(combo);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown.append(combo->itemText(i));
    QCOMPARE(shown, QStringList({u"logger files (.bin)"_s, u"All Files (*.*)"_s}));
    QCOMPARE(combo->currentIndex(), 0);
}

void tst_OpenFileDialog::patternsMatchWhatTheyMean_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("*.bin in any case") << 0 << QStringList{u"B.BIN"_s, u"a.bin"_s, u"c.Bin"_s};
    QTest::newRow("*.* also without a dot")
        << 1 << QStringList{u"B.BIN"_s, u"README"_s, u"a.bin"_s, u"c.Bin"_s, u"notes.txt"_s};
}

void tst_OpenFileDialog::patternsMatchWhatTheyMean()
{
    QFETCH(int, entry);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    for (const QString &name : {u"a.bin"_s, u"B.BIN"_s, u"c.Bin"_s, u"notes.txt"_s, u"README"_s}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    OpenFileDialog settings;
    settings.setFilter(LoaderFilter);
    QFileDialog dialog;
    settings.setUpDialog(dialog);
    dialog.setDirectory(dir.path());
    dialog.selectNameFilter(OpenFileDialog::nameFilters(settings.filterEntries())[entry]);
    dialog.show();
    QTRY_COMPARE(listedNames(dialog, dir.path()), listed);
}

void tst_OpenFileDialog::showOpen_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("cancelError");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("a chosen file") << true << true << true;
    QTest::newRow("cancel as failure") << false << true << false;
    QTest::newRow("cancel as empty result") << false << false << true;
}

// The real modal dialog, driven as a user would.
void tst_OpenFileDialog::showOpen()
{
    QFETCH(bool, accept);
    QFETCH(bool, cancelError);
    QFETCH(bool, succeeds);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Flug über [1].bin"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    OpenFileDialog dialog;
    dialog.setDialogTitle(u"Öffnen"_s);
    dialog.setCancelError(cancelError);
    dialog.setFilter(LoaderFilter);
    QString title;
    ModalDriver driver([&](QFileDialog &shown) {
        title = shown.windowTitle();
        if (accept) {
            // Typed, as selectFile() leaves a focused name field alone.
            if (auto *name = shown.findChild<QLineEdit *>(u"fileNameEdit"_s))
                name->setText(path);
            static_cast<QDialog &>(shown).accept(); // as the Open button does
        } else {
            shown.reject();
        }
    });
    QCOMPARE(dialog.showOpen(), succeeds);
    QCOMPARE(driver.leftOpen, QStringList());
    QCOMPARE(title, u"Öffnen"_s);
    QCOMPARE(dialog.fileName(), accept ? path : QString());
}

void tst_OpenFileDialog::nextAnswerIsUsedOnce()
{
    OpenFileDialog dialog;
    dialog.setCancelError(true);
    OpenFileDialog::setNextAnswer(u"/tmp/x.bin"_s);
    QVERIFY(dialog.showOpen());
    QCOMPARE(dialog.fileName(), u"/tmp/x.bin"_s);
    // The next one shows the dialog again.
    ModalDriver driver([](QFileDialog &shown) { shown.reject(); });
    QVERIFY(!dialog.showOpen());
    QCOMPARE(driver.leftOpen, QStringList());
    QCOMPARE(dialog.fileName(), QString());
}

// In German, as the program shows it, every column, header and side bar
// entry reads in full at the size the dialog opens at.
void tst_OpenFileDialog::textsReadAtOpeningSize()
{
    QTranslator german;
    if (german.load(u"qtbase_de"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&german);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"Unterordner"_s));
    QFile file(dir.filePath(u"aufnahme.bin"_s));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(2052, '\0')) == 2052);
    file.close();

    OpenFileDialog settings;
    settings.setDialogTitle(u"Öffnen"_s);
    settings.setFilter(LoaderFilter);
    QFileDialog dialog;
    settings.setUpDialog(dialog);
    dialog.setDirectory(dir.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(listedNames(dialog, dir.path()),
                 QStringList({u"Unterordner"_s, u"aufnahme.bin"_s}));
    QCoreApplication::processEvents();

    auto *details = dialog.findChild<QTreeView *>(u"treeView"_s);
    auto *sidebar = dialog.findChild<QListView *>(u"sidebar"_s);
    QVERIFY(details && sidebar);
    QHeaderView *header = details->header();
    for (int column = 1; column < header->count(); ++column) {
        const QString title = details->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(static_cast<QAbstractItemView *>(details)->sizeHintForColumn(column)
                     <= header->sectionSize(column),
                 qPrintable(title));
        QVERIFY2(header->fontMetrics().horizontalAdvance(title) < header->sectionSize(column),
                 qPrintable(title));
    }
    QVERIFY(header->length() <= details->viewport()->width());
    QVERIFY(sidebar->sizeHintForColumn(0) <= sidebar->viewport()->width());
    if (!german.isEmpty())
        QApplication::removeTranslator(&german);
}

void tst_OpenFileDialog::listingReadsNoFile_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("logger files") << 0;
    QTest::newRow("all files") << 1;
}

// A FIFO without a writer would block whoever opens it for good, and a file
// such as /proc/kmsg blocks its reader: the dialog lists a folder without
// looking into any of its files, for their types or their icons.
void tst_OpenFileDialog::listingReadsNoFile()
{
#ifndef Q_OS_LINUX
    QSKIP("needs FIFOs among files and inotify to see what is opened");
#else
    QFETCH(int, entry);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : {u"pipe"_s, u"pipe.bin"_s})
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(name)).constData(), 0600), 0);
    for (const QString &name : {u"ohne-endung"_s, u"ride.bin"_s, u"notes.txt"_s}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0);
    }
    const OpenedFiles opened(dir.path());
    QVERIFY(opened.valid());
    const FifoReaderCount pipeReaders(QFile::encodeName(dir.filePath(u"pipe"_s)));
    const FifoReaderCount binReaders(QFile::encodeName(dir.filePath(u"pipe.bin"_s)));

    OpenFileDialog settings;
    settings.setFilter(LoaderFilter);
    QFileDialog dialog;
    settings.setUpDialog(dialog);
    dialog.setDirectory(dir.path());
    dialog.selectNameFilter(OpenFileDialog::nameFilters(settings.filterEntries())[entry]);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *model = dialog.findChild<QFileSystemModel *>(u"qt_filesystem_model"_s);
    QVERIFY(model);
    const QModelIndex parent = model->index(dir.path());
    QTRY_COMPARE(model->rowCount(parent), entry == 0 ? 1 : 3);
    // Every type and icon, as the list shows them once they are known.
    QSet<QString> types;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            types.clear();
            for (int row = 0; row < model->rowCount(parent); ++row) {
                model->index(row, 0, parent).data(Qt::DecorationRole);
                types.insert(model->index(row, 2, parent).data().toString());
            }
            return !types.contains(QString());
        }(),
        5000);
    QTest::qWait(200); // the icon thread's last answers

    QCOMPARE(pipeReaders.readers() + binReaders.readers(), 0);
    const QStringList names = opened.names();
    QVERIFY2(names.isEmpty(), qPrintable(names.join(u", "_s)));
#endif
}

QTEST_MAIN(tst_OpenFileDialog)
#include "tst_openfiledialog.moc"
