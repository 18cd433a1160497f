#include "RowLabels.h"

#include <logger/Parallel.h>

#include <algorithm>

void RowLabels::resize(std::size_t count, const logger::Parallelism &parallelism)
{
    std::erase_if(m_aside, [count](const auto &entry) { return entry.first >= count; });
    m_asideCount = m_aside.size();
    const std::size_t kept = m_slots.size();
    m_slots.resize(count);
    if (count > kept) {
        logger::ForEachPart(
            count - kept,
            [this, kept](std::size_t begin, std::size_t end) {
                std::fill(m_slots.begin() + static_cast<std::ptrdiff_t>(kept + begin),
                          m_slots.begin() + static_cast<std::ptrdiff_t>(kept + end),
                          logger::TimeLabel{});
            },
            parallelism);
    }
}

void RowLabels::assignAside(std::size_t index, std::string_view text)
{
    logger::TimeLabel &slot = m_slots[index];
    const std::lock_guard lock(m_asideGuard);
    if (slot.assign(text)) {
        m_aside.erase(index);
    } else {
        m_aside.insert_or_assign(index, std::string(text));
        slot = logger::TimeLabel{};
    }
    m_asideCount = m_aside.size();
}

std::string_view RowLabels::operator[](std::size_t index) const
{
    const logger::TimeLabel &slot = m_slots[index];
    if (slot.size() == 0 && m_asideCount.load(std::memory_order_relaxed) != 0) {
        if (const auto aside = m_aside.find(index); aside != m_aside.end())
            return aside->second;
    }
    return slot.view();
}
