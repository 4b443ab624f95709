#include "VIObjects/VIListerItem.hpp"

std::uint32_t VIListerItem::SetFlag(VILister*, bool flag)
{
    m_flag = flag;
    return 0;
}

std::uint32_t VIListerItem::SetObjectId(VILister*, VIListerDisplayEntry*, std::uint16_t objectId)
{
    m_objectId = objectId;
    return 0;
}

std::uint32_t VIListerItem::OnItemChanged() { return 0; }
