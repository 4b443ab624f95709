#include "VTObjects/VTScreenItem.hpp"

#include "VTObjects/VTObjectServices.hpp"

bool VTScreenItem::AcceptsInput() const
{
    if (m_selectable != 0)
        return true;
    if (!VTIsDropDownOpen())
        return false;
    return IsListItem() || m_reference == VTOpenDropDownRecord();
}

VTScreenItemList::VTScreenItemList(std::uint32_t capacity)
    : m_capacity(capacity), m_items(std::make_unique<VTScreenItem[]>(capacity))
{
}

bool VTScreenItemList::Add(const VTScreenItem& item)
{
    if (m_count >= m_capacity)
        return false;
    m_items[m_count++] = item;
    return true;
}

VTScreenItem* VTScreenItemList::GetItem(std::uint32_t index)
{
    return index < m_count ? &m_items[index] : nullptr;
}

const VTScreenItem* VTScreenItemList::GetItem(std::uint32_t index) const
{
    return index < m_count ? &m_items[index] : nullptr;
}
