// Speed and memory of evaluating and showing logger files of 8190 and
// 1,000,000 records, with the goals checked from the same run at the end.

#include "Fixtures.h"
#include "Memory.h"
#include "NewProcessLoads.h"
#include "Windows.h"

#include "chart/ChartGrid.h"
#include "DataChartProbe.h"
#include "HeapPolicy.h"
#include "window/ErrorMessage.h"
#include "window/Form1.h"
#include "window/PaintThreads.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <logger/EvaluationResult.h>
#include <logger/LoggerFile.h>
#include <logger/Parallel.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

using bench::LargeRecords;
using bench::SmallRecords;

const bench::Fixtures *fixtures = nullptr;

const std::filesystem::path &FixtureFile(const benchmark::State &state)
{
    return fixtures->file(static_cast<std::size_t>(state.range(0)));
}

logger::EvaluationResult Evaluated(const std::filesystem::path &file,
                                   const logger::Parallelism &parallelism = {})
{
    return logger::EvaluateLoggerFile(file, true, true, ".", {}, parallelism);
}

void CountRecords(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reading plus one pass over the counts: what no evaluation can undercut.
void Floor(benchmark::State &state)
{
    const std::filesystem::path &file = FixtureFile(state);
    for (auto _ : state) {
        const logger::LoggerFile logger = logger::ReadLoggerFile(file);
        std::uint64_t sum = 0;
        for (std::size_t r = 1; r <= logger.recordCount(); ++r) {
            const logger::LoggerRecord record = logger.record(r);
            sum += record.zCount + record.xCount;
        }
        benchmark::DoNotOptimize(sum);
    }
    CountRecords(state);
}

void Evaluate(benchmark::State &state)
{
    const std::filesystem::path &file = FixtureFile(state);
    for (auto _ : state) {
        const logger::EvaluationResult result = Evaluated(file);
        benchmark::DoNotOptimize(result.rows.data());
    }
    CountRecords(state);
}

// Evaluate of a generated recording of range(0) records in range(1) parts,
// whatever the machine has: where splitting into parts pays, and up to how
// many parts (the limits of logger::PartCount).
void EvaluateInParts(benchmark::State &state)
{
    const auto records = static_cast<std::size_t>(state.range(0));
    const bench::ScratchRecording recording(records);
    const logger::Parallelism parts{static_cast<std::size_t>(state.range(1))};
    for (auto _ : state) {
        const logger::EvaluationResult result = Evaluated(recording.path(), parts);
        benchmark::DoNotOptimize(result.rows.data());
    }
    CountRecords(state);
}

// The row labels of an evaluated recording set into the chart's grid in one
// part, so that the copy into the label store is timed alone.
void SetRowLabels(benchmark::State &state)
{
    const logger::EvaluationResult result = Evaluated(FixtureFile(state));
    ChartGrid grid(logger::Parallelism{1});
    grid.setRowCount(static_cast<int>(result.rowCount));
    for (auto _ : state) {
        grid.fillRows([&result](ChartGrid::CellWriter &cells, int first, int last) {
            for (int r = first; r <= last; ++r) {
                cells.selectRow(r);
                cells.setRowLabel(result.rows[static_cast<std::size_t>(r - 1)].label);
            }
        });
        benchmark::ClobberMemory();
    }
    CountRecords(state);
}

std::unique_ptr<Form1> ShownWindow()
{
    auto window = std::make_unique<Form1>();
    bench::ShowHidden(*window);
    bench::PaintCompletely(*window);
    return window;
}

// The window's display step for a result evaluated beforehand, to the paint.
void Show(benchmark::State &state)
{
    const logger::EvaluationResult result = Evaluated(FixtureFile(state));
    const std::unique_ptr<Form1> window = ShownWindow();
    for (auto _ : state) {
        window->showResultForBenchmark(result);
        bench::PaintCompletely(*window);
    }
    CountRecords(state);
}

// What Show's copy into the chart's grid costs at the least: the same bytes
// per row, the 16-byte label into an array of labels and the four cells into
// four columns, in the parts of logger::ForEachPart over the rows, as the
// grid's fillRows splits them. Bound by memory, so Show is held to a
// multiple of it rather than to Show(8190).
void GridCopy(benchmark::State &state)
{
    const logger::EvaluationResult result = Evaluated(FixtureFile(state));
    const std::size_t rows = result.rowCount;
    // Written before the timing, as the grid of a shown window is.
    std::vector<logger::TimeLabel> labels(rows);
    std::array<std::vector<double>, ChartGrid::ColumnCount> columns;
    for (auto &column : columns)
        column.assign(rows, 0.0);
    for (auto _ : state) {
        logger::ForEachPart(rows, [&](std::size_t begin, std::size_t end) {
            const logger::ChartRow *__restrict from = result.rows.data();
            logger::TimeLabel *__restrict label = labels.data();
            double *__restrict z = columns[0].data();
            double *__restrict x = columns[1].data();
            double *__restrict speed = columns[2].data();
            double *__restrict height = columns[3].data();
            for (std::size_t r = begin; r < end; ++r) {
                label[r] = from[r].label;
                z[r] = from[r].cells[0];
                x[r] = from[r].cells[1];
                speed[r] = from[r].cells[2];
                height[r] = from[r].cells[3];
            }
        });
        benchmark::DoNotOptimize(labels.data());
        for (auto &column : columns)
            benchmark::DoNotOptimize(column.data());
        benchmark::ClobberMemory();
    }
    CountRecords(state);
}

// The whole load command: dialog answer, evaluation, display, paint.
void Load(benchmark::State &state)
{
    const std::filesystem::path &file = FixtureFile(state);
    const std::unique_ptr<Form1> window = ShownWindow();
    for (auto _ : state) {
        if (!bench::LoadThroughDialog(*window, file)) {
            state.SkipWithError("load failed");
            break;
        }
        bench::PaintCompletely(*window);
    }
    CountRecords(state);
}

// The load command in a new process, with the program's heap policy or
// without it (range(1) 1 or 0): the first load there, and as the counter
// again_ms the median of the three loads after it.
void NewProcessLoad(benchmark::State &state)
{
    const std::filesystem::path &file = FixtureFile(state);
    const auto policy =
        state.range(1) != 0 ? bench::HeapPolicy::Program : bench::HeapPolicy::Default;
    std::vector<double> again;
    for (auto _ : state) {
        std::vector<double> seconds = bench::TimeLoadsInNewProcess(file, 4, policy);
        state.SetIterationTime(seconds[0]);
        std::sort(seconds.begin() + 1, seconds.end());
        again.push_back(seconds[2]);
    }
    std::sort(again.begin(), again.end());
    state.counters["again_ms"] = again.empty() ? 0 : again[again.size() / 2] * 1000;
}

// The window with the benchmark's recording loaded and painted; null after
// a failed load, which ends the benchmark with an error.
std::unique_ptr<Form1> LoadedWindow(benchmark::State &state)
{
    std::unique_ptr<Form1> window = ShownWindow();
    if (!bench::LoadThroughDialog(*window, FixtureFile(state))) {
        state.SkipWithError("load failed");
        return nullptr;
    }
    bench::PaintCompletely(*window);
    return window;
}

void Toggle(benchmark::State &state)
{
    const std::unique_ptr<Form1> window = LoadedWindow(state);
    if (!window)
        return;
    for (auto _ : state) {
        bench::ClickChild(*window, QStringLiteral("chkh"));
        bench::PaintCompletely(*window);
    }
    CountRecords(state);
}

// The chart of the loaded recording, first zoomed in by `zoomIns` presses
// of +; then per iteration the two keys in turn, each to its paint.
void PressInTurn(benchmark::State &state, int zoomIns, Qt::Key first, Qt::Key second)
{
    const std::unique_ptr<Form1> window = LoadedWindow(state);
    if (!window)
        return;
    for (int i = 0; i < zoomIns; ++i)
        bench::PressChartKey(*window, Qt::Key_Plus);
    for (auto _ : state) {
        for (const Qt::Key key : {first, second}) {
            bench::PressChartKey(*window, key);
            bench::PaintCompletely(*window);
        }
    }
    CountRecords(state);
}

// The key + on the chart, which halves the time span in view, then -, which
// widens it again.
void Zoom(benchmark::State &state)
{
    PressInTurn(state, 0, Qt::Key_Plus, Qt::Key_Minus);
}

// Half the recording in view, moved by a tenth with the Right key and back
// with Left.
void Pan(benchmark::State &state)
{
    PressInTurn(state, 1, Qt::Key_Right, Qt::Key_Left);
}

// A span over the whole recording measured: the figures of every row of the
// four columns and their table over the plot, to its paint. Two spans in
// turn, so that each is measured anew; the first span of a recording also
// sums up the columns' blocks once (counter first_ms).
void SpanStatistics(benchmark::State &state)
{
    const std::unique_ptr<Form1> window = LoadedWindow(state);
    if (!window)
        return;
    SpanTool &span = DataChartProbe::span(*window->findChild<DataChart *>(QStringLiteral("chart")));
    const int rows = static_cast<int>(state.range(0));
    const auto start = std::chrono::steady_clock::now();
    span.markSpan(1, rows);
    bench::PaintCompletely(*window);
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    int first = 2;
    for (auto _ : state) {
        span.markSpan(first, rows);
        bench::PaintCompletely(*window);
        first = 3 - first;
    }
    CountRecords(state);
}

// The pointer resting at one place of the whole recording, then at another:
// the readout's text of the pixel column there (the extremes of about a
// thousand records at 1,000,000, of a few at 8190) and its box, to its paint.
void Readout(benchmark::State &state)
{
    const std::unique_ptr<Form1> window = LoadedWindow(state);
    if (!window)
        return;
    double fraction = 0.4;
    for (auto _ : state) {
        bench::HoverChart(*window, fraction);
        bench::PaintCompletely(*window);
        fraction = 1 - fraction;
    }
    CountRecords(state);
}

// The key N brings the view to the largest |Z| with the readout on it, Shift
// + N to the extreme before, in turn, each to its paint: the extremes found
// in the whole recording, then a zoomed view drawn.
void JumpToExtreme(benchmark::State &state)
{
    const std::unique_ptr<Form1> window = LoadedWindow(state);
    if (!window)
        return;
    bench::PressChartKey(*window, Qt::Key_N);
    bench::PaintCompletely(*window);
    for (auto _ : state) {
        for (const QKeyCombination key :
             {QKeyCombination(Qt::SHIFT | Qt::Key_N), QKeyCombination(Qt::Key_N)}) {
            bench::PressChartKey(*window, key);
            bench::PaintCompletely(*window);
        }
    }
    CountRecords(state);
}

// Creation to first complete paint; tearing the window down is not timed.
template <typename MakeWindow>
void TimeStartup(benchmark::State &state, MakeWindow makeWindow)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> window = makeWindow();
        bench::ShowHidden(*window);
        bench::PaintCompletely(*window);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        window.reset();
        QCoreApplication::processEvents(); // deferred deletions
    }
}

