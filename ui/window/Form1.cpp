#include "Form1.h"

#include "AccessibleRoles.h"
#include "chart/DataChart.h"
#include "DropHint.h"
#include "ErrorMessage.h"
#include "FileDrop.h"
#include "LocalPath.h"
#include "StatusPanelBar.h"
#include "Twips.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <logger/EvaluationResult.h>
#include <logger/LoggerError.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// QWidget::setWindowTitle takes "[*]" as the place of the modified mark; a
// doubled "[*][*]" shows as "[*]", so every literal one is doubled.
QString literalWindowTitle(QString title)
{
    return title.replace(u"[*]"_s, u"[*][*]"_s);
}

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QRect twipsRect(const QWidget &device, int left, int top, int width, int height)
{
    return {Twips::toPixelsX(left, device), Twips::toPixelsY(top, device),
            Twips::toPixelsX(width, device), Twips::toPixelsY(height, device)};
}

} // namespace

template <class Handler>
void Form1::Guarded(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const std::bad_alloc &) {
        ErrorMessage::showOutOfMemory(this);
    }
}

Form1::Form1(QWidget *parent, logger::Parallelism parallelism)
    : QWidget(parent), m_parallelism(parallelism)
{
    InstallAccessibleRoles();
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Form1"_s);
    resize(Twips::toPixelsX(DesignWidthTwips, *this), Twips::toPixelsY(DesignHeightTwips, *this));

    chart = new DataChart(this, parallelism);
    chart->setObjectName(u"chart"_s);
    chart->setGeometry(twipsRect(*this, 0, 960, 12975, 9015));

    Command1 = new QPushButton(u"Datei Laden"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setGeometry(twipsRect(*this, 120, 240, 4815, 615));

    bar = new StatusPanelBar(this);
    bar->setObjectName(u"bar"_s);
    bar->setGeometry(twipsRect(*this, 0, 10320, 17415, StatusPanelBar::DesignHeightTwips));

    chkh = new QCheckBox(u"Höhe"_s, this);
    chkh->setObjectName(u"chkh"_s);
    chkh->setGeometry(twipsRect(*this, 5280, 240, 1695, 255));
    chkh->setChecked(true);

    chkg = new QCheckBox(u"Geschwindigkeit"_s, this);
    chkg->setObjectName(u"chkg"_s);
    chkg->setGeometry(twipsRect(*this, 5280, 600, 1815, 255));
    chkg->setChecked(true);

    // No smaller than every control whole: the boxes, the five panels at
    // their least width, the boxes above the status bar. The chart may go:
    // below 2085 twips of outer height the resize rule keeps its height.
    setMinimumSize(std::max(chkg->geometry().right() + 1, bar->leastWidth()),
                   chkg->geometry().bottom() + 1 + bar->height());

    setTabOrder(chart, Command1);
    setTabOrder(Command1, bar);
    setTabOrder(bar, chkh);
    setTabOrder(chkh, chkg);

    // clicked: user clicks only, not state changes made by code.
    connect(Command1, &QPushButton::clicked, this,
            [this] { Guarded([this] { Command1_Click(); }); });
    connect(chkg, &QCheckBox::clicked, this, [this] { Guarded([this] { chkg_Click(); }); });
    connect(chkh, &QCheckBox::clicked, this, [this] { Guarded([this] { chkh_Click(); }); });

    // Ctrl+O: the load command, as a click on the button.
    auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, Command1, &QPushButton::click);
    Command1->setAccessibleDescription(
        u"Öffnet eine Logger-Datei (Strg+O); eine Datei lässt sich auch auf das Fenster ziehen"_s);
    Command1->setToolTip(u"Eine Logger-Datei (*.bin) öffnen und auswerten (Strg+O). Eine Datei "
                         u"lässt sich auch auf das Fenster ziehen."_s);
    chkh->setToolTip(u"Ausgeschaltet wird die Datei neu gelesen und die Höhe h auf null gesetzt. "
                     u"Nur ausblenden: Klick auf „h“ in der Legende oder Taste 4."_s);
    chkg->setToolTip(u"Ausgeschaltet wird die Datei neu gelesen und die Geschwindigkeit V auf "
                     u"null gesetzt. Nur ausblenden: Klick auf „V“ in der Legende oder Taste 3."_s);
    setAcceptDrops(true);
    dropHint = new DropHint(this);
}

bool Form1::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The window manager may add its frame after the first resize, which
    // changes the outer size without a resize of the client area.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::WindowStateChange:
        if (isWindow() && frameGeometry().size() != m_lastOuterSize) {
            Guarded([this] {
                // A window fitted to its screen with the stand-in frame is
                // fitted again with the real one, should that be larger.
                const QMargins frame = frameOrStandIn();
                if (frame != standInFrame() && size() == fittedClientSize(standInFrame()))
                    FitToScreen(frame);
                Form_Resize();
            });
        }
        break;
    default:
        break;
    }
    return handled;
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Guarded([this] { FitToScreen(frameOrStandIn()); });
}

