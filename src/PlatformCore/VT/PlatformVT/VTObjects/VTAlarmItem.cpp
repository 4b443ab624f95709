#include "VTObjects/VTAlarmItem.hpp"

#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTWorkingSet.hpp"

void VTAlarmItem::ShowAlarmMask() const
{
    VTObjectServices* services = VTGetObjectServices();
    VTObjectPool* pool = services != nullptr ? services->GetObjectPool(m_poolId) : nullptr;
    if (pool == nullptr)
        return;
    if (auto* workingSet = dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()))
        workingSet->OnChangeActiveMask(m_maskId);
}

bool VTAlarmItem::Precedes(const VTAlarmItem& a, const VTAlarmItem& b)
{
    if (a.m_priority != b.m_priority)
        return a.m_priority > b.m_priority;
    return a.m_timeStamp < b.m_timeStamp;
}

bool VTAlarmItem::Follows(const VTAlarmItem& a, const VTAlarmItem& b)
{
    if (a.m_priority != b.m_priority)
        return a.m_priority < b.m_priority;
    return a.m_timeStamp > b.m_timeStamp;
}

bool VTAlarmItem::Equals(const VTAlarmItem& a, const VTAlarmItem& b)
{
    return a.m_poolId == b.m_poolId && a.m_maskId == b.m_maskId && a.m_timeStamp == b.m_timeStamp &&
           a.m_priority == b.m_priority && a.m_key == b.m_key;
}
