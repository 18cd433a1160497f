#include "LoggerFixture.h"
#include "WindowFixture.h"

#include "chart/DataChart.h"
#include "window/ErrorMessage.h"
#include "window/Form1.h"
#include "window/OpenFileDialog.h"
#include "window/StatusPanelBar.h"
#include "window/Twips.h"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <logger/LoggerFile.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QRect twipsRect(const QWidget &device, int left, int top, int width, int height)
{
    return {Twips::toPixelsX(left, device), Twips::toPixelsY(top, device),
            Twips::toPixelsX(width, device), Twips::toPixelsY(height, device)};
}

QSize twipsSize(const QWidget &device, QSize twips)
{
    return {Twips::toPixelsX(twips.width(), device), Twips::toPixelsY(twips.height(), device)};
}

// Everything a load or toggle may change, to compare before and after.
struct WindowState {
    QString caption;
    QString loadedPath;
    QStringList rowLabels;
    QList<std::optional<double>> cells;
    QStringList panels;
    friend bool operator==(const WindowState &, const WindowState &) = default;
};

} // namespace

class tst_Form1 : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void designState();
    void controlGeometry_data();
    void controlGeometry();
    void tabOrder();
    void accessibleTexts();
    void resizeRule_data();
    void resizeRule();
    void statusTextsFitAtDesignSize();
    void statusTextsReadableAtAnyWidth_data();
    void statusTextsReadableAtAnyWidth();

    void load();
    void dialogEndsWithoutFile_data();
    void dialogEndsWithoutFile();
    void secondFileReplacesFirst_data();
    void secondFileReplacesFirst();
    void toggleBeforeLoadChangesOnlyTheBox();
    void toggleAfterLoad_data();
    void toggleAfterLoad();
    void toggleReadsFileAgain();
    void toggleAfterFileRemoved_data();
    void toggleAfterFileRemoved();
    void failedLoadKeepsWindow_data();
    void failedLoadKeepsWindow();
    void pathShownUnchanged_data();
    void pathShownUnchanged();

private:
    void setOuterSize(QSize twips);
    WindowState state() const;
    void verifyShows(const logger::EvaluationResult &expected) const;
};

void tst_Form1::initTestCase()
{
    captureMessages();
}

void tst_Form1::init()
{
    QVERIFY(openWindow());
}

void tst_Form1::cleanup()
{
    // The wait cursor of a load ends with it, also after a failure.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // A message no test asked for is a fault of the test's subject.
    QCOMPARE(closeWindow(), QStringList());
}

// Sets the window's outer size, frame included.
void tst_Form1::setOuterSize(QSize twips)
{
    const QSize frame = form->frameGeometry().size() - form->size();
    form->resize(twipsSize(*form, twips) - frame);
    QTRY_COMPARE(form->frameGeometry().size(), twipsSize(*form, twips));
}

WindowState tst_Form1::state() const
{
    WindowState s{caption(), loadedPathText(), {}, {}, {}};
    for (int r = 1; r <= chart()->rowCount(); ++r) {
        s.rowLabels.append(chart()->rowLabel(r));
        for (int c = 1; c <= DataChart::ColumnCount; ++c)
            s.cells.append(chart()->cellValue(r, c));
    }
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n)
        s.panels.append(bar()->panelText(n));
    return s;
}

void tst_Form1::verifyShows(const logger::EvaluationResult &expected) const
{
    QCOMPARE(chart()->rowCount(), static_cast<int>(expected.rowCount));
    for (int r = 1; r <= chart()->rowCount(); ++r) {
        const logger::ChartRow &row = expected.rows[static_cast<std::size_t>(r - 1)];
        QCOMPARE(chart()->rowLabel(r), QString::fromUtf8(row.label.data(), row.label.size()));
        for (int c = 1; c <= DataChart::ColumnCount; ++c)
            QCOMPARE(chart()->cellValue(r, c),
                     std::optional(row.cells[static_cast<std::size_t>(c - 1)]));
    }
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n)
        QCOMPARE(bar()->panelText(n),
                 QString::fromStdString(expected.statusTexts[static_cast<std::size_t>(n - 1)]));
    for (int c = 1; c <= DataChart::ColumnCount; ++c)
        QCOMPARE(chart()->columnLabel(c), QStringList({u"Z"_s, u"x"_s, u"V"_s, u"h"_s})[c - 1]);
}

