#include "LoggerFixture.h"
#include "WindowFixture.h"

#include "chart/DataChart.h"
#include "chart/OverviewStrip.h"
#include "chart/SpanText.h"
#include "ChartGestures.h"
#include "window/DesktopIdentity.h"
#include "window/DropHint.h"
#include "window/ErrorMessage.h"
#include "window/FileDrop.h"
#include "window/Form1.h"
#include "window/OpenFileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <filesystem>
#include <fstream>

using namespace Qt::Literals::StringLiterals;
using RowRange = DataChart::RowRange;

// Drops, keyboard and desktop ties of the window, and how a zoom lives
// through loads and toggles.
class tst_WindowIntegration : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropOfOneFileLoads();
    void dropTakenOnlyAsCopy_data();
    void dropTakenOnlyAsCopy();
    void dropRefusedSaysWhy_data();
    void dropRefusedSaysWhy();
    void hintGoesWhenTheDragLeaves();
    void dropOfNameNotUtf8_data();
    void dropOfNameNotUtf8();
    void lossyNameIsNotCalledMissing();
    void failedDropWarns();
    void ctrlOOpensTheLoadDialog();
    void tabOrder();
    void loadShowsWholeRecordingToggleKeepsZoom();
    void missingSamplesMarkTheirOwnSeries();
    void chartKeysWhereverTheFocusIs();
    void chartKeysRestWhileADialogIsOpen();
    void tooltips();
    void desktopIdentity();

private:
    QString recording(const QString &name, int records) const
    {
        return fixture(name, LoggerFixture::loggerBytes(records));
    }
    // The action the window answered a drag's enter and its drop with;
    // nullopt where it refused it.
    struct DropAnswer {
        std::optional<Qt::DropAction> enter;
        std::optional<Qt::DropAction> drop;
        friend bool operator==(const DropAnswer &, const DropAnswer &) = default;
        // For QCOMPARE's report.
        friend char *toString(const DropAnswer &answer)
        {
            const auto text = [](std::optional<Qt::DropAction> action) {
                return action ? QByteArray::number(*action) : QByteArray("refused");
            };
            return qstrdup("enter " + text(answer.enter) + ", drop " + text(answer.drop));
        }
    };
    static constexpr DropAnswer Copied{Qt::CopyAction, Qt::CopyAction};
    static constexpr DropAnswer Refused{std::nullopt, std::nullopt};

    // Sends enter and drop from a source that offers `offered` and proposes
    // a move where it may (as a file manager does with Shift held).
    DropAnswer drop(const QList<QUrl> &urls, const QString &text = {},
                    Qt::DropActions offered = AllActions);
    DropAnswer drop(QMimeData &data, Qt::DropActions offered = AllActions);
    void enterDrag(QMimeData &data, Qt::DropActions offered = AllActions);
    DropHint *hint() const { return control<DropHint>(u"dropHint"_s); }

    static constexpr Qt::DropActions AllActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
};

void tst_WindowIntegration::initTestCase()
{
    captureMessages();
}

void tst_WindowIntegration::init()
{
    QVERIFY(openWindow());
}

void tst_WindowIntegration::cleanup()
{
    QCOMPARE(closeWindow(), QStringList());
}

tst_WindowIntegration::DropAnswer
tst_WindowIntegration::drop(const QList<QUrl> &urls, const QString &text, Qt::DropActions offered)
{
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    return drop(data, offered);
}

namespace {
std::optional<Qt::DropAction> Answer(const QDropEvent &event)
{
    return event.isAccepted() ? std::optional(event.dropAction()) : std::nullopt;
}
} // namespace

