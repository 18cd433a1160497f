#pragma once

#include "UnwrittenAllocator.h"

#include <logger/Parallel.h>
#include <logger/TimeLabel.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The row labels of a grid as UTF-8, 16 bytes a row: a label of up to 15
// bytes (every time label of a logger file) is held inline as the library's
// own time labels are, a longer one aside. Labels of different rows may be set
// on different threads. Not std::string, which takes 16 bytes more a row (the
// benchmark's heap per record) and 1.6 times as long to set (SetRowLabels).
class RowLabels {
public:
    std::size_t size() const { return m_slots.size(); }
    std::size_t capacity() const { return m_slots.capacity(); }
    void reserve(std::size_t count) { m_slots.reserve(count); }
    // New labels are empty; many are emptied in parts at once.
    void resize(std::size_t count, const logger::Parallelism &parallelism = {});
    void shrink_to_fit() { m_slots.shrink_to_fit(); }

    // A time label of the library, which always fits its slot.
    void assign(std::size_t index, const logger::TimeLabel &label)
    {
        if (m_asideCount.load(std::memory_order_relaxed) == 0)
            m_slots[index] = label;
        else
            assignAside(index, label.view());
    }
    void assign(std::size_t index, std::string_view text)
    {
        // While no label is held aside, no slot can stand for one.
        if (m_asideCount.load(std::memory_order_relaxed) == 0 && m_slots[index].assign(text))
            return;
        assignAside(index, text);
    }
    std::string_view operator[](std::size_t index) const;
    // The slots themselves, where time labels may be copied straight in
    // while no label is held aside; null otherwise.
    logger::TimeLabel *inlineSlots()
    {
        return m_asideCount.load(std::memory_order_relaxed) == 0 ? m_slots.data() : nullptr;
    }

private:
    // A label too long for its slot, or one in place of such a label.
    void assignAside(std::size_t index, std::string_view text);

    // The slot of a label held aside is empty.
    std::vector<logger::TimeLabel, UnwrittenAllocator<logger::TimeLabel>> m_slots;
    std::unordered_map<std::size_t, std::string> m_aside; // by index
    std::atomic<std::size_t> m_asideCount = 0;            // m_aside.size(), read without the lock
    std::mutex m_asideGuard;                              // for setting labels on several threads
};