void tst_Form1::designState()
{
    QCOMPARE(caption(), u"Form1"_s);
    QCOMPARE(loadedPathText(), QString());
    QVERIFY(box(u"chkg"_s)->isChecked());
    QVERIFY(box(u"chkh"_s)->isChecked());
    QCOMPARE(control<QPushButton>(u"Command1"_s)->text(), u"Datei Laden"_s);
    QCOMPARE(box(u"chkg"_s)->text(), u"Geschwindigkeit"_s);
    QCOMPARE(box(u"chkh"_s)->text(), u"Höhe"_s);
    QCOMPARE(form->size(), twipsSize(*form, {Form1::DesignWidthTwips, Form1::DesignHeightTwips}));

    QCOMPARE(chart()->rowCount(), 512);
    for (int r = 1; r <= 512; ++r) {
        QCOMPARE(chart()->rowLabel(r), u"Z%1"_s.arg(r));
        const std::optional<double> placeholder = chart()->cellValue(r, 1);
        QVERIFY(placeholder && *placeholder >= 0 && *placeholder <= 99);
        for (int c = 2; c <= DataChart::ColumnCount; ++c)
            QCOMPARE(chart()->cellValue(r, c), std::nullopt);
    }
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n)
        QCOMPARE(bar()->panelText(n), QString());
}

void tst_Form1::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("Command1") << u"Command1"_s << QRect(120, 240, 4815, 615);
    QTest::newRow("chkh") << u"chkh"_s << QRect(5280, 240, 1695, 255);
    QTest::newRow("chkg") << u"chkg"_s << QRect(5280, 600, 1815, 255);
}

// The button and boxes stand where designed and never move, whatever the size.
void tst_Form1::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    const QRect expected = twipsRect(*form, twips.x(), twips.y(), twips.width(), twips.height());
    QWidget *widget = control<QWidget>(name);
    QCOMPARE(widget->geometry(), expected);
    const int barHeight = Twips::toPixelsY(375, *form);
    QCOMPARE(bar()->geometry(), QRect(0, form->height() - barHeight, form->width(), barHeight));

    // 7500 x 1500 twips: about the least size the window takes.
    for (const QSize outer : {QSize(30000, 20000), QSize(7500, 1500), QSize(17415, 10695)}) {
        setOuterSize(outer);
        QCOMPARE(widget->geometry(), expected);
        QCOMPARE(bar()->geometry(), QRect(0, form->height() - barHeight, form->width(), barHeight));
        QCOMPARE(chart()->pos(), twipsRect(*form, 0, 960, 0, 0).topLeft());
    }
}

void tst_Form1::tabOrder()
{
    const QList<QWidget *> controls{chart(), control<QWidget>(u"Command1"_s), bar(), box(u"chkh"_s),
                                    box(u"chkg"_s)};
    QList<QWidget *> order;
    QWidget *widget = chart();
    do {
        if (controls.contains(widget))
            order.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget != chart());
    QCOMPARE(order, controls);
}

void tst_Form1::accessibleTexts()
{
    const auto nameOf = [](QObject *object) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? accessible->text(QAccessible::Name) : u"(none)"_s;
    };
    QCOMPARE(nameOf(control<QObject>(u"Command1"_s)), u"Datei Laden"_s);
    QCOMPARE(nameOf(box(u"chkg"_s)), u"Geschwindigkeit"_s);
    QCOMPARE(nameOf(box(u"chkh"_s)), u"Höhe"_s);
    QVERIFY(!nameOf(chart()).isEmpty());
    QCOMPARE(nameOf(bar()), u"Statusleiste"_s);
    QCOMPARE(nameOf(form.get()), u"Form1"_s);
    const auto roleOf = [](QObject *object) {
        return QAccessible::queryAccessibleInterface(object)->role();
    };
    // Read as a frame and a status bar, not as plain "filler".
    QCOMPARE(roleOf(form.get()), QAccessible::Window);
    QCOMPARE(roleOf(bar()), QAccessible::StatusBar);
    QCOMPARE(roleOf(bar()->panel(1)), QAccessible::StaticText);

    loadThroughDialog(fixture(u"a.bin"_s, LoggerFixture::loggerBytes(512)));
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(bar()->panel(n));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), bar()->panelText(n));
        QCOMPARE(accessible->text(QAccessible::Description), u"Statusfeld %1"_s.arg(n));
    }
    QVERIFY(!bar()->panelText(5).isEmpty());
}

