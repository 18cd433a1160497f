// The program as a user meets it, timed on a real X server (a private Xvfb
// with openbox): from process start to the first painted window, against a
// bare Qt Widgets program with one empty QWidget; from Return in the open
// dialog to the painted chart, in a new process (first load) and again in the
// same process (warm load); peak resident memory of each. Every figure is the
// median of several runs, the programs and files interleaved in random order,
// and the goals are checked from this one run.
//
// Usage: loggerview_process_bench PROGRAM BARE_PROGRAM RUNS RECORDING...

#include "ScreenWatch.h"
#include "XSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process {

namespace {

using namespace std::chrono_literals;

// No change of the window's pixels for this long: the drawing has ended.
constexpr auto Quiet = 500ms;
constexpr auto Timeout = 60s;
// Reading the screen at this period checks the damage signal.
constexpr auto CheckPeriod = 4ms;
constexpr int CheckRuns = 3;

double Milliseconds(Clock::duration time)
{
    return std::chrono::duration<double, std::milli>(time).count();
}

// What the kernel counts for a process at one moment.
struct Counters {
    long peakKb = 0; // VmHWM
    long minorFaults = 0;
    double cpuMs = 0; // user + system
};

Counters ReadCounters(pid_t pid)
{
    Counters counters;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            counters.peakKb = std::stol(line.substr(6));
    }
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses: state is field 3.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    if (values.size() > 13) {
        counters.minorFaults = std::stol(values[7]);
        const double tick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
        counters.cpuMs = static_cast<double>(std::stol(values[11]) + std::stol(values[12])) * tick;
    }
    return counters;
}

// One timed step of a run: its time, the process's peak resident memory
// afterwards, and the faults and CPU time the step took.
struct Step {
    double ms = 0;
    double polledMs = 0; // the same by reading the screen at a fixed period
    Counters counters;
    long minorFaults = 0;
    double cpuMs = 0;
    double captionMs = 0; // loads: until the caption named the file
};

class Runner {
public:
    explicit Runner(ScreenWatch &watch, std::filesystem::path logFolder)
        : m_watch(watch), m_logs(std::move(logFolder))
    {}

    ~Runner() { end(); }

    // Process start to the last change of its first window's pixels.
    Step start(const std::string &program)
    {
        end();
        m_watch.movePointerAside();
        const Clock::time_point begin = Clock::now();
        m_pid = Spawn({program}, m_logs / "program.log");
        m_watch.follow(m_pid);
        expect(m_watch.waitUntil([this] { return quietSince(Clock::time_point()); }, Timeout),
               "the first window to be painted");
        return finished(begin, {});
    }

    // Ctrl+O, the path typed into the open dialog, Return, to the last change
    // of the window's pixels.
    Step load(const std::string &path)
    {
        m_watch.pressKey("o", true);
        std::optional<Window> dialog;
        expect(m_watch.waitUntil(
                   [&] {
                       dialog = m_watch.dialog();
                       return dialog && m_watch.isActive(*dialog);
                   },
                   Timeout),
               "the open dialog");
        m_watch.pass(300ms); // the dialog takes the keyboard focus
        m_watch.type(path);
        m_watch.pass(300ms);
        const Counters before = ReadCounters(m_pid);
        Clock::time_point begin = Clock::now();
        m_watch.pressKey("Return");
        // A completion list over the file name may take the first Return.
        if (!m_watch.waitUntil([this] { return !m_watch.dialog(); }, 3s)) {
            begin = Clock::now();
            m_watch.pressKey("Return");
            expect(m_watch.waitUntil([this] { return !m_watch.dialog(); }, Timeout),
                   "the dialog to close");
        }
        const std::optional<Window> window = m_watch.mainWindow();
        const std::string caption = " [" + path + "]";
        std::optional<Clock::time_point> captionShown;
        expect(m_watch.waitUntil(
                   [&] {
                       if (!captionShown && window && m_watch.caption(*window) == caption)
                           captionShown = Clock::now();
                       return captionShown && quietSince(begin);
                   },
                   Timeout),
               "the loaded file to be painted");
        Step step = finished(begin, before);
        step.captionMs = Milliseconds(*captionShown - begin);
        return step;
    }

    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    // The window's pixels changed after `begin` and have not changed since for Quiet.
    bool quietSince(Clock::time_point begin) const
    {
        const std::optional<Clock::time_point> last = m_watch.lastChange();
        return last && *last > begin && Clock::now() - *last >= Quiet;
    }

    Step finished(Clock::time_point begin, const Counters &before) const
    {
        Step step;
        step.ms = Milliseconds(*m_watch.lastChange() - begin);
        if (const auto polled = m_watch.lastPolledChange())
            step.polledMs = Milliseconds(*polled - begin);
        step.counters = ReadCounters(m_pid);
        step.minorFaults = step.counters.minorFaults - before.minorFaults;
        step.cpuMs = step.counters.cpuMs - before.cpuMs;
        return step;
    }

