#pragma once

#include "OpenFileDialog.h"

#include <QMargins>
#include <QSize>
#include <QString>
#include <QWidget>

#include <logger/EvaluationResult.h>
#include <logger/Parallel.h>

#include <filesystem>
#include <optional>

class DataChart;
class DropHint;
class QCheckBox;
class QDragMoveEvent;
class QPushButton;
class StatusPanelBar;

// The program's one window: a load button, two display check boxes, the chart
// and a status bar of five panels. Geometry is designed in twips.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // Client area at start, in twips.
    static constexpr int DesignWidthTwips = 17415;
    static constexpr int DesignHeightTwips = 10695;

    // parallelism: how the evaluation and the chart split their work (tests
    // pass thread starts that fail); the default is the machine's own.
    explicit Form1(QWidget *parent = nullptr, logger::Parallelism parallelism = {});

    // The path of the last completed load; empty before the first one.
    const std::filesystem::path &lastLoadedPath() const { return loadedPath; }

    // Benchmark seam: the display step of a load on its own.
    void showResultForBenchmark(const logger::EvaluationResult &result) { ShowResult(result); }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Runs one of the window's handlers: memory that runs short there ends
    // in the German message, never in Qt's event loop.
    template <class Handler>
    void Guarded(Handler &&handler) noexcept;

    void Command1_Click();
    void chkg_Click();
    void chkh_Click();
    void Form_Resize();

    // Throws what the evaluation throws; nothing has changed then.
    void LoadAndEvaluate(const std::filesystem::path &path);
    void ShowResult(const logger::EvaluationResult &result);

    // The load command's steps after the dialog; a dropped file takes them too.
    void LoadChosenFile(const std::filesystem::path &path);
    // LoadAndEvaluate; the reason of a failure, for the user, or nullopt.
    std::optional<QString> TryLoadAndEvaluate(const std::filesystem::path &path);
    void Toggle(QCheckBox &box);
    // Takes a drag of addresses as a copy, and shows whether letting go loads it.
    void AnswerDragEnter(QDragEnterEvent &event);
    void DockStatusBar();
    void FitToScreen(QMargins frame);

    // The design size, bounded by the room the screen's available area leaves
    // inside the given frame.
    QSize fittedClientSize(QMargins frame) const;
    // The frame the window manager puts around the window; until it is known,
    // a stand-in of the style's title bar and border.
    QMargins frameOrStandIn() const;
    QMargins standInFrame() const;

    DataChart *chart = nullptr;
    QPushButton *Command1 = nullptr;
    StatusPanelBar *bar = nullptr;
    QCheckBox *chkh = nullptr;
    QCheckBox *chkg = nullptr;
    OpenFileDialog dlgCommonDialog;
    DropHint *dropHint = nullptr;
    bool m_dragTaken = false; // the drag over the window was answered with a copy

    // Bytes, as the file system has them: a name need not be UTF-8.
    std::filesystem::path loadedPath;
    QSize m_lastOuterSize; // outer size the chart was last sized for, in pixels
    // The rows of the result shown last, made again by the next evaluation of
    // as many records: a toggle of a million records then needs no fresh
    // memory (whole-process benchmark, "warm load").
    logger::ChartRows m_reusableRows;
    logger::Parallelism m_parallelism;
};