void tst_Form1::resizeRule_data()
{
    // Outer sizes set one after the other, and the chart size that results.
    QTest::addColumn<QList<QSize>>("outerSizes");
    QTest::addColumn<QSize>("chartTwips");
    const QSize large(18000, 12000);
    QTest::newRow("outer 18000x12000") << QList{large} << QSize(18000, 9915);
    QTest::newRow("outer height 2085 gives height 0")
        << QList{large, QSize(15000, 2085)} << QSize(15000, 0);
    QTest::newRow("below 2085 the height stays, the width follows")
        << QList{large, QSize(9000, 1995)} << QSize(9000, 9915);
    QTest::newRow("enlarging again restores the rule")
        << QList{large, QSize(9000, 1995), QSize(20010, 13500)} << QSize(20010, 11415);
}

void tst_Form1::resizeRule()
{
    QFETCH(QList<QSize>, outerSizes);
    QFETCH(QSize, chartTwips);
    // Already at the first show the chart follows the outer size.
    const QSize outer = form->frameGeometry().size();
    QCOMPARE(chart()->size(), QSize(outer.width(), outer.height() - Twips::toPixelsY(2085, *form)));

    for (const QSize size : outerSizes)
        setOuterSize(size);
    QCOMPARE(chart()->geometry(),
             twipsRect(*form, 0, 960, chartTwips.width(), chartTwips.height()));
}

// With long, realistic values no panel cuts its text at the design size.
void tst_Form1::statusTextsFitAtDesignSize()
{
    const QStringList texts{u"Interval=261.12ms "_s, u"Messzeit=133.69s "_s, u"Höhe=-123.45m "_s,
                            u"Geschwindigkeit=-12.34m/s "_s,
                            u"max_zg=-66.56g max_vz=-12.34m/s max_h=-123.45m "_s};
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n)
        bar()->setPanelText(n, texts[n - 1]);
    QTRY_VERIFY(bar()->panel(5)->width() > Twips::toPixelsX(1440, *form));
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n) {
        QLabel *panel = bar()->panel(n);
        const int textWidth = panel->fontMetrics().horizontalAdvance(texts[n - 1]);
        QVERIFY2(panel->contentsRect().width() >= textWidth, qPrintable(texts[n - 1]));
        QVERIFY(panel->width() >= Twips::toPixelsX(1440, *form));
        QVERIFY(panel->geometry().right() < bar()->width());
    }
    QCOMPARE(bar()->panel(1)->font().pointSize(), 12);
    QCOMPARE(bar()->panel(1)->font().weight(), QFont::Normal);
}

void tst_Form1::statusTextsReadableAtAnyWidth_data()
{
    QTest::addColumn<int>("windowWidth"); // pixels at 96 dpi
    QTest::newRow("room for every text") << 2000;
    QTest::newRow("design width") << 1161;
    QTest::newRow("800 pixels") << 800;
    QTest::newRow("600 pixels") << 600;
    QTest::newRow("narrower than five panels") << 400;
}