tst_WindowIntegration::DropAnswer tst_WindowIntegration::drop(QMimeData &data,
                                                              Qt::DropActions offered)
{
    const QPoint position = form->rect().center();
    const Qt::KeyboardModifiers moveProposed =
        offered.testFlag(Qt::MoveAction) ? Qt::ShiftModifier : Qt::NoModifier;
    QDragEnterEvent enter(position, offered, &data, Qt::NoButton, moveProposed);
    QApplication::sendEvent(form.get(), &enter);
    QDragMoveEvent move(position, offered, &data, Qt::NoButton, moveProposed);
    QApplication::sendEvent(form.get(), &move);
    QDropEvent dropped(QPointF(position), offered, &data, Qt::NoButton, moveProposed);
    QApplication::sendEvent(form.get(), &dropped);
    // The move's answer stands for the enter's: the last the source heard
    // before the drop.
    return {Answer(move), Answer(dropped)};
}

void tst_WindowIntegration::enterDrag(QMimeData &data, Qt::DropActions offered)
{
    QDragEnterEvent enter(form->rect().center(), offered, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
}

// A source that offers copy, move and link and proposes a move hears "copied":
// a move would let it delete the user's recording.
void tst_WindowIntegration::dropOfOneFileLoads()
{
    const QString path = recording(u"ride [2].bin"_s, 700);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    enterDrag(data);
    QVERIFY(hint()->isVisible());
    QVERIFY(hint()->takesIt());
    QCOMPARE(hint()->text(), DropHint::takesText(u"ride [2].bin"_s));
    QCOMPARE(hint()->geometry(), chart()->geometry());

    QCOMPARE(drop(data), Copied);
    QVERIFY(!hint()->isVisible());
    QTRY_COMPARE(caption(), u" [%1]"_s.arg(path));
    QCOMPARE(loadedPathText(), path);
    const logger::EvaluationResult expected = LoggerFixture::evaluate(path);
    QCOMPARE(chart()->rowCount(), 700);
    const logger::TimeLabel &label = expected.rows[699].label;
    QCOMPARE(chart()->rowLabel(700), QString::fromUtf8(label.data(), label.size()));
    QCOMPARE(chart()->cellValue(700, 4), std::optional(expected.rows[699].cells[3]));
    // No dialog took part.
    QCOMPARE(OpenFileDialog::lastShownSettings(), std::nullopt);
}

void tst_WindowIntegration::dropTakenOnlyAsCopy_data()
{
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<bool>("taken");
    QTest::newRow("copy") << Qt::DropActions(Qt::CopyAction) << true;
    QTest::newRow("copy or link") << (Qt::CopyAction | Qt::LinkAction) << true;
    QTest::newRow("move only") << Qt::DropActions(Qt::MoveAction) << false;
    QTest::newRow("link only") << Qt::DropActions(Qt::LinkAction) << false;
    QTest::newRow("move or link") << (Qt::MoveAction | Qt::LinkAction) << false;
}

void tst_WindowIntegration::dropTakenOnlyAsCopy()
{
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, taken);
    const QString path = recording(u"copy.bin"_s, 600);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    enterDrag(data, offered);
    QVERIFY(hint()->isVisible());
    QCOMPARE(hint()->takesIt(), taken);
    if (!taken)
        QCOMPARE(hint()->text(), DropHint::refusesText(ErrorMessage::copyNotOfferedReason()));
    QCOMPARE(drop(data, offered), taken ? Copied : Refused);
    QCoreApplication::processEvents();
    QCOMPARE(loadedPathText(), taken ? path : QString());
    QCOMPARE(takeMessages(), QStringList());
}

void tst_WindowIntegration::dropRefusedSaysWhy_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<DropRefusal>>("refusal");
    const QString a = u"a.bin"_s;
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(a),
                                              QUrl::fromLocalFile(u"b.bin"_s)}
                               << QString() << std::optional(DropRefusal::SeveralFiles);
    QTest::newRow("remote address") << QList<QUrl>{QUrl(u"https://example.org/a.bin"_s)}
                                    << QString() << std::optional(DropRefusal::NotOnThisMachine);
    QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(u"."_s)} << QString()
                            << std::optional(DropRefusal::Folder);
    QTest::newRow("file of another machine")
        << QList<QUrl>{QUrl(u"file://elsewhere.example/tmp/a.bin"_s)} << QString()
        << std::optional(DropRefusal::NotOnThisMachine);
    QTest::newRow("zero byte in the name")
        << QList<QUrl>{QUrl::fromEncoded("file:///tmp/a.bin%00.txt")} << QString()
        << std::optional(DropRefusal::NoFileName);
    // Not meant as a file: no word.
    QTest::newRow("text only") << QList<QUrl>{} << u"a.bin"_s << std::optional<DropRefusal>();
}