    static void expect(bool happened, const char *what)
    {
        if (!happened)
            throw std::runtime_error(std::string("timed out waiting for ") + what);
    }

    ScreenWatch &m_watch;
    std::filesystem::path m_logs;
    pid_t m_pid = 0;
};

struct Recording {
    std::string path;
    long records = 0;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The steps of one kind over all runs, by name.
class Figures {
public:
    void add(const std::string &name, const Step &step)
    {
        if (!m_steps.contains(name))
            m_order.push_back(name);
        m_steps[name].push_back(step);
    }

    // The median of one figure of a step's runs.
    std::optional<double> median(const std::string &name,
                                 const std::function<double(const Step &)> &figure) const
    {
        const auto found = m_steps.find(name);
        if (found == m_steps.end())
            return std::nullopt;
        std::vector<double> values;
        for (const Step &step : found->second)
            values.push_back(figure(step));
        return Median(values);
    }

    // Starts first, then the loads by size, first before warm.
    std::vector<std::string> names() const
    {
        std::vector<std::string> sorted = m_order;
        const auto key = [](const std::string &name) {
            const std::size_t comma = name.find(", ");
            const bool load = name.find("load") != std::string::npos;
            const long records = load ? std::stol(name.substr(comma + 2)) : 0;
            return std::tuple(load, records, name.starts_with("warm"), name);
        };
        std::sort(sorted.begin(), sorted.end(),
                  [&key](const std::string &a, const std::string &b) { return key(a) < key(b); });
        return sorted;
    }
    const std::vector<Step> &steps(const std::string &name) const { return m_steps.at(name); }

private:
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<Step>> m_steps;
};

double PeakMb(const Step &step)
{
    return static_cast<double>(step.counters.peakKb) / 1024;
}

double MinorFaults(const Step &step)
{
    return static_cast<double>(step.minorFaults);
}

std::string StartName(bool bare)
{
    return bare ? "start, bare QWidget" : "start";
}

std::string LoadName(bool warm, long records)
{
    return std::string(warm ? "warm load, " : "first load, ") + std::to_string(records);
}

void RunProgram(Runner &runner, Figures &figures, const std::string &program,
                const Recording &recording)
{
    figures.add(StartName(false), runner.start(program));
    figures.add(LoadName(false, recording.records), runner.load(recording.path));
    figures.add(LoadName(true, recording.records), runner.load(recording.path));
    runner.end();
}

void RunBare(Runner &runner, Figures &figures, const std::string &bare)
{
    figures.add(StartName(true), runner.start(bare));
    runner.end();
}

void PrintFigures(const Figures &figures, int runs)
{
    std::printf("\nWhole process on a private X server, medians of %d runs in random order:\n",
                runs);
    std::printf("  %-26s %10s %14s %14s %12s\n", "", "time", "peak RSS", "minor faults",
                "CPU time");
    for (const std::string &name : figures.names()) {
        std::printf("  %-26s %7.1f ms %11.1f MB %14.0f %9.1f ms\n", name.c_str(),
                    *figures.median(name, &Step::ms), *figures.median(name, PeakMb),
                    *figures.median(name, MinorFaults), *figures.median(name, &Step::cpuMs));
    }
    for (const std::string &name : figures.names()) {
        if (name.starts_with("first load"))
            std::printf("  %-26s caption after %.1f ms\n", name.c_str(),
                        *figures.median(name, &Step::captionMs));
    }
}

// Pages a first load of `records` records must write at the least, each of
// them a fresh one that faults in: the file's bytes (4 per record after a
// header of 4), the result's rows and the chart's grid (each a 16-byte time
// label and four doubles per record; the grid's in five arrays).
double PagesToWrite(long records)
{
    constexpr long PageBytes = 4096;
    const auto pages = [](long bytes) { return (bytes + PageBytes - 1) / PageBytes; };
    const long resultRows = pages(48 * records);
    const long gridLabels = pages(16 * records);
    const long gridColumns = 4 * pages(8 * records);
    const long file = pages(4 + 4 * records);
    return static_cast<double>(resultRows + gridLabels + gridColumns + file);
}

void PrintRatio(const char *text, std::optional<double> top, std::optional<double> bottom,
                double limit)
{
    if (!top || !bottom || *bottom <= 0) {
        std::printf("  %-36s not measured in this run\n", text);
        return;
    }
    const double ratio = *top / *bottom;
    std::printf("  %-36s = %7.2f  (<= %g)  %s\n", text, ratio, limit,
                ratio <= limit ? "met" : "NOT met");
}

void PrintGoals(const Figures &figures)
{
    std::printf("\nGoals of the whole process (medians of this run):\n");
    const auto time = [&figures](const std::string &name) {
        return figures.median(name, &Step::ms);
    };
    PrintRatio("start / bare QWidget start", time(StartName(false)), time(StartName(true)), 1.3);
    const std::optional<double> faults = figures.median(LoadName(false, 1'000'000), MinorFaults);
    const double pages = PagesToWrite(1'000'000);
    PrintRatio("first load(1M) faults / pages", faults, pages, 1.05);
    if (faults)
        std::printf("  %-36s   (%.0f faults, %.0f pages to write)\n", "", *faults, pages);
    PrintRatio("first load(1M) / first load(8190)", time(LoadName(false, 1'000'000)),
               time(LoadName(false, 8190)), 3);
    // The peak of a process that has loaded the file once; the warm load's
    // column of the table shows it after a second load.
    const std::optional<double> peak = figures.median(LoadName(false, 1'000'000), PeakMb);
    if (peak)
        std::printf("  %-36s = %7.1f MB  (< 150 MB)  %s\n", "peak RSS with 1M records loaded",
                    *peak, *peak < 150 ? "met" : "NOT met");
}

// The damage signal against the screen read every CheckPeriod in the same runs.
void PrintCheck(const Figures &figures, double readingsPerSecond)
{
    std::vector<double> differences;
    for (const std::string &name : figures.names()) {
        for (const Step &step : figures.steps(name))
            differences.push_back(step.polledMs - step.ms);
    }
    std::sort(differences.begin(), differences.end());
    std::printf("\nCheck against the screen: %zu steps of %d runs, screen read every %lld ms "
                "(%.0f readings/s achieved).\n",
                differences.size(), CheckRuns,
                static_cast<long long>(std::chrono::milliseconds(CheckPeriod).count()),
                readingsPerSecond);
    std::printf("  last change read from the screen - last change by damage: median %.1f ms, "
                "min %.1f ms, max %.1f ms\n",
                Median(differences), differences.front(), differences.back());
}

Recording ReadRecording(const std::string &path)
{
    const auto bytes = static_cast<long>(std::filesystem::file_size(path));
    return {std::filesystem::absolute(path).string(), (bytes - 4) / 4};
}

int Run(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PROGRAM BARE_PROGRAM RUNS RECORDING...\n", argv[0]);
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const std::string bare = std::filesystem::absolute(argv[2]).string();
    const int runs = std::stoi(argv[3]);
    std::vector<Recording> recordings;
    for (int i = 4; i < argc; ++i)
        recordings.push_back(ReadRecording(argv[i]));

    // Both programs see the same plain X session.
    for (const char *name : {"QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_USE_NATIVE_WINDOWS", "SESSION_MANAGER"})
        ::unsetenv(name);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);

