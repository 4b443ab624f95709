/*
 * Builds the implement width request, either by copying a received frame and checking its ids or
 * as an outgoing frame of length 2, which leaves no room for parameters after set and type.
 */
#include "CAN_Messages/CAN_61Type131_RequestImplementWidth_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type131_RequestImplementWidth_T";
} // namespace

CAN_61Type131_RequestImplementWidth_T::CAN_61Type131_RequestImplementWidth_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_REQUEST_IMPLEMENT_WIDTH, kSource);
}

CAN_61Type131_RequestImplementWidth_T::CAN_61Type131_RequestImplementWidth_T()
    : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_61_ID, CAN_61_REQUEST_IMPLEMENT_WIDTH, 2);
}