void tst_WindowIntegration::dropRefusedSaysWhy()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(std::optional<DropRefusal>, refusal);
    // Relative names stand for files in the fixture folder.
    for (QUrl &url : urls) {
        if (url.isLocalFile() && QDir::isRelativePath(url.toLocalFile())) {
            const QString name = url.toLocalFile();
            url = QUrl::fromLocalFile(name == u"."_s ? dir->path() : recording(name, 600));
        }
    }
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    const std::optional<DroppedFile> examined = ExamineDrop(&data);
    QCOMPARE(examined ? examined->refusal : std::nullopt, refusal);
    enterDrag(data);
    QCOMPARE(hint()->isVisible(), refusal.has_value());
    // Taken while dragged, so that letting go can say why; refused then.
    const DropAnswer expected{refusal ? std::optional(Qt::CopyAction) : std::nullopt, std::nullopt};
    QCOMPARE(drop(data), expected);
    QVERIFY(!hint()->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(takeMessages(), refusal ? QStringList{ErrorMessage::dropRefusedText(
                                 ErrorMessage::dropRefusalReason(*examined))}
                                     : QStringList());
    if (refusal) {
        QCOMPARE(hint()->text(), DropHint::refusesText(ErrorMessage::dropRefusalReason(*examined)));
        QVERIFY(!hint()->takesIt());
    }
    QCOMPARE(caption(), u"Form1"_s);
    QCOMPARE(loadedPathText(), QString());
    QCOMPARE(chart()->rowCount(), 512);
}

void tst_WindowIntegration::hintGoesWhenTheDragLeaves()
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(recording(u"leave.bin"_s, 600))});
    enterDrag(data);
    QVERIFY(hint()->isVisible());
    QDragLeaveEvent leave;
    QApplication::sendEvent(form.get(), &leave);
    QVERIFY(!hint()->isVisible());
    QCOMPARE(loadedPathText(), QString());
}

void tst_WindowIntegration::dropOfNameNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("bytes FF FE") << QByteArray("bad\xFF\xFE.bin");
    QTest::newRow("Latin-1 umlaut") << QByteArray("latin1-\xE4.bin");
}

// Such names are common on old media; the dialog cannot list them, but a
// drop carries their bytes percent-encoded, and they are opened by them.
void tst_WindowIntegration::dropOfNameNotUtf8()
{
#ifdef Q_OS_WIN
    QSKIP("names on Windows are UTF-16 text, never bytes that are not UTF-8");
#endif
    QFETCH(QByteArray, name);
    const QByteArray path = QFile::encodeName(dir->path()) + '/' + name;
    const std::filesystem::path file(path.toStdString());
    {
        std::ofstream out(file, std::ios::binary);
        const QByteArray bytes = LoggerFixture::loggerBytes(300);
        QVERIFY(out.write(bytes.constData(), bytes.size()));
    }
    // As a file manager sends it.
    QMimeData data;
    data.setData(u"text/uri-list"_s, "file://" + path.toPercentEncoding("/") + "\r\n");
    QCOMPARE(drop(data), Copied);
    QTRY_COMPARE(chart()->rowCount(), 300);
    QCOMPARE(form->lastLoadedPath(), file);
    QCOMPARE(caption(), u" ["_s + QString::fromUtf8(path) + u']');
    QVERIFY(caption().contains(QChar::ReplacementCharacter));
    // A toggle reads the same bytes again.
    clickBox(u"chkh"_s);
    QCOMPARE(chart()->cellValue(300, 4), std::optional(0.0));
    QCOMPARE(takeMessages(), QStringList());
}

