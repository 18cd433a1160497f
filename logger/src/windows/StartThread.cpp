#include <logger/Parallel.h>

#include <utility>

namespace logger::detail {

// Windows' scheduler is left to place the thread.
std::jthread StartThread(std::function<void()> body)
{
    return std::jthread(std::move(body));
}

} // namespace logger::detail
