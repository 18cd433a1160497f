#include "ScreenWatch.h"

#include <X11/extensions/XTest.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace process {

namespace {

// Windows may vanish between an event and the request that follows it; such
// requests fail harmlessly.
int IgnoreError(Display *, XErrorEvent *)
{
    return 0;
}

// Upper bound of a wait in the event loop, so that conditions on the clock
// (a quiet spell) are seen in time.
constexpr auto LoopTick = std::chrono::milliseconds(2);

// FNV-1a over 64-bit words: a reading of a few megabytes in well under a millisecond.
std::uint64_t HashWords(const char *data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return hash;
}

} // namespace

ScreenWatch::ScreenWatch()
{
    m_display = ::XOpenDisplay(nullptr);
    if (m_display == nullptr)
        throw std::runtime_error("cannot connect to the X server");
    ::XSetErrorHandler(IgnoreError);
    m_root = DefaultRootWindow(m_display);
    int damageError = 0;
    int opcode = 0;
    int xtestEvent = 0;
    int xtestError = 0;
    int major = 0;
    int minor = 0;
    if (!::XDamageQueryExtension(m_display, &m_damageEvent, &damageError))
        throw std::runtime_error("the X server has no DAMAGE extension");
    if (!::XQueryExtension(m_display, "XTEST", &opcode, &xtestEvent, &xtestError)
        || !::XTestQueryExtension(m_display, &xtestEvent, &xtestError, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");
    m_pidAtom = ::XInternAtom(m_display, "_NET_WM_PID", False);
    m_nameAtom = ::XInternAtom(m_display, "_NET_WM_NAME", False);
    m_utf8Atom = ::XInternAtom(m_display, "UTF8_STRING", False);
    m_activeAtom = ::XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    m_wmCheckAtom = ::XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    if (!::XShmQueryExtension(m_display))
        throw std::runtime_error("the X server has no MIT-SHM extension");
    m_screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
    m_screenHeight = DisplayHeight(m_display, DefaultScreen(m_display));
    const auto bytes = static_cast<std::size_t>(m_screenWidth) * m_screenHeight * 4;
    m_shared.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_shared.shmid < 0)
        throw std::runtime_error("no shared memory for screen readings");
    m_shared.shmaddr = static_cast<char *>(::shmat(m_shared.shmid, nullptr, 0));
    // Removed once both sides have let go of it.
    ::shmctl(m_shared.shmid, IPC_RMID, nullptr);
    m_shared.readOnly = False;
    if (m_shared.shmaddr == reinterpret_cast<char *>(-1) || !::XShmAttach(m_display, &m_shared))
        throw std::runtime_error("cannot share memory with the X server");
    ::XSelectInput(m_display, m_root, SubstructureNotifyMask);
    ::XSync(m_display, False);
}

ScreenWatch::~ScreenWatch()
{
    ::XShmDetach(m_display, &m_shared);
    ::XCloseDisplay(m_display);
    ::shmdt(m_shared.shmaddr);
}

bool ScreenWatch::waitUntil(const std::function<bool()> &done, Clock::duration timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        while (XPending(m_display) > 0) {
            XEvent event;
            ::XNextEvent(m_display, &event);
            handle(event);
        }
        readDamaged();
        if (XQLength(m_display) > 0)
            continue;
        if (done())
            return true;
        Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        if (m_pollPeriod > Clock::duration::zero() && now >= m_nextPoll) {
            pollOnce();
            m_nextPoll = std::max(m_nextPoll + m_pollPeriod, now);
            continue;
        }
        Clock::time_point wake = std::min(deadline, now + LoopTick);
        if (m_pollPeriod > Clock::duration::zero())
            wake = std::min(wake, m_nextPoll);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(wait.count()));
    }
}

void ScreenWatch::pass(Clock::duration time)
{
    waitUntil([] { return false; }, time);
}

std::optional<std::string> ScreenWatch::property(Window window, Atom name, Atom type) const
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::optional<std::string> value;
    if (::XGetWindowProperty(m_display, window, name, 0, 4096, False, type, &actualType, &format,
                             &count, &after, &data)
            == Success
        && data != nullptr && actualType == type) {
        // Items of format 32 are longs on the client side.
        const std::size_t itemSize =
            format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        value.emplace(reinterpret_cast<const char *>(data), count * itemSize);
    }
    if (data != nullptr)
        ::XFree(data);
    return value;
}