// Were the dialog to answer with such a name as text, its bytes would be
// lost; the message must say so rather than call the file missing.
void tst_WindowIntegration::lossyNameIsNotCalledMissing()
{
#ifdef Q_OS_WIN
    QSKIP("names on Windows are UTF-16 text, which the dialog's answer keeps whole");
#endif
    const QByteArray path = QFile::encodeName(dir->path()) + "/bad\xFF\xFE.bin";
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        QVERIFY(out.write("\0\12\0\0\2\0\2\0", 8));
    }
    const QString text = QString::fromUtf8(path);
    loadThroughDialog(text);
    QCOMPARE(takeMessages(),
             QStringList{ErrorMessage::text(text, ErrorMessage::lossyNameReason())});
    QCOMPARE(caption(), u"Form1"_s);
}

void tst_WindowIntegration::failedDropWarns()
{
    const QString good = recording(u"good.bin"_s, 600);
    loadThroughDialog(good);
    const QString path = scratchPath(u"short.bin"_s);
    QVERIFY(LoggerFixture::writeFile(path, QByteArray("\0\1", 2)));
    QCOMPARE(drop({QUrl::fromLocalFile(path)}), Copied);
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(
        messages.takeFirst(),
        ErrorMessage::text(path, ErrorMessage::reasonText(logger::LoggerErrorReason::TooShort)));
    QCOMPARE(caption(), u" [%1]"_s.arg(good));
    QCOMPARE(loadedPathText(), good);
}

void tst_WindowIntegration::ctrlOOpensTheLoadDialog()
{
    const QString path = recording(u"keys.bin"_s, 600);
    OpenFileDialog::setNextAnswer(path);
    // From the chart, which has the focus first.
    chart()->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(),
                    Qt::Key_O, Qt::ControlModifier);
    const std::optional<OpenFileDialog::Settings> shown = OpenFileDialog::lastShownSettings();
    QVERIFY(shown);
    QCOMPARE(shown->title, u"Öffnen"_s);
    QCOMPARE(caption(), u" [%1]"_s.arg(path));
}

void tst_WindowIntegration::tabOrder()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The chart has the focus from the start, so its keys work at once.
    const QList<QWidget *> expected{chart(), form->findChild<QWidget *>(u"Command1"_s),
                                    form->findChild<QWidget *>(u"chkh"_s),
                                    form->findChild<QWidget *>(u"chkg"_s), chart()};
    QList<QWidget *> order{QApplication::focusWidget()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget());
    }
    QCOMPARE(order, expected);
}

void tst_WindowIntegration::loadShowsWholeRecordingToggleKeepsZoom()
{
    const QString first = recording(u"first.bin"_s, 5000);
    loadThroughDialog(first);
    DataChartProbe::navigator(*chart()).setRows(100, 200);
    DataChartProbe::span(*chart()).markSpan(120, 180);

    clickBox(u"chkg"_s);
    QVERIFY(!box(u"chkg"_s)->isChecked());
    QCOMPARE(chart()->cellValue(150, 3), std::optional(0.0));
    QCOMPARE(chart()->visibleRows(), (RowRange{100, 200}));
    // The span stays too, its figures those of the new cells: V switched
    // off has no row of zeros but a note.
    QCOMPARE(DataChartProbe::span(*chart()).span(), std::optional(RowRange{120, 180}));
    const SpanTable table = DataChartProbe::span(*chart()).table();
    QCOMPARE(table.rows.size(), std::size_t{5});
    QCOMPARE(table.rows.back().value(0), u"h in m"_s);
    QCOMPARE(table.note, u"Ausgeschaltet: V"_s);

    // The same file again, by the button and by a drop, and then another one:
    // the whole recording, without a span.
    loadThroughDialog(first);
    QCOMPARE(chart()->visibleRows(), (RowRange{1, 5000}));
    QCOMPARE(DataChartProbe::span(*chart()).span(), std::optional<RowRange>());
    DataChartProbe::navigator(*chart()).setRows(100, 200);
    QCOMPARE(drop({QUrl::fromLocalFile(first)}), Copied);
    QTRY_COMPARE(chart()->visibleRows(), (RowRange{1, 5000}));
    DataChartProbe::navigator(*chart()).setRows(100, 200);
    loadThroughDialog(recording(u"second.bin"_s, 3000));
    QCOMPARE(chart()->visibleRows(), (RowRange{1, 3000}));

    // A failed load keeps the zoom and the span with the display.
    DataChartProbe::navigator(*chart()).setRows(100, 200);
    DataChartProbe::span(*chart()).markSpan(120, 180);
    loadThroughDialog(scratchPath(u"missing.bin"_s));
    QCOMPARE(messages.size(), 1);
    messages.clear();
    QCOMPARE(chart()->visibleRows(), (RowRange{100, 200}));
    QCOMPARE(DataChartProbe::span(*chart()).span(), std::optional(RowRange{120, 180}));
}

