#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The row labels of a grid as UTF-8, 16 bytes a row: a label of up to 15
// bytes (every time label of a logger file) is held inline, half the room of
// a std::string and a plain copy to set; a longer one is kept aside. Labels
// of different rows may be set on different threads.
class RowLabels {
public:
    std::size_t size() const { return m_slots.size(); }
    std::size_t capacity() const { return m_slots.capacity(); }
    void reserve(std::size_t count) { m_slots.reserve(count); }
    // New labels are empty.
    void resize(std::size_t count);
    void shrink_to_fit() { m_slots.shrink_to_fit(); }

    void assign(std::size_t index, std::string_view text)
    {
        Slot &slot = m_slots[index];
        if (text.size() > InlineBytes || slot.size == Long) {
            assignAside(index, text);
            return;
        }
        std::memcpy(slot.text, text.data(), text.size());
        slot.size = static_cast<std::uint8_t>(text.size());
    }
    std::string_view operator[](std::size_t index) const;

private:
    static constexpr std::size_t InlineBytes = 15;
    static constexpr std::uint8_t Long = 0xFF; // the label is in m_long

    struct Slot {
        char text[InlineBytes];
        std::uint8_t size;
    };

    void assignAside(std::size_t index, std::string_view text);

    std::vector<Slot> m_slots;
    std::unordered_map<std::size_t, std::string> m_long; // by index
    std::mutex m_longGuard; // for setting labels on several threads
};
