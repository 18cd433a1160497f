#include "ViewHistory.h"

void ViewHistory::leave(RowRange left, Step step)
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

std::optional<RowRange> ViewHistory::back()
{
    m_lastStep.reset();
    if (m_views.empty())
        return std::nullopt;
    const RowRange view = m_views.back();
    m_views.pop_back();
    return view;
}

void ViewHistory::clear()
{
    m_views.clear();
    m_lastStep.reset();
}
