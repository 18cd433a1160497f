#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace process {

// Starts a program with the environment of this process; its output goes to
// `log`. Returns its process id.
pid_t Spawn(const std::vector<std::string> &argv, const std::filesystem::path &log);

// A private X server (Xvfb, 1600x1000 at 96 dpi, only clients with its cookie
// may connect) in a scratch folder of its own. DISPLAY, XAUTHORITY and
// XDG_RUNTIME_DIR of this process point at it while it lives, so that every
// program spawned meanwhile uses it. Ended and removed on destruction.
class XSession {
public:
    XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;
    ~XSession();

    // Starts the window manager; the caller waits until it has taken the screen.
    void startWindowManager();

    const std::filesystem::path &folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::vector<pid_t> m_children; // server first
};

} // namespace process