void Form1::FitToScreen(QMargins frame)
{
    resize(size().boundedTo(fittedClientSize(frame)));
}

QSize Form1::fittedClientSize(QMargins frame) const
{
    const QSize design(Twips::toPixelsX(DesignWidthTwips, *this),
                       Twips::toPixelsY(DesignHeightTwips, *this));
    const QSize room = screen()->availableGeometry().size().shrunkBy(frame);
    return design.boundedTo(room);
}

QMargins Form1::frameOrStandIn() const
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return frame.isNull() ? standInFrame() : frame;
}

QMargins Form1::standInFrame() const
{
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return {border, titleBar + border, border, border};
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Guarded([this] {
        DockStatusBar();
        Form_Resize();
    });
}

void Form1::DockStatusBar()
{
    bar->setGeometry(0, height() - bar->height(), width(), bar->height());
}

void Form1::Form_Resize()
{
    const QSize outer = frameGeometry().size();
    m_lastOuterSize = outer;

    // Height step, in single precision from the outer height: the chart's
    // bottom keeps three status bar heights clear of the outer bottom edge.
    const auto top = static_cast<float>(Twips::fromPixelsY(chart->y(), *this));
    const auto barHeight = static_cast<float>(Twips::fromPixelsY(bar->height(), *this));
    const auto outerHeight = static_cast<float>(Twips::fromPixelsY(outer.height(), *this));
    const float chartHeight = (outerHeight - top) - 3.0f * barHeight;
    // A negative height is refused; the chart keeps the one it has.
    if (std::isfinite(chartHeight) && chartHeight >= 0.0f)
        chart->resize(chart->width(), Twips::toPixelsY(chartHeight, *this));

    // Width step, also when the height step was skipped.
    const auto outerWidth = static_cast<float>(Twips::fromPixelsX(outer.width(), *this));
    if (std::isfinite(outerWidth) && outerWidth >= 0.0f)
        chart->resize(Twips::toPixelsX(outerWidth, *this), chart->height());
}

void Form1::Command1_Click()
{
    dlgCommonDialog.setDialogTitle(u"Öffnen"_s);
    dlgCommonDialog.setCancelError(true);
    dlgCommonDialog.setFilter(u"logger files (.bin)|*.bin|All Files (*.*)|*.*"_s);
    if (!dlgCommonDialog.showOpen(this)) {
        if (dlgCommonDialog.shortOfDescriptors())
            ErrorMessage::showOpenDialogRefused(this);
        return;
    }
    const QString path = dlgCommonDialog.fileName();
    if (path.isEmpty())
        return;
    LoadChosenFile(LocalPathFromText(path));
}

void Form1::LoadChosenFile(const std::filesystem::path &path)
{
    // Made before the file is shown: afterwards nothing of the load may fail.
    const QString title = literalWindowTitle(u" ["_s + LocalPathText(path) + u']');
    std::filesystem::path loaded = path;
    if (const std::optional<QString> failure = TryLoadAndEvaluate(path)) {
        ErrorMessage::show(this, LocalPathText(path), *failure);
        return;
    }
    loadedPath = std::move(loaded);
    // A new file is shown whole, without a span; a toggle keeps both.
    chart->resetView();
    setWindowTitle(title);
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
    m_dragTaken = false;
    Guarded([this, event] { AnswerDragEnter(*event); });
}

