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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <functional>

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

QTEST_MAIN(tst_OpenFileDialog)
#include "tst_openfiledialog.moc"
