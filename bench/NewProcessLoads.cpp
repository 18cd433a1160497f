#include "NewProcessLoads.h"

#include "Windows.h"

#include "HeapPolicy.h"
#include "window/ErrorMessage.h"
#include "window/Form1.h"

#include <QApplication>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

constexpr const char *Option = "--time-loads";

const char *PolicyName(HeapPolicy policy)
{
    return policy == HeapPolicy::Program ? "program" : "default";
}

// Closes both ends of a pipe on every way out.
class Pipe {
public:
    Pipe()
    {
        if (::pipe(m_ends) != 0)
            throw std::runtime_error("pipe failed");
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    int end(int which) const { return m_ends[which]; }
    void closeEnd(int which)
    {
        if (m_ends[which] >= 0)
            ::close(m_ends[which]);
        m_ends[which] = -1;
    }

private:
    int m_ends[2];
};

} // namespace

std::vector<double> TimeLoadsInNewProcess(const std::filesystem::path &file, std::size_t loads,
                                          HeapPolicy policy)
{
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output.end(1), STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output.end(0));
    // The offscreen platform's warnings would fill the benchmark's output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = file.string();
    std::string count = std::to_string(loads);
    std::string option = Option;
    std::string policyName = PolicyName(policy);
    std::string self = "/proc/self/exe";
    char *argv[] = {self.data(),  option.data(),     path.data(),
                    count.data(), policyName.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start a new process");
    output.closeEnd(1);

    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(output.end(0), buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the timed loads failed");

    std::vector<double> seconds;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t used = 0;
        seconds.push_back(std::stod(text.substr(at), &used));
        at += used + 1;
    }
    if (seconds.size() != loads)
        throw std::runtime_error("the timed loads reported " + std::to_string(seconds.size()));
    return seconds;
}

int RunTimedLoads(int argc, char *argv[])
{
    if (argc != 5 || std::strcmp(argv[1], Option) != 0)
        return -1;
    if (std::strcmp(argv[4], PolicyName(HeapPolicy::Program)) == 0)
        KeepLargeBlocksInHeap(); // as the program does, before anything else
    const std::filesystem::path file = argv[2];
    const unsigned long loads = std::stoul(argv[3]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QStringList failures; // a failed load must end the process, not wait in a message box
    ErrorMessage::setCapture(&failures);
    Form1 window;
    ShowHidden(window);
    PaintCompletely(window);
    for (unsigned long load = 0; load < loads; ++load) {
        const auto start = std::chrono::steady_clock::now();
        if (!LoadThroughDialog(window, file))
            return 1;
        PaintCompletely(window);
        const auto end = std::chrono::steady_clock::now();
        std::printf("%.9f\n", std::chrono::duration<double>(end - start).count());
    }
    return 0;
}

} // namespace bench