std::optional<unsigned long> ScreenWatch::numberProperty(Window window, Atom name, Atom type) const
{
    const std::optional<std::string> value = property(window, name, type);
    if (!value || value->size() != sizeof(unsigned long))
        return std::nullopt;
    unsigned long number = 0;
    std::memcpy(&number, value->data(), sizeof number);
    return number;
}

bool ScreenWatch::windowManagerRunning() const
{
    return numberProperty(m_root, m_wmCheckAtom, XA_WINDOW).has_value();
}

void ScreenWatch::follow(pid_t pid)
{
    m_pid = pid;
    m_shownCount = 0;
    for (auto &[window, tracked] : m_windows)
        tracked.order = -1;
    m_polledPixels.reset();
    m_polledChange.reset();
    m_polledReadings = 0;
}

void ScreenWatch::pollScreen(Clock::duration period)
{
    m_pollPeriod = period;
    m_nextPoll = Clock::now();
}

void ScreenWatch::handle(const XEvent &event)
{
    switch (event.type) {
    case CreateNotify:
        if (event.xcreatewindow.parent == m_root)
            track(event.xcreatewindow.window, event.xcreatewindow.override_redirect != 0);
        break;
    case MapNotify:
        if (m_windows.contains(event.xmap.window))
            shown(event.xmap.window);
        break;
    case UnmapNotify:
        if (const auto found = m_windows.find(event.xunmap.window); found != m_windows.end())
            found->second.shown = false;
        break;
    case DestroyNotify:
        m_windows.erase(event.xdestroywindow.window);
        break;
    default:
        if (event.type == m_damageEvent + XDamageNotify) {
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            ::XDamageSubtract(m_display, damage.damage, None, None);
            if (const auto found = m_windows.find(damage.drawable); found != m_windows.end())
                found->second.damaged = true;
        }
        break;
    }
}

void ScreenWatch::track(Window window, bool overrideRedirect)
{
    Tracked &tracked = m_windows[window];
    tracked.overrideRedirect = overrideRedirect;
    ::XSelectInput(m_display, window, StructureNotifyMask);
    // It may have been shown before it was watched.
    XWindowAttributes attributes;
    if (::XGetWindowAttributes(m_display, window, &attributes) != 0
        && attributes.map_state == IsViewable)
        shown(window);
}

void ScreenWatch::shown(Window window)
{
    Tracked &tracked = m_windows[window];
    if (tracked.shown)
        return;
    tracked.shown = true;
    if (tracked.overrideRedirect || tracked.order >= 0 || windowPid(window) != m_pid)
        return;
    tracked.order = m_shownCount++;
    if (tracked.damage == 0)
        tracked.damage = ::XDamageCreate(m_display, window, XDamageReportNonEmpty);
    // Drawn before it was watched: the first reading is a change.
    tracked.pixels.reset();
    tracked.lastChange.reset();
    tracked.damaged = true;
}

std::optional<std::uint64_t> ScreenWatch::readPixels(Drawable drawable, int x, int y,
                                                     unsigned width, unsigned height)
{
    width = std::min(width, static_cast<unsigned>(m_screenWidth));
    height = std::min(height, static_cast<unsigned>(m_screenHeight));
    if (width == 0 || height == 0)
        return std::nullopt;
    const int screen = DefaultScreen(m_display);
    XImage *image = ::XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                      static_cast<unsigned>(DefaultDepth(m_display, screen)),
                                      ZPixmap, m_shared.shmaddr, &m_shared, width, height);
    if (image == nullptr)
        return std::nullopt;
    std::optional<std::uint64_t> hash;
    if (::XShmGetImage(m_display, drawable, image, x, y, AllPlanes))
        hash = HashWords(image->data, static_cast<std::size_t>(image->bytes_per_line) * height);
    image->data = nullptr; // the shared segment stays
    XDestroyImage(image);
    return hash;
}

