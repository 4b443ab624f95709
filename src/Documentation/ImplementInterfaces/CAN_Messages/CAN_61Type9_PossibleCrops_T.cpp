#include "CAN_Messages/CAN_61Type9_PossibleCrops_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type9_PossibleCrops_T";
} // namespace

CAN_61Type9_PossibleCrops_T::CAN_61Type9_PossibleCrops_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_POSSIBLE_CROP, kSource);
}
