#include "RowLabels.h"

#include <logger/Parallel.h>

#include <algorithm>

void RowLabels::resize(std::size_t count)
{
    std::erase_if(m_long, [count](const auto &entry) { return entry.first >= count; });
    const std::size_t kept = m_slots.size();
    m_slots.resize(count);
    if (count > kept) {
        logger::ForEachPart(count - kept, [this, kept](std::size_t begin, std::size_t end) {
            std::fill(m_slots.begin() + static_cast<std::ptrdiff_t>(kept + begin),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(kept + end), Slot{});
        });
    }
}

// A label that is too long to be held inline, or one in place of such a label.
void RowLabels::assignAside(std::size_t index, std::string_view text)
{
    Slot &slot = m_slots[index];
    const std::lock_guard lock(m_longGuard);
    if (text.size() > InlineBytes) {
        m_long.insert_or_assign(index, std::string(text));
        slot.size = Long;
        return;
    }
    if (slot.size == Long)
        m_long.erase(index);
    std::memcpy(slot.text, text.data(), text.size());
    slot.size = static_cast<std::uint8_t>(text.size());
}

std::string_view RowLabels::operator[](std::size_t index) const
{
    const Slot &slot = m_slots[index];
    if (slot.size == Long)
        return m_long.at(index);
    return {slot.text, slot.size};
}
