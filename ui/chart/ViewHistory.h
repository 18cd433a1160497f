#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// How the user left a view: wheel notches, key presses of a pan and wheel
// notches over a value axis each run together; jumps stand alone.
enum class ViewStep { Zoom, Pan, ValueZoom, Jump };

// The views the user left, so that the previous one can be taken back. Steps
// of one kind in a row count as one; the oldest views go once there are many.
template <class View>
class ViewHistory {
public:
    using Step = ViewStep;
    static constexpr std::size_t MaxViews = 100;

    // Before a step away from `left`.
    void leave(const View &left, Step step)
    {
        if (step != Step::Jump && m_lastStep == step && !m_views.empty())
            return;
        if (!m_views.empty() && m_views.back() == left) {
            m_lastStep = step;
            return;
        }
        if (m_views.size() == MaxViews)
            m_views.erase(m_views.begin());
        m_views.push_back(left);
        m_lastStep = step;
    }
    // The view before the last step, taken out; nullopt when there is none.
    std::optional<View> back()
    {
        m_lastStep.reset();
        if (m_views.empty())
            return std::nullopt;
        const View view = m_views.back();
        m_views.pop_back();
        return view;
    }
    bool empty() const { return m_views.empty(); }
    void clear()
    {
        m_views.clear();
        m_lastStep.reset();
    }

private:
    std::vector<View> m_views;
    std::optional<Step> m_lastStep; // merges into the view noted last
};
