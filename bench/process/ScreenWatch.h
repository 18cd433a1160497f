#pragma once

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XShm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace process {

using Clock = std::chrono::steady_clock;

// One connection to the X server that watches the top-level windows of one
// process and types for the user.
//
// When a window's pixels last changed is read from the screen: on every
// damage report of the window (the server has drawn into it), the window's
// area is read back and compared with the last reading; a reading that
// differs is a change at the time of the report. As a check of that signal,
// the screen can also be read at a fixed period, independently of damage.
class ScreenWatch {
public:
    ScreenWatch();
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;
    ~ScreenWatch();

    // Handles events until `done` holds; false when `timeout` passed first.
    bool waitUntil(const std::function<bool()> &done, Clock::duration timeout);
    // Handles events for that long.
    void pass(Clock::duration time);

    bool windowManagerRunning() const;

    // Watches the windows of this process from now on, forgetting others.
    void follow(pid_t pid);
    // Reads the main window's area of the screen every `period` as well;
    // zero stops it.
    void pollScreen(Clock::duration period);

    // The first top-level window the process showed, while it is shown.
    std::optional<Window> mainWindow() const;
    // A later top-level window of the process (its open dialog), while shown.
    std::optional<Window> dialog() const;
    bool isActive(Window window) const;
    std::string caption(Window window) const;

    // The last change of the main window's pixels, by damage and by polling.
    std::optional<Clock::time_point> lastChange() const;
    std::optional<Clock::time_point> lastPolledChange() const { return m_polledChange; }
    // Screen readings made by polling so far.
    long polledReadings() const { return m_polledReadings; }

    // Key presses through the XTEST extension, as a keyboard gives them.
    void pressKey(const char *keyName, bool withControl = false);
    void type(const std::string &text);
    void movePointerAside();

private:
    struct Tracked {
        bool overrideRedirect = false;
        bool shown = false;
        int order = -1; // among the followed process's shown windows; -1: not its own
        Damage damage = 0;
        bool damaged = false;
        std::optional<std::uint64_t> pixels; // hash of the last reading
        std::optional<Clock::time_point> lastChange;
    };

    void handle(const XEvent &event);
    void track(Window window, bool overrideRedirect);
    void shown(Window window);
    std::optional<std::uint64_t> readPixels(Drawable drawable, int x, int y, unsigned width,
                                            unsigned height);
    void readDamaged();
    void pollOnce();
    // A property's bytes when it has that type.
    std::optional<std::string> property(Window window, Atom name, Atom type) const;
    std::optional<unsigned long> numberProperty(Window window, Atom name, Atom type) const;
    std::optional<pid_t> windowPid(Window window) const;
    std::optional<Window> ownWindow(bool first) const;
    void sendKey(unsigned keycode, bool press);

    Display *m_display = nullptr;
    Window m_root = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    // Screen readings go through shared memory: a copy over the connection
    // takes several times as long.
    XShmSegmentInfo m_shared{};
    int m_damageEvent = 0;
    Atom m_pidAtom = 0;
    Atom m_nameAtom = 0;
    Atom m_utf8Atom = 0;
    Atom m_activeAtom = 0;
    Atom m_wmCheckAtom = 0;
    pid_t m_pid = 0;
    int m_shownCount = 0;
    std::map<Window, Tracked> m_windows;
    Clock::duration m_pollPeriod{};
    Clock::time_point m_nextPoll;
    std::optional<std::uint64_t> m_polledPixels;
    std::optional<Clock::time_point> m_polledChange;
    long m_polledReadings = 0;
};

} // namespace process