void StartupForm1(benchmark::State &state)
{
    TimeStartup(state, [] { return std::make_unique<Form1>(); });
}

// The least a window of the same parts costs: button, one empty widget where
// the chart goes, status bar.
void StartupBare(benchmark::State &state)
{
    const QSize size = Form1().size();
    TimeStartup(state, [size] {
        auto window = std::make_unique<QMainWindow>();
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        layout->addWidget(new QPushButton(QStringLiteral("Datei Laden")));
        layout->addWidget(new QWidget, 1);
        window->setCentralWidget(central);
        window->setStatusBar(new QStatusBar);
        window->resize(size);
        return window;
    });
}

void BothSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(static_cast<std::int64_t>(SmallRecords))
        ->Arg(static_cast<std::int64_t>(LargeRecords))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

BENCHMARK(Floor)->Apply(BothSizes);
BENCHMARK(Evaluate)->Apply(BothSizes);
BENCHMARK(EvaluateInParts)
    ->ArgsProduct({{16'384, 32'768, 65'536, 131'072}, {1, 2}})
    ->ArgsProduct({{1'000'000}, {1, 2, 4, 6, 8, 12, 15}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SetRowLabels)
    ->Arg(static_cast<std::int64_t>(LargeRecords))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Show)->Apply(BothSizes);