// A text that does not fit is drawn elided, as a label holding the elided
// text would draw it, and its tooltip and accessible name give it whole.
void tst_Form1::statusTextsReadableAtAnyWidth()
{
    QFETCH(int, windowWidth);
    // The longest texts a recording gives: a million records of noise.
    const QStringList texts{u"Interval=261.12ms "_s, u"Messzeit=133.69s "_s, u"Höhe=-16740.12m "_s,
                            u"Geschwindigkeit=-1234.56m/s "_s,
                            u"max_zg=-66.56g max_vz=-1234.56m/s max_h=-16740.12m "_s};
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n)
        bar()->setPanelText(n, texts[n - 1]);
    // Narrower than the window's least width, as a window manager that
    // ignores it may make it.
    form->setMinimumWidth(std::min(form->minimumWidth(), windowWidth));
    form->resize(windowWidth, form->height());
    QTRY_COMPARE(bar()->width(), windowWidth);
    QCOMPARE(bar()->height(), Twips::toPixelsY(375, *form));

    const int minimum = Twips::toPixelsX(1440, *form);
    const bool roomForAll = windowWidth >= 5 * minimum + 4 * 2;
    int wholeTexts = 0;
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n) {
        QLabel *panel = bar()->panel(n);
        const QString text = texts[n - 1];
        QCOMPARE(bar()->panelText(n), text);
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), text);
        if (panel->x() >= bar()->width()) {
            QVERIFY2(!roomForAll, "a panel past the edge of a bar wide enough for all");
            continue;
        }
        QVERIFY(panel->geometry().right() < bar()->width());
        QVERIFY(panel->width() >= minimum || panel->geometry().right() == bar()->width() - 1);

        // The reference: a label of the same kind and size holding the text
        // as it can be shown.
        QLabel reference(text, bar());
        reference.setFrameStyle(panel->frameStyle());
        reference.setTextFormat(Qt::PlainText);
        reference.setIndent(panel->indent());
        reference.setGeometry(panel->geometry());
        const int room = reference.contentsRect().width() - reference.indent();
        const QString shown = panel->fontMetrics().elidedText(text, Qt::ElideRight, room);
        reference.setText(shown);
        QCOMPARE(panel->grab().toImage(), reference.grab().toImage());
        if (shown == text) {
            ++wholeTexts;
            QCOMPARE(panel->toolTip(), QString());
        } else {
            QVERIFY(shown.endsWith(u'…') || shown.isEmpty()); // empty: not even "…" fits
            QCOMPARE(panel->toolTip(), text);
        }
    }
    // Where the window has room, the panels grow so that every text is whole.
    if (windowWidth >= 2000)
        QCOMPARE(wholeTexts, StatusPanelBar::PanelCount);
}

void tst_Form1::load()
{
    const QString path = fixture(u"flight.bin"_s, LoggerFixture::loggerBytes(512));
    loadThroughDialog(path);

    QCOMPARE(OpenFileDialog::lastShownSettings(),
             std::optional(OpenFileDialog::Settings{
                 u"Öffnen"_s,
                 true,
                 {{u"logger files (.bin)"_s, u"*.bin"_s}, {u"All Files (*.*)"_s, u"*.*"_s}}}));
    verifyShows(LoggerFixture::evaluate(path));
    QCOMPARE(caption(), u" ["_s + path + u']');
    QCOMPARE(loadedPathText(), path);

    // A file without records empties the chart and still fills every panel.
    const QString empty = fixture(u"empty.bin"_s, QByteArray(7, '\0'));
    loadThroughDialog(empty);
    verifyShows(LoggerFixture::evaluate(empty));
    QCOMPARE(chart()->rowCount(), 0);
    QCOMPARE(caption(), u" ["_s + empty + u']');
}

void tst_Form1::dialogEndsWithoutFile_data()
{
    QTest::addColumn<bool>("loadFirst");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("cancel before a load") << false << std::optional<QString>();
    QTest::newRow("empty name before a load") << false << std::optional(QString());
    QTest::newRow("cancel after a load") << true << std::optional<QString>();
    QTest::newRow("empty name after a load") << true << std::optional(QString());
}

void tst_Form1::dialogEndsWithoutFile()
{
    QFETCH(bool, loadFirst);
    QFETCH(std::optional<QString>, answer);
    const QString path = fixture(u"a.bin"_s, LoggerFixture::loggerBytes(300));
    if (loadFirst)
        loadThroughDialog(path);
    const WindowState before = state();

    loadThroughDialog(answer);
    QCOMPARE(state(), before);

    // The toggles still work on what was loaded before, or do nothing.
    clickBox(u"chkg"_s);
    if (loadFirst)
        verifyShows(LoggerFixture::evaluate(path, false, true));
    else
        QCOMPARE(state(), before);
}