void Form1::AnswerDragEnter(QDragEnterEvent &event)
{
    const std::optional<DroppedFile> drop = ExamineDrop(event.mimeData());
    if (!drop)
        return;
    // Only ever a copy: a source told that its file was moved may delete it.
    if (!(event.possibleActions() & Qt::CopyAction)) {
        dropHint->showOver(chart->geometry(),
                           DropHint::refusesText(ErrorMessage::copyNotOfferedReason()), false);
        return;
    }
    // A drop that will be refused is taken all the same, so that letting
    // go of it can say why.
    const QString hint = drop->refusal
                             ? DropHint::refusesText(ErrorMessage::dropRefusalReason(*drop))
                             : DropHint::takesText(LocalPathText(drop->path.filename()));
    dropHint->showOver(chart->geometry(), hint, !drop->refusal);
    event.setDropAction(Qt::CopyAction);
    event.accept();
    m_dragTaken = true;
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    // The source may propose another action at every move.
    if (m_dragTaken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void Form1::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_dragTaken = false;
    dropHint->hide();
}

void Form1::dropEvent(QDropEvent *event)
{
    event->ignore();
    dropHint->hide();
    const bool taken = std::exchange(m_dragTaken, false);
    Guarded([this, event, taken] {
        const std::optional<DroppedFile> drop = ExamineDrop(event->mimeData());
        if (!taken || !drop || !(event->possibleActions() & Qt::CopyAction))
            return;
        // Both after the drop has ended, so that the dragging program is not
        // kept waiting by the evaluation or by a message box.
        if (drop->refusal) {
            // Ignored: the source keeps its data as it was.
            QMetaObject::invokeMethod(
                this,
                [this, reason = ErrorMessage::dropRefusalReason(*drop)] {
                    Guarded([&] { ErrorMessage::showDropRefusal(this, reason); });
                },
                Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, file = drop->path] { Guarded([&] { LoadChosenFile(file); }); },
            Qt::QueuedConnection);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    });
}

void Form1::chkg_Click()
{
    Toggle(*chkg);
}

void Form1::chkh_Click()
{
    Toggle(*chkh);
}

void Form1::Toggle(QCheckBox &box)
{
    if (loadedPath.empty())
        return;
    if (const std::optional<QString> failure = TryLoadAndEvaluate(loadedPath)) {
        // The chart still shows the last result; the box goes back to what
        // that result was made with, so the two never disagree. The next
        // click tries the file again.
        box.setChecked(!box.isChecked());
        ErrorMessage::show(this, LocalPathText(loadedPath),
                           *failure + u"\n\n"_s
                               + ErrorMessage::displayKeptNote(box.text(), box.isChecked()));
    }
}

std::optional<QString> Form1::TryLoadAndEvaluate(const std::filesystem::path &path)
{
    try {
        // A slow disk or a large file can make the user wait.
        const WaitCursor busy;
        LoadAndEvaluate(path);
        return std::nullopt;
    } catch (const logger::LoggerError &error) {
        return ErrorMessage::reasonText(error);
    } catch (const std::bad_alloc &) {
        return ErrorMessage::outOfMemoryReason();
    } catch (const std::exception &) {
        return ErrorMessage::unexpectedReason();
    }
}

void Form1::LoadAndEvaluate(const std::filesystem::path &path)
{
    const bool showSpeed = chkg->isChecked();
    const bool showHeight = chkh->isChecked();
    const std::string decimalSeparator = QLocale::system().decimalPoint().toStdString();
    logger::EvaluationResult result =
        logger::EvaluateLoggerFile(path, showSpeed, showHeight, decimalSeparator,
                                   std::move(m_reusableRows), m_parallelism);
    ShowResult(result);
    m_reusableRows = std::move(result.rows);
}

void Form1::ShowResult(const logger::EvaluationResult &result)
{
    const int rowCount = static_cast<int>(result.rowCount);
    // What may run out of memory first, so that a display refused for it
    // leaves the window as it was: the texts, the missing samples, and the
    // chart's room for the rows and for their drawing.
    std::array<QString, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = QString::fromStdString(result.statusTexts[i]);
    logger::RowSet missingZ = result.missing.z;
    logger::RowSet missingX = result.missing.x;
    chart->reserveRoom(rowCount);

    // From the first change on, the display goes to its end, in its order:
    // where memory still runs short, the chart keeps the drawing it has and
    // says so.
    try {
        chart->setRowCount(rowCount);
        bar->setPanelText(1, texts[0]);
        bar->setPanelText(2, texts[1]);
        // For a large result the chart calls this for parts of the rows on
        // several threads at once: it only reads the result.
        chart->fillRows([&result](DataChart::CellWriter &cells, int first, int last) {
            for (int r = first; r <= last; ++r) {
                const logger::ChartRow &row = result.rows[static_cast<std::size_t>(r - 1)];
                cells.selectRow(r);
                cells.selectColumn(1);
                cells.setRowLabel(row.label);
                cells.setCellValue(row.cells[0]);
                for (int column = 2; column <= DataChart::ColumnCount; ++column) {
                    cells.selectColumn(column);
                    cells.setCellValue(row.cells[static_cast<std::size_t>(column - 1)]);
                }
            }
        });
        // What the cells alone do not tell: when each row was taken, and which
        // of their zeros stand for missing samples or switched off series.
        chart->setSampleInterval(result.sampleInterval);
        chart->setMissingSamples(1, std::move(missingZ));
        chart->setMissingSamples(2, std::move(missingX));
        // The boxes as this result was evaluated with: a toggle that fails
        // never gets here.
        chart->setColumnSwitchedOff(3, !chkg->isChecked());
        chart->setColumnSwitchedOff(4, !chkh->isChecked());
        bar->setPanelText(3, texts[2]);
        bar->setPanelText(4, texts[3]);
        bar->setPanelText(5, texts[4]);
        chart->redraw();
    } catch (const std::bad_alloc &) {
        chart->noteMemoryShortage();
    }
}
