#include "VTCommon/VTPoolObjRef.hpp"

#include <atomic>

namespace {
std::atomic<VTDisplayableProc> g_displayable{nullptr};
}  // namespace

void VTPoolObjRefSetDisplayableProc(VTDisplayableProc proc) { g_displayable = proc; }

VTPoolObjRef& VTPoolObjRef::operator=(const VTPoolObjRef& other)
{
    m_poolId = other.m_poolId;
    m_objectId = other.m_objectId;
    return *this;
}

bool VTPoolObjRef::operator==(const VTPoolObjRef& other) const { return GetKey() == other.GetKey(); }
bool VTPoolObjRef::operator!=(const VTPoolObjRef& other) const { return GetKey() != other.GetKey(); }
bool VTPoolObjRef::operator<(const VTPoolObjRef& other) const { return GetKey() < other.GetKey(); }
bool VTPoolObjRef::operator>(const VTPoolObjRef& other) const { return GetKey() > other.GetKey(); }
bool VTPoolObjRef::operator<=(const VTPoolObjRef& other) const { return GetKey() <= other.GetKey(); }
bool VTPoolObjRef::operator>=(const VTPoolObjRef& other) const { return GetKey() >= other.GetKey(); }

bool VTPoolObjRef::IsDisplayable() const
{
    if (m_poolId == kNone)
        return false;
    VTDisplayableProc proc = g_displayable.load();
    return proc != nullptr && proc(m_poolId, m_objectId);
}
