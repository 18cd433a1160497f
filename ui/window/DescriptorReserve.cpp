#include "DescriptorReserve.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <array>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace DescriptorReserve {

namespace {

// Larger than any one need, so that the dialog finds its room even after a
// cache it opened in the reserve's room stays open. Fixed arrays: taking
// and giving back allocate nothing, and so cannot fail for memory.
constexpr std::size_t ReserveSize = 16;
static_assert(DialogNeeds <= static_cast<int>(ReserveSize));

std::array<int, ReserveSize> reserve;
std::size_t reserved = 0;
int lentScopes = 0;
bool installed = false;

int openSpare() noexcept
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void take() noexcept
{
    if (!installed || lentScopes > 0)
        return;
    while (reserved < ReserveSize) {
        const int descriptor = openSpare();
        if (descriptor < 0)
            return;
        reserve[reserved++] = descriptor;
    }
}

void giveBack() noexcept
{
    for (std::size_t i = 0; i < reserved; ++i)
        ::close(reserve[i]);
    reserved = 0;
}

// The pixels of an exposed or resized window are made while its event is
// handled; the reserve comes back once the event loop turns again.
class WindowWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Expose || event->type() == QEvent::Resize)
            && watched->isWindowType()) {
            giveBack();
            if (!m_takeQueued) {
                // Short of memory the reserve stays given back until the
                // next such event: no exception may leave an event filter.
                try {
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_takeQueued = false;
                            take();
                        },
                        Qt::QueuedConnection);
                    m_takeQueued = true;
                } catch (const std::bad_alloc &) {
                }
            }
        }
        return false;
    }

private:
    bool m_takeQueued = false;
};

void watchWindows()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new WindowWatch(application));
}

} // namespace

void install()
{
    if (installed)
        return;
    installed = true;
    take();
    // Now where the application object exists, else when it is made.
    qAddPreRoutine(watchWindows);
}

Lent::Lent()
{
    ++lentScopes;
    giveBack();
}

Lent::~Lent()
{
    --lentScopes;
    take();
}

bool hasRoom(int count)
{
    std::array<int, ReserveSize> probes;
    const std::size_t wanted = std::min(static_cast<std::size_t>(std::max(count, 0)), ReserveSize);
    std::size_t opened = 0;
    while (opened < wanted) {
        const int descriptor = openSpare();
        if (descriptor < 0)
            break;
        probes[opened++] = descriptor;
    }
    for (std::size_t i = 0; i < opened; ++i)
        ::close(probes[i]);
    return opened == wanted;
}

} // namespace DescriptorReserve

#else

namespace DescriptorReserve {

void install()
{}
Lent::Lent() = default;
Lent::~Lent() = default;
bool hasRoom(int)
{
    return true;
}

} // namespace DescriptorReserve

#endif
