#include "GuidanceData/CircleMaster.hpp"

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"

CircleMaster::CircleMaster() { PrepareUpdateMessage(); }

void CircleMaster::Clear()
{
    Lock();
    PrepareUpdateMessage();
    m_changed = 0;
    m_method = 0;
    m_circle.Reset();
    Unlock();
}

std::uint32_t CircleMaster::GetMessageType() const { return MT_CIRCLE_DATA; }
std::uint32_t CircleMaster::GetObjectSize() const { return sizeof(CircleMaster); }
std::uint32_t CircleMaster::GetUpdateSize() const { return sizeof(GuidanceMasterMessage); }
