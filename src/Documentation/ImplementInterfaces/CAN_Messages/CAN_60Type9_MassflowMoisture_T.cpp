/*
 * Copies a received mass flow and moisture frame and checks its set and type ids; the values stay
 * raw for the header's getters.
 */
#include "CAN_Messages/CAN_60Type9_MassflowMoisture_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_60Type9_MassflowMoisture_T";
} // namespace

CAN_60Type9_MassflowMoisture_T::CAN_60Type9_MassflowMoisture_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_60_ID, CAN_60_MASSFLOW_MOISTURE, kSource);
}
