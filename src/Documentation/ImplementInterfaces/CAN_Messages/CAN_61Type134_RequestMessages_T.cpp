/*
 * Builds the set 61 message request, by copying a received frame and checking its ids or by
 * preparing an outgoing frame at full payload length, however few types are requested.
 */
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type134_RequestMessages_T";
} // namespace

CAN_61Type134_RequestMessages_T::CAN_61Type134_RequestMessages_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_REQUEST_MESSAGES, kSource);
}

CAN_61Type134_RequestMessages_T::CAN_61Type134_RequestMessages_T()
    : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_61_ID, CAN_61_REQUEST_MESSAGES, CAN_PAYLOAD_SIZE);
}