BENCHMARK(GridCopy)
    ->Arg(static_cast<std::int64_t>(LargeRecords))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Load)->Apply(BothSizes);
BENCHMARK(Toggle)->Apply(BothSizes);
BENCHMARK(Zoom)->Apply(BothSizes);
BENCHMARK(Pan)->Apply(BothSizes);
BENCHMARK(SpanStatistics)->Apply(BothSizes);
BENCHMARK(Readout)->Apply(BothSizes);
BENCHMARK(JumpToExtreme)->Apply(BothSizes);
// Each iteration starts a process: a few are enough, and repetitions add more.
BENCHMARK(NewProcessLoad)
    ->ArgsProduct({{static_cast<std::int64_t>(LargeRecords)}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(StartupForm1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(StartupBare)->Unit(benchmark::kMillisecond)->UseManualTime();

// Console output as usual, keeping each benchmark's median (or its only
// measurement) in seconds for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that logs stay plain text.
    GoalReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            if (!median && medianSeen.contains(name))
                continue;
            if (median)
                medianSeen[name] = true;
            seconds[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> time(const std::string &name) const
    {
        const auto found = seconds.find(name);
        if (found == seconds.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, double> seconds;
    std::map<std::string, bool> medianSeen;
};

// Where a goal is checked: on any run, or only on the run on two cores, since
// on many cores more threads hide what an action costs per record.
enum class Checked { AnyRun, TwoCores };

struct Goal {
    const char *text;
    const char *numerator;
    double numeratorScale; // divides the numerator's time
    const char *denominator;
    double denominatorScale;
    double limit;
    Checked checked = Checked::AnyRun;
};

const Goal goals[] = {
    {"Evaluate(1M) / Floor(1M)", "Evaluate/1000000", 1, "Floor/1000000", 1, 10},
    {"Show(1M) / GridCopy(1M)", "Show/1000000", 1, "GridCopy/1000000", 1, 1.3},
    {"Evaluate per record: 1M / 8190", "Evaluate/1000000", 1e6, "Evaluate/8190", 8190, 1.3},
    {"StartupForm1 / StartupBare", "StartupForm1", 1, "StartupBare", 1, 1.5},
    {"SpanStatistics(1M) / Show(8190)", "SpanStatistics/1000000", 1, "Show/8190", 1, 1},
    {"Readout(1M) / Show(8190)", "Readout/1000000", 1, "Show/8190", 1, 1},
    // An action's cost grows with the pixels drawn, not with the records.
    {"Zoom(1M) / Zoom(8190)", "Zoom/1000000", 1, "Zoom/8190", 1, 1.5, Checked::TwoCores},
    {"Pan(1M) / Pan(8190)", "Pan/1000000", 1, "Pan/8190", 1, 1.5, Checked::TwoCores},
    {"Readout(1M) / Readout(8190)", "Readout/1000000", 1, "Readout/8190", 1, 1.5,
     Checked::TwoCores},
    // A jump draws a zoomed view, as a zoom does; finding the extremes adds
    // little to it.
    {"JumpToExtreme(1M) / Zoom(1M)", "JumpToExtreme/1000000", 1, "Zoom/1000000", 1, 1.5},
    {"JumpToExtreme(1M) / (8190)", "JumpToExtreme/1000000", 1, "JumpToExtreme/8190", 1, 1.5,
     Checked::TwoCores},
};

// Cores this process may use, as logger::PartCount counts them.
int UsableCores()
{
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 0;
    return CPU_COUNT(&cores);
}

void PrintGoals(const GoalReporter &reporter)
{
    const int cores = UsableCores();
    std::printf("\nGoals (medians of this run, on %d cores):\n", cores);
    for (const Goal &goal : goals) {
        const auto top = reporter.time(goal.numerator);
        const auto bottom = reporter.time(goal.denominator);
        if (!top || !bottom) {
            std::printf("  %-32s not measured in this run\n", goal.text);
            continue;
        }
        const double ratio = (*top / goal.numeratorScale) / (*bottom / goal.denominatorScale);
        const bool met = ratio <= goal.limit;
        std::printf("  %-32s = %7.2f  (<= %g)  %s", goal.text, ratio, goal.limit,
                    met ? "met" : "NOT met");
        if (goal.checked == Checked::TwoCores)
            std::printf("%s  checked on two cores: %s", met ? "    " : "",
                        cores == 2 ? "this run counts" : "shown only");
        std::printf("\n");
    }
}

} // namespace

// The offscreen platform warns on every window shown; nothing else is dropped.
QtMessageHandler standardHandler = nullptr;

void DropPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("does not support propagateSizeHints")))
        standardHandler(type, context, message);
}

int main(int argc, char *argv[])
{
    // "--write-recording FILE RECORDS": only write a generated recording, for
    // measuring the program from outside.
    if (argc == 4 && std::strcmp(argv[1], "--write-recording") == 0) {
        bench::WriteRecording(argv[2], std::stoul(argv[3]));
        return 0;
    }
    if (const int timedLoads = bench::RunTimedLoads(argc, argv); timedLoads >= 0)
        return timedLoads;
    KeepLargeBlocksInHeap(); // as the program does
    // Painting without a screen; the caller may still choose another platform.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    standardHandler = qInstallMessageHandler(DropPlatformNoise);
    QApplication app(argc, argv);
    KeepPaintThreads(); // as the program does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // A failed load must end the run with a message, not wait in a modal box.
    QStringList failures;
    ErrorMessage::setCapture(&failures);
    const bench::Fixtures generated;
    fixtures = &generated;

    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    bench::PrintMemoryPerRecord(generated.file(LargeRecords), LargeRecords);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
