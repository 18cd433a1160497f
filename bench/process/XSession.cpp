#include "XSession.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process {

namespace {

[[noreturn]] void ThrowErrno(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

[[noreturn]] void ExecOrDie(const std::vector<std::string> &argv)
{
    std::vector<char *> arguments;
    for (const std::string &argument : argv)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    ::execvp(arguments[0], arguments.data());
    std::perror(arguments[0]);
    ::_exit(127);
}

void RunToEnd(const std::vector<std::string> &argv, const std::filesystem::path &log)
{
    const pid_t child = Spawn(argv, log);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed; see " + log.string());
}

std::string RandomHex(std::size_t bytes)
{
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string hex;
    for (std::size_t i = 0; i < bytes; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(random.get()) & 0xFF);
        hex += digits;
    }
    if (!random)
        throw std::runtime_error("cannot read /dev/urandom");
    return hex;
}

} // namespace

pid_t Spawn(const std::vector<std::string> &argv, const std::filesystem::path &log)
{
    const pid_t child = ::fork();
    if (child < 0)
        ThrowErrno("fork");
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        ExecOrDie(argv);
    }
    return child;
}

XSession::XSession()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "loggerview-x-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        ThrowErrno("mkdtemp");
    m_folder = pattern;
    const std::filesystem::path log = m_folder / "x.log";

    // The server takes every cookie of its file whatever the display number;
    // clients look for theirs by number, added once the number is known.
    const std::string authority = (m_folder / "Xauthority").string();
    const std::string cookie = RandomHex(16);
    std::ofstream(authority).close();
    RunToEnd({"xauth", "-f", authority, "-q", "add", ":0", ".", cookie}, log);

    int pipe[2];
    if (::pipe(pipe) != 0)
        ThrowErrno("pipe");
    const pid_t server = ::fork();
    if (server < 0)
        ThrowErrno("fork");
    if (server == 0) {
        ::close(pipe[0]);
        const int out = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        ExecOrDie({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-auth", authority, "-screen",
                   "0", "1600x1000x24", "-dpi", "96", "-nolisten", "tcp"});
    }
    m_children.push_back(server);
    ::close(pipe[1]);
    std::string number;
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start; see " + log.string());

    const std::string display = ":" + number;
    RunToEnd({"xauth", "-f", authority, "-q", "add", display, ".", cookie}, log);
    const std::filesystem::path runtime = m_folder / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("XAUTHORITY", authority.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

void XSession::startWindowManager()
{
    m_children.push_back(Spawn({"openbox"}, m_folder / "openbox.log"));
}

XSession::~XSession()
{
    // Window manager before the server, so that it ends without complaint.
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        ::kill(*child, SIGTERM);
        ::waitpid(*child, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

} // namespace process
