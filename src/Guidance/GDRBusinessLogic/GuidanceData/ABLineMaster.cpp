#include "GuidanceData/ABLineMaster.hpp"

#include "GuidanceData/GuidanceMessages.hpp"

ABLineMaster::ABLineMaster() { PrepareUpdateMessage(); }

void ABLineMaster::Clear()
{
    Lock();
    PrepareUpdateMessage();
    changed = 0;
    method = 0;
    northShift = 0.0;
    eastShift = 0.0;
    line.Reset();
    Unlock();
}

std::uint32_t ABLineMaster::GetMessageType() const { return MT_AB_LINE_DATA; }
std::uint32_t ABLineMaster::GetObjectSize() const { return sizeof(ABLineMaster); }
std::uint32_t ABLineMaster::GetUpdateSize() const { return sizeof(GuidanceMasterMessage); }
