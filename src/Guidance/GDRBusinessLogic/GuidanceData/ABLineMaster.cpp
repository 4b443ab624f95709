/*
 * Resets the shared line and reports its message type and sizes, the update size being that of the
 * message rather than the object.
 */
#include "GuidanceData/ABLineMaster.hpp"

#include "GuidanceData/GuidanceMessages.hpp"

ABLineMaster::ABLineMaster() { PrepareUpdateMessage(); }

void ABLineMaster::Clear()
{
    // Held over the whole reset, so another task's accessor cannot see a half-cleared line.
    Lock();
    PrepareUpdateMessage();
    m_changed = 0;
    m_method = 0;
    m_northShift = 0.0;
    m_eastShift = 0.0;
    m_line.Reset();
    Unlock();
}

std::uint32_t ABLineMaster::GetMessageType() const { return MT_AB_LINE_DATA; }
std::uint32_t ABLineMaster::GetObjectSize() const { return sizeof(ABLineMaster); }
std::uint32_t ABLineMaster::GetUpdateSize() const { return sizeof(GuidanceMasterMessage); }
