#include "CAN_Messages/CAN_61Type8_SelectedCrop_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type8_SelectedCrop_T";
} // namespace

CAN_61Type8_SelectedCrop_T::CAN_61Type8_SelectedCrop_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_CROP, kSource);
}

CAN_61Type8_SelectedCrop_T::CAN_61Type8_SelectedCrop_T()
    : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_61_ID, CAN_61_CROP, 2);
}
