#include "CAN_Messages/CAN_61Type6_MeterConfigExt_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type6_MeterConfigExt_T";
} // namespace

CAN_61Type6_MeterConfigExt_T::CAN_61Type6_MeterConfigExt_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_METER_CONFIG_EXT, kSource);
}