void tst_Form1::secondFileReplacesFirst_data()
{
    QTest::addColumn<int>("firstRecords");
    QTest::addColumn<int>("secondRecords");
    QTest::newRow("fewer rows shrink the chart") << 512 << 30;
    QTest::newRow("more rows grow the chart") << 25 << 700;
}

void tst_Form1::secondFileReplacesFirst()
{
    QFETCH(int, firstRecords);
    QFETCH(int, secondRecords);
    const QString a = fixture(u"a.bin"_s, LoggerFixture::loggerBytes(firstRecords, 600));
    const QString b = fixture(u"b.bin"_s, LoggerFixture::loggerBytes(secondRecords, 450, 20));
    loadThroughDialog(a);
    loadThroughDialog(b);
    verifyShows(LoggerFixture::evaluate(b));
    QCOMPARE(caption(), u" ["_s + b + u']');
    QCOMPARE(loadedPathText(), b);

    clickBox(u"chkh"_s);
    verifyShows(LoggerFixture::evaluate(b, true, false));
    QCOMPARE(caption(), u" ["_s + b + u']');
}

void tst_Form1::toggleBeforeLoadChangesOnlyTheBox()
{
    const WindowState before = state();
    clickBox(u"chkg"_s);
    QVERIFY(!box(u"chkg"_s)->isChecked());
    QCOMPARE(state(), before);

    // The next load evaluates with the box as it is now.
    const QString path = fixture(u"a.bin"_s, LoggerFixture::loggerBytes(100));
    loadThroughDialog(path);
    verifyShows(LoggerFixture::evaluate(path, false, true));
}

void tst_Form1::toggleAfterLoad_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("showSpeed");
    QTest::addColumn<bool>("showHeight");
    QTest::newRow("clear chkg") << QStringList{u"chkg"_s} << false << true;
    QTest::newRow("clear chkh") << QStringList{u"chkh"_s} << true << false;
    QTest::newRow("clear both") << QStringList{u"chkg"_s, u"chkh"_s} << false << false;
    QTest::newRow("clear and set chkg") << QStringList{u"chkg"_s, u"chkg"_s} << true << true;
}

void tst_Form1::toggleAfterLoad()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, showSpeed);
    QFETCH(bool, showHeight);
    const QString path = fixture(u"a.bin"_s, LoggerFixture::loggerBytes(200));
    loadThroughDialog(path);
    const WindowState loaded = state();
    for (const QString &name : clicks)
        clickBox(name);

    const logger::EvaluationResult expected = LoggerFixture::evaluate(path, showSpeed, showHeight);
    verifyShows(expected);
    for (int r = 1; r <= chart()->rowCount(); ++r) {
        if (!showSpeed)
            QCOMPARE(chart()->cellValue(r, 3), std::optional(0.0));
        if (!showHeight)
            QCOMPARE(chart()->cellValue(r, 4), std::optional(0.0));
    }
    // Only columns 3 and 4 may change; the texts and caption stay.
    const WindowState toggled = state();
    QCOMPARE(toggled.panels, loaded.panels);
    QCOMPARE(toggled.rowLabels, loaded.rowLabels);
    QCOMPARE(toggled.caption, loaded.caption);
    QCOMPARE(toggled.loadedPath, loaded.loadedPath);
    QVERIFY((toggled.cells == loaded.cells) == (showSpeed && showHeight));
}

void tst_Form1::toggleReadsFileAgain()
{
    const QString path = fixture(u"a.bin"_s, LoggerFixture::loggerBytes(100, 600));
    loadThroughDialog(path);
    fixture(u"a.bin"_s, LoggerFixture::loggerBytes(40, 700, 30));
    clickBox(u"chkg"_s);
    verifyShows(LoggerFixture::evaluate(path, false, true));
    QCOMPARE(chart()->rowCount(), 40);
    QCOMPARE(caption(), u" ["_s + path + u']');
}

