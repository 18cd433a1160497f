#include <logger/Parallel.h>

#include <atomic>
#include <memory>
#include <utility>

#include <pthread.h>
#include <sched.h>

namespace logger::detail {

std::jthread StartThread(std::function<void()> body)
{
    // Not every POSIX system has affinity masks.
#ifdef CPU_COUNT
    cpu_set_t usable;
    const int here = ::sched_getcpu();
    if (here >= 0 && ::sched_getaffinity(0, sizeof usable, &usable) == 0
        && CPU_ISSET(here, &usable) && CPU_COUNT(&usable) > 1) {
        // The thread waits for the move before it allows itself every core
        // again; a move after that would keep it off this core for good.
        const auto placed = std::make_shared<std::atomic<bool>>(false);
        std::jthread thread([body = std::move(body), usable, placed] {
            placed->wait(false);
            ::sched_setaffinity(0, sizeof usable, &usable);
            body();
        });
        cpu_set_t elsewhere = usable;
        CPU_CLR(here, &elsewhere);
        ::pthread_setaffinity_np(thread.native_handle(), sizeof elsewhere, &elsewhere);
        placed->store(true);
        placed->notify_one();
        return thread;
    }
#endif
    return std::jthread(std::move(body));
}

} // namespace logger::detail
