#include "VTLayoutManager/VTScrollBar.hpp"

#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTObjectPool.hpp"

void VTScrollBar::Attach(VTObjectPool* pool, std::uint16_t containerId, std::uint16_t trackId, std::uint16_t thumbId,
                         std::uint16_t previousId, std::uint16_t nextId, std::uint16_t visibleRows)
{
    if (pool == nullptr)
        return;
    auto* container = dynamic_cast<VTContainer*>(pool->GetContainer(containerId));
    auto* previous = dynamic_cast<VTDisplayable*>(pool->GetButtonOrKey(previousId));
    auto* next = dynamic_cast<VTDisplayable*>(pool->GetButtonOrKey(nextId));
    if (container == nullptr || previous == nullptr || next == nullptr || pool->GetRectangle(thumbId) == nullptr)
        return;
    m_pool = pool;
    m_containerId = containerId;
    m_trackId = trackId;
    m_thumbId = thumbId;
    m_previousId = previousId;
    m_nextId = nextId;
    m_visibleRows = visibleRows;
    std::int32_t previousX = 0;
    std::int32_t previousY = 0;
    std::int32_t nextX = 0;
    std::int32_t nextY = 0;
    // Where the arrows stand whether or not the bar is shown at the moment.
    container->VTParent::FindObjectPosition(previousId, previousX, previousY);
    container->VTParent::FindObjectPosition(nextId, nextX, nextY);
    // The space between the arrows, as wide as the upper one.
    const std::int32_t top = previousY + previous->GetHeight();
    m_track = VTRect(previousX, top, previous->GetWidth(), nextY - top);
    Update();
}

void VTScrollBar::SetPosition(std::uint16_t position)
{
    if (m_pool == nullptr)
        return;
    m_position = position;
    Update();
}

void VTScrollBar::SetItemCount(std::uint16_t count)
{
    if (m_pool == nullptr)
        return;
    m_itemCount = count;
    Update();
}

void VTScrollBar::RemoveItem()
{
    if (m_pool == nullptr)
        return;
    if (m_itemCount > 0)
        --m_itemCount;
    Update();
}

void VTScrollBar::Update()
{
    if (m_pool == nullptr)
        return;
    auto* container = dynamic_cast<VTContainer*>(m_pool->GetContainer(m_containerId));
    auto* thumb = dynamic_cast<VTDisplayable*>(m_pool->GetRectangle(m_thumbId));
    if (container == nullptr || thumb == nullptr)
        return;
    if (m_itemCount == 0) {
        m_position = 0;
        m_topItem = 0;
        container->SetShown(false);
        return;
    }
    if (m_position >= m_itemCount)
        m_position = static_cast<std::uint16_t>(m_itemCount - 1);
    // Starting beyond the list puts the position in the last row of its page.
    m_topItem = m_itemCount;
    VTRect rect;
    VTRect::GetScrollThumbRect(rect, m_track, m_itemCount, m_visibleRows, m_position, m_topItem);
    thumb->ChangeSize(static_cast<std::uint16_t>(rect.GetWidth()), static_cast<std::uint16_t>(rect.GetHeight()));
    container->ChangeChildY(m_thumbId, static_cast<std::int16_t>(rect.GetY()));
    container->SetShown(true);
}