void ScreenWatch::readDamaged()
{
    for (auto &[window, tracked] : m_windows) {
        if (!tracked.damaged)
            continue;
        tracked.damaged = false;
        if (tracked.order < 0 || !tracked.shown)
            continue;
        const Clock::time_point now = Clock::now();
        XWindowAttributes attributes;
        if (::XGetWindowAttributes(m_display, window, &attributes) == 0)
            continue;
        const auto pixels = readPixels(window, 0, 0, static_cast<unsigned>(attributes.width),
                                       static_cast<unsigned>(attributes.height));
        if (pixels && pixels != tracked.pixels) {
            tracked.pixels = pixels;
            tracked.lastChange = now;
        }
    }
}

void ScreenWatch::pollOnce()
{
    const std::optional<Window> window = mainWindow();
    if (!window)
        return;
    XWindowAttributes attributes;
    if (::XGetWindowAttributes(m_display, *window, &attributes) == 0)
        return;
    int x = 0;
    int y = 0;
    Window child = 0;
    ::XTranslateCoordinates(m_display, *window, m_root, 0, 0, &x, &y, &child);
    // The part of the window on the screen, read from the screen itself.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, m_screenWidth);
    const int bottom = std::min(y + attributes.height, m_screenHeight);
    if (right <= left || bottom <= top)
        return;
    const Clock::time_point now = Clock::now();
    const auto pixels = readPixels(m_root, left, top, static_cast<unsigned>(right - left),
                                   static_cast<unsigned>(bottom - top));
    ++m_polledReadings;
    if (pixels && pixels != m_polledPixels) {
        m_polledPixels = pixels;
        m_polledChange = now;
    }
}

std::optional<pid_t> ScreenWatch::windowPid(Window window) const
{
    const std::optional<unsigned long> pid = numberProperty(window, m_pidAtom, XA_CARDINAL);
    if (!pid)
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}

std::optional<Window> ScreenWatch::ownWindow(bool first) const
{
    for (const auto &[window, tracked] : m_windows) {
        if (tracked.shown && tracked.order >= 0 && (tracked.order == 0) == first)
            return window;
    }
    return std::nullopt;
}

std::optional<Window> ScreenWatch::mainWindow() const
{
    return ownWindow(true);
}

std::optional<Window> ScreenWatch::dialog() const
{
    return ownWindow(false);
}

bool ScreenWatch::isActive(Window window) const
{
    return numberProperty(m_root, m_activeAtom, XA_WINDOW) == window;
}

std::string ScreenWatch::caption(Window window) const
{
    return property(window, m_nameAtom, m_utf8Atom).value_or(std::string());
}

std::optional<Clock::time_point> ScreenWatch::lastChange() const
{
    const std::optional<Window> window = mainWindow();
    if (!window)
        return std::nullopt;
    return m_windows.at(*window).lastChange;
}

void ScreenWatch::sendKey(unsigned keycode, bool press)
{
    ::XTestFakeKeyEvent(m_display, keycode, press ? True : False, CurrentTime);
}

void ScreenWatch::pressKey(const char *keyName, bool withControl)
{
    const unsigned control = ::XKeysymToKeycode(m_display, XK_Control_L);
    const unsigned key = ::XKeysymToKeycode(m_display, ::XStringToKeysym(keyName));
    if (key == 0)
        throw std::runtime_error(std::string("no key ") + keyName);
    if (withControl)
        sendKey(control, true);
    sendKey(key, true);
    sendKey(key, false);
    if (withControl)
        sendKey(control, false);
    ::XFlush(m_display);
}

void ScreenWatch::type(const std::string &text)
{
    const unsigned shift = ::XKeysymToKeycode(m_display, XK_Shift_L);
    for (const char c : text) {
        // Printable ASCII characters are their own key symbols.
        const auto symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
        const unsigned key = ::XKeysymToKeycode(m_display, symbol);
        if (c < 0x20 || c > 0x7e || key == 0)
            throw std::runtime_error(std::string("cannot type '") + c + "'");
        const bool shifted =
            ::XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(key), 0, 0) != symbol;
        if (shifted)
            sendKey(shift, true);
        sendKey(key, true);
        sendKey(key, false);
        if (shifted)
            sendKey(shift, false);
    }
    ::XFlush(m_display);
}

void ScreenWatch::movePointerAside()
{
    ::XTestFakeMotionEvent(m_display, 0, m_screenWidth - 1, m_screenHeight - 1, CurrentTime);
    ::XFlush(m_display);
}

} // namespace process