    XSession session;
    ScreenWatch watch;
    session.startWindowManager();
    if (!watch.waitUntil([&watch] { return watch.windowManagerRunning(); }, Timeout))
        throw std::runtime_error("the window manager did not start");
    Runner runner(watch, session.folder());

    // Each run: every recording loaded by a new program, each next to a start
    // of the bare program, all in random order.
    std::mt19937 random(20261222);
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::optional<Recording>> jobs;
        for (const Recording &recording : recordings) {
            jobs.emplace_back(recording);
            jobs.emplace_back(std::nullopt);
        }
        std::shuffle(jobs.begin(), jobs.end(), random);
        for (const auto &job : jobs) {
            if (job)
                RunProgram(runner, figures, program, *job);
            else
                RunBare(runner, figures, bare);
        }
        std::fprintf(stderr, "  run %d of %d done\n", run + 1, runs);
    }
    PrintFigures(figures, runs);
    PrintGoals(figures);

    // The same steps once more, the screen also read at a fixed period.
    watch.pollScreen(CheckPeriod);
    Figures checked;
    long readings = 0;
    double checkedMs = 0;
    const Recording &large = *std::max_element(
        recordings.begin(), recordings.end(),
        [](const Recording &a, const Recording &b) { return a.records < b.records; });
    for (int run = 0; run < CheckRuns; ++run) {
        const Clock::time_point begin = Clock::now();
        RunBare(runner, checked, bare);
        readings += watch.polledReadings();
        const Clock::time_point middle = Clock::now();
        checkedMs += Milliseconds(middle - begin);
        RunProgram(runner, checked, program, large);
        readings += watch.polledReadings();
        checkedMs += Milliseconds(Clock::now() - middle);
    }
    watch.pollScreen({});
    PrintCheck(checked, static_cast<double>(readings) / (checkedMs / 1000));
    return 0;
}

} // namespace

} // namespace process

int main(int argc, char *argv[])
{
    try {
        return process::Run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "loggerview_process_bench: %s\n", error.what());
        return 1;
    }
}
