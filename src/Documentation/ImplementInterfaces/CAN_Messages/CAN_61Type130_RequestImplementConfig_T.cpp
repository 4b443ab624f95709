/*
 * Builds the implement configuration request, from a received frame with its ids checked or as a
 * new outgoing one, which is complete once constructed: its two bytes are the set and type.
 */
#include "CAN_Messages/CAN_61Type130_RequestImplementConfig_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type130_RequestImplementConfig_T";
} // namespace

CAN_61Type130_RequestImplementConfig_T::CAN_61Type130_RequestImplementConfig_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_REQUEST_IMPLEMENT_CONFIG, kSource);
}

CAN_61Type130_RequestImplementConfig_T::CAN_61Type130_RequestImplementConfig_T()
    : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_61_ID, CAN_61_REQUEST_IMPLEMENT_CONFIG, 2);
}
