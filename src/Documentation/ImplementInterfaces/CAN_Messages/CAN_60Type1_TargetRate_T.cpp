/*
 * Wraps a received target rate after checking its set and type ids, or starts an outgoing one of
 * length 8; the header's getters decode the payload on each call.
 */
#include "CAN_Messages/CAN_60Type1_TargetRate_T.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_60Type1_TargetRate_T";
} // namespace

CAN_60Type1_TargetRate_T::CAN_60Type1_TargetRate_T(const CAN_MessageBase& message) : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_60_ID, CAN_60_TARGET_RATE, kSource);
}

CAN_60Type1_TargetRate_T::CAN_60Type1_TargetRate_T() : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_60_ID, CAN_60_TARGET_RATE, 8);
}
