#include "RowLabels.h"

void RowLabels::resize(std::size_t count)
{
    std::erase_if(m_long, [count](const auto &entry) { return entry.first >= count; });
    m_slots.resize(count, Slot{});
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
