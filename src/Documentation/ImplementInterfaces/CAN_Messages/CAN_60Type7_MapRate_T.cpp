/*
 * Wraps a received prescription rate after checking its ids, or starts an outgoing one for the
 * setters to complete.
 */
#include "CAN_Messages/CAN_60Type7_MapRate_T.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_60Type7_MapRate_T";
} // namespace

CAN_60Type7_MapRate_T::CAN_60Type7_MapRate_T(const CAN_MessageBase& message) : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_60_ID, CAN_60_MAP_RATE, kSource);
}

CAN_60Type7_MapRate_T::CAN_60Type7_MapRate_T() : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_60_ID, CAN_60_MAP_RATE, 8);
    // Names the display as source even if the sender never calls SetRateSource; a later call
    // replaces it.
    SetByte(CAN_DATA_7, CAN_ADDRESS_DISPLAY);
}
