#pragma once

#include "UnwrittenAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The row labels of a grid as UTF-8, 16 bytes a row: a label of up to 15
// bytes (every time label of a logger file) is held inline, a longer one
// aside. Labels of different rows may be set on different threads. Not
// std::string, which takes 16 bytes more a row (the benchmark's heap per
// record) and 1.6 times as long to set (SetRowLabels), nor logger::TimeLabel,
// whose constructor from text is a call into the library for every label:
// 1.8 times as long.
class RowLabels {
public:
    std::size_t size() const { return m_slots.size(); }
    std::size_t capacity() const { return m_slots.capacity(); }
    void reserve(std::size_t count) { m_slots.reserve(count); }
    // New labels are empty; many are emptied in parts at once.
    void resize(std::size_t count);
    void shrink_to_fit() { m_slots.shrink_to_fit(); }

    void assign(std::size_t index, std::string_view text)
    {
        Slot &slot = m_slots[index];
        if (text.size() > InlineBytes || slot.size == Long) {
            assignAside(index, text);
            return;
        }
        CopyShort(slot.text, text);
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

    // Up to InlineBytes bytes in two overlapping copies of fixed size, which
    // the compiler makes as plain moves rather than a call to memcpy for each
    // of a million labels (SetRowLabels).
    static void CopyShort(char *to, std::string_view text)
    {
        const std::size_t n = text.size();
        const char *from = text.data();
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }

    std::vector<Slot, UnwrittenAllocator<Slot>> m_slots;
    std::unordered_map<std::size_t, std::string> m_long; // by index
    std::mutex m_longGuard;                              // for setting labels on several threads
};