// The window hands each channel's missing rows to its own series: x missing
// at one row, Z at another, and each reads "fehlt" there only.
void tst_WindowIntegration::missingSamplesMarkTheirOwnSeries()
{
    constexpr int xGap = 100;
    constexpr int zGap = 300;
    std::vector<logger::test::RawRecord> raw(600, {600, 530});
    raw[xGap - 1].x = 0xFFFF;
    raw[zGap - 1].z = 0x0400;
    const std::vector<std::uint8_t> bytes = logger::test::LoggerBytes(10, raw);
    loadThroughDialog(
        fixture(u"gaps.bin"_s, QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))));
    QCOMPARE(chart()->rowCount(), 600);

    DataChart &shown = *chart();
    const auto readoutAt = [&shown](int row) {
        DataChartProbe::navigator(shown).setRows(row - 5, row + 5);
        const QPointF at(DataChartProbe::map(shown).x(row),
                         DataChartProbe::plotArea(shown).center().y());
        ChartGestures::mouse(shown, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        return DataChartProbe::readout(shown).text().split(u'\n');
    };
    const QStringList atXGap = readoutAt(xGap);
    QVERIFY2(atXGap.contains(u"x: fehlt"_s), qPrintable(atXGap.join(u" | "_s)));
    QVERIFY(!atXGap.contains(u"Z: fehlt"_s));
    const QStringList atZGap = readoutAt(zGap);
    QVERIFY2(atZGap.contains(u"Z: fehlt"_s), qPrintable(atZGap.join(u" | "_s)));
    QVERIFY(!atZGap.contains(u"x: fehlt"_s));
    for (const int row : {xGap, zGap}) {
        QCOMPARE(shown.grid().isMissing(row, 1), row == zGap);
        QCOMPARE(shown.grid().isMissing(row, 2), row == xGap);
    }

    // A span over the x gap alone leaves out one x and no Z.
    DataChartProbe::navigator(shown).setRows(1, 600);
    DataChartProbe::span(shown).markSpan(50, 150);
    const SpanTable &table = DataChartProbe::span(shown).table();
    QCOMPARE(table.note, u"Nicht mitgerechnet: 1 fehlender Wert von x"_s);
}

