/*
 * Builds the one-time message request in two ways: from a received frame, whose set and type ids
 * are then checked, or as a full-length outgoing frame that the header's setters fill in.
 */
#include "CAN_Messages/CAN_60Type136_RequestMessages_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_60Type136_RequestMessages_T";
} // namespace

CAN_60Type136_RequestMessages_T::CAN_60Type136_RequestMessages_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_60_ID, CAN_60_REQUEST_MESSAGES, kSource);
}

CAN_60Type136_RequestMessages_T::CAN_60Type136_RequestMessages_T()
    : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_60_ID, CAN_60_REQUEST_MESSAGES, CAN_PAYLOAD_SIZE);
}
