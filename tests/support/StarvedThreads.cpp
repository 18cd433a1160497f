#include "StarvedThreads.h"

#include <system_error>
#include <utility>

namespace logger::test {

std::jthread StarvedThreadStarter::start(std::function<void()> body) const
{
    const std::size_t number = ++m_startCount;
    if (m_starts == ThreadStarts::AllFail
        || (m_starts == ThreadStarts::EverySecondFails && number % 2 == 0))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread start refused by a test");
    return detail::StartThread(std::move(body));
}

} // namespace logger::test