void tst_Form1::toggleAfterFileRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("chkg") << u"chkg"_s;
    QTest::newRow("chkh") << u"chkh"_s;
}

// The chart keeps the last result, and the box goes back to the state that
// result was made with; caption and path stay, so the next click tries the
// same file again.
void tst_Form1::toggleAfterFileRemoved()
{
    QFETCH(QString, name);
    const QString path = fixture(u"a.bin"_s, LoggerFixture::loggerBytes(100));
    loadThroughDialog(path);
    const WindowState loaded = state();
    QVERIFY(QFile::remove(path));

    clickBox(name);
    const QString reason = ErrorMessage::reasonText(logger::LoggerErrorReason::Missing);
    const QString note = ErrorMessage::displayKeptNote(box(name)->text(), true);
    QCOMPARE(takeMessages(), QStringList{ErrorMessage::text(path, reason + u"\n\n"_s + note)});
    QVERIFY(note.contains(box(name)->text()));
    QVERIFY(box(name)->isChecked());
    QCOMPARE(state(), loaded);

    fixture(u"a.bin"_s, LoggerFixture::loggerBytes(50));
    clickBox(name);
    QVERIFY(!box(name)->isChecked());
    verifyShows(LoggerFixture::evaluate(path, name != u"chkg"_s, name != u"chkh"_s));
    QCOMPARE(caption(), loaded.caption);
}

void tst_Form1::failedLoadKeepsWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no such file
    QTest::addColumn<bool>("makeDirectory");
    QTest::addColumn<QString>("reason");
    using logger::LoggerErrorReason;
    QTest::newRow("missing") << u"gone.bin"_s << QByteArray() << false
                             << ErrorMessage::reasonText(LoggerErrorReason::Missing);
    QTest::newRow("directory") << u"folder.bin"_s << QByteArray() << true
                               << ErrorMessage::reasonText(LoggerErrorReason::Directory);
    QTest::newRow("3 bytes") << u"short.bin"_s << QByteArray(3, '\0') << false
                             << ErrorMessage::reasonText(LoggerErrorReason::TooShort);
    QTest::newRow("over the size limit")
        << u"large.bin"_s << QByteArray(static_cast<qsizetype>(logger::MaxFileSize) + 1, '\0')
        << false << ErrorMessage::reasonText(LoggerErrorReason::TooLarge);
}

void tst_Form1::failedLoadKeepsWindow()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, makeDirectory);
    QFETCH(QString, reason);
    const QString good = fixture(u"good.bin"_s, LoggerFixture::loggerBytes(100));
    loadThroughDialog(good);
    const WindowState loaded = state();

    const QString bad = scratchPath(name);
    if (makeDirectory)
        QVERIFY(QDir(dir->path()).mkdir(name));
    else if (!bytes.isEmpty())
        fixture(name, bytes);
    loadThroughDialog(bad);

    QCOMPARE(takeMessages(), QStringList{ErrorMessage::text(bad, reason)});
    QVERIFY(ErrorMessage::text(bad, reason).contains(bad));
    QCOMPARE(state(), loaded);
    // The earlier file stays the one the toggles evaluate.
    clickBox(u"chkg"_s);
    verifyShows(LoggerFixture::evaluate(good, false, true));
}

void tst_Form1::pathShownUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("umlauts and blank") << u"Höhenflug über Kürten ß.bin"_s;
    QTest::newRow("square brackets") << u"[Flug 1] a]b[.bin"_s;
    QTest::newRow("modified placeholder") << u"a[*]b.bin"_s;
    QTest::newRow("two placeholders") << u"[*][*]x[*.bin"_s;
}

void tst_Form1::pathShownUnchanged()
{
    QFETCH(QString, name);
#ifdef Q_OS_WIN
    if (name.contains(u'*'))
        QSKIP("Windows allows no * in a file name");
#endif
    const QString path = fixture(name, LoggerFixture::loggerBytes(64));
    QVERIFY(QFile::exists(path));
    loadThroughDialog(path);
    verifyShows(LoggerFixture::evaluate(path));
    QCOMPARE(caption(), u" ["_s + path + u']');
    QCOMPARE(loadedPathText(), path);
}

QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
