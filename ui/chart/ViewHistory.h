#pragma once

#include "VisibleRange.h"

#include <cstddef>
#include <optional>
#include <vector>

// The views the user left, so that the previous one can be taken back. Steps
// of one kind in a row (wheel notches, key presses of a pan) count as one;
// the oldest views go once there are many.
class ViewHistory {
public:
    enum class Step { Zoom, Pan, Jump };
    static constexpr std::size_t MaxViews = 100;

    // Before a step away from `left`.
    void leave(RowRange left, Step step);
    // The view before the last step, taken out; nullopt when there is none.
    std::optional<RowRange> back();
    bool empty() const { return m_views.empty(); }
    void clear();

private:
    std::vector<RowRange> m_views;
    std::optional<Step> m_lastStep; // merges into the view noted last
};
