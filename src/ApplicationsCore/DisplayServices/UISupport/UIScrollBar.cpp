#include "UISupport/UIScrollBar.hpp"

#include <cstdlib>

#include "MessageLibrary/VTRect.hpp"
#include "UISupport/UIManager.hpp"

UIScrollBar::UIScrollBar(std::uint16_t parentId, int trackHeight, std::uint16_t thumbId, bool firstRowMode)
    : m_parent(parentId), m_trackHeight(trackHeight), m_firstRowMode(firstRowMode), m_thumb(thumbId)
{
}

void UIScrollBar::Update(int position, int itemCount, int visibleRows)
{
    if (m_firstRowMode)
        m_topRow = itemCount;
    VTRect thumb;
    VTRect::GetScrollThumbRect(thumb, VTRect(0, 0, kTrackWidth, m_trackHeight), itemCount, visibleRows, position,
                               m_topRow);
    SetThumbHeight(static_cast<std::uint16_t>(thumb.GetHeight()));
    MoveThumbTo(thumb.GetHeight() > 0 ? thumb.GetY() : 0);
}

void UIScrollBar::SetThumbHeight(std::uint16_t height)
{
    if (height == m_thumbHeight)
        return;
    m_thumbHeight = height;
    if (!HasThumb())
        return;
    UIManager::ChangeRectangleHeight(kx3::PoolObject<kx3::VTType::Rectangle>{m_thumb}, height);
}

void UIScrollBar::MoveThumbTo(int offset)
{
    const int d = offset - m_thumbOffset;
    if (d == 0)
        return;
    if (!HasThumb()) {
        m_thumbOffset = offset;
        return;
    }
    const int sign = d < 0 ? -1 : 1;
    for (int steps = std::abs(d) / kMaxStep; steps > 0; --steps)
        UIManager::ChangeChildLocation(m_parent, m_thumb, 0, sign * kMaxStep);
    if (const int rest = std::abs(d) % kMaxStep; rest != 0)
        UIManager::ChangeChildLocation(m_parent, m_thumb, 0, sign * rest);
    m_thumbOffset = offset;
}
