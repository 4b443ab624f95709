/*
 * Builds the machine information request, from a received frame with its ids checked or as a new
 * outgoing one. Length 2 covers just the set and type, so it carries no parameters.
 */
#include "CAN_Messages/CAN_61Type129_RequestMachineInfo_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type129_RequestMachineInfo_T";
} // namespace

CAN_61Type129_RequestMachineInfo_T::CAN_61Type129_RequestMachineInfo_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_REQUEST_MACHINE_INFO, kSource);
}

CAN_61Type129_RequestMachineInfo_T::CAN_61Type129_RequestMachineInfo_T()
    : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_61_ID, CAN_61_REQUEST_MACHINE_INFO, 2);
}
