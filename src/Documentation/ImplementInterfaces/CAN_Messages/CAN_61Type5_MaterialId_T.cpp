#include "CAN_Messages/CAN_61Type5_MaterialId_T.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type5_MaterialId_T";
} // namespace

CAN_61Type5_MaterialId_T::CAN_61Type5_MaterialId_T(const CAN_MessageBase& message) : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_MATERIAL_ID, kSource);
}