// The chart's keys reach it from every control of the window, while the
// controls keep their own: Space checks a box, Tab moves on.
void tst_WindowIntegration::chartKeysWhereverTheFocusIs()
{
    loadThroughDialog(recording(u"keys.bin"_s, 1001));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCheckBox *height = box(u"chkh"_s);
    height->setFocus();
    QCOMPARE(QApplication::focusWidget(), height);
    QTest::keyClick(height, Qt::Key_Plus);
    QCOMPARE(chart()->visibleRows(), (RowRange{251, 751}));
    QTest::keyClick(height, Qt::Key_Right);
    QCOMPARE(chart()->visibleRows(), (RowRange{301, 801}));
    QTest::keyClick(height, Qt::Key_M);
    QVERIFY(DataChartProbe::span(*chart()).span());
    QTest::keyClick(height, Qt::Key_4);
    QVERIFY(!chart()->isColumnShown(4));
    QVERIFY(height->isChecked()); // hiding is not the box's clearing

    QTest::keyClick(height, Qt::Key_Space);
    QVERIFY(!height->isChecked());
    QCOMPARE(chart()->cellValue(900, 4), std::optional(0.0)); // read again
    QCOMPARE(chart()->visibleRows(), (RowRange{301, 801}));
    QVERIFY(DataChartProbe::span(*chart()).span());
    QTest::keyClick(height, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box(u"chkg"_s));

    QPushButton *load = control<QPushButton>(u"Command1"_s);
    load->setFocus();
    QTest::keyClick(load, Qt::Key_Escape);
    QCOMPARE(chart()->visibleRows(), (RowRange{1, 1001}));
}

void tst_WindowIntegration::chartKeysRestWhileADialogIsOpen()
{
    loadThroughDialog(recording(u"modal.bin"_s, 1001));
    QDialog dialog(form.get());
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(QApplication::activeModalWidget(), &dialog);
    for (QWidget *target : std::initializer_list<QWidget *>{&dialog, chart()}) {
        QTest::keyClick(target, Qt::Key_Plus);
        QTest::keyClick(target, Qt::Key_M);
        QTest::keyClick(target, Qt::Key_F1);
    }
    QCOMPARE(chart()->visibleRows(), (RowRange{1, 1001}));
    QVERIFY(!DataChartProbe::span(*chart()).span());
    QVERIFY(!DataChartProbe::help(*chart()).isShown());
    dialog.close();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(chart(), Qt::Key_Plus);
    QCOMPARE(chart()->visibleRows(), (RowRange{251, 751}));
}

// Every control says what it does; the chart says it where the pointer is.
void tst_WindowIntegration::tooltips()
{
    QVERIFY(control<QPushButton>(u"Command1"_s)->toolTip().contains(u"Strg+O"_s));
    QVERIFY(box(u"chkh"_s)->toolTip().contains(u"Taste 4"_s));
    QVERIFY(box(u"chkg"_s)->toolTip().contains(u"Taste 3"_s));
    loadThroughDialog(recording(u"tips.bin"_s, 1001));
    QCoreApplication::processEvents();
    const QRectF plot = DataChartProbe::plotArea(*chart());
    const auto tipAt = [&](QPointF chartPoint) {
        const QPoint at = chartPoint.toPoint();
        QHelpEvent event(QEvent::ToolTip, at, chart()->mapToGlobal(at));
        QApplication::sendEvent(chart(), &event);
        return QToolTip::text();
    };
    QVERIFY(tipAt(plot.center()).isEmpty()); // the readout speaks there
    QVERIFY(tipAt(QPointF(plot.left() - 8, plot.center().y())).contains(u"Achse"_s));
    QVERIFY(tipAt(DataChartProbe::legendEntryRect(*chart(), 2).center()).contains(u"einblenden"_s));
    QVERIFY(tipAt(DataChartProbe::overview(*chart()).area().center()).contains(u"Übersicht"_s));
    QVERIFY(tipAt(QPointF(plot.center().x(), plot.top() - 8)).contains(u"F1"_s));
}

void tst_WindowIntegration::desktopIdentity()
{
    SetUpDesktopIdentity();
    SetUpApplicationIcon();
    QCOMPARE(QGuiApplication::desktopFileName(), u"loggerview"_s);
    const QIcon icon = form->windowIcon();
    for (const int size : {16, 32, 48, 64}) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        QCOMPARE(pixmap.size(), QSize(size, size));
        // Built in, not an empty stand-in: the corner is clear, the middle is not.
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
    }
}

QTEST_MAIN(tst_WindowIntegration)
#include "tst_windowintegration.moc"
