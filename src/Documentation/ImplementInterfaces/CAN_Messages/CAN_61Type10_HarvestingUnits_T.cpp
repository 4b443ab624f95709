/*
 * Copies a received harvest units frame and checks that it carries the expected set and type; the
 * getters then read the copy.
 */
#include "CAN_Messages/CAN_61Type10_HarvestingUnits_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type10_HarvestingUnits_T";
} // namespace

CAN_61Type10_HarvestingUnits_T::CAN_61Type10_HarvestingUnits_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_HARVEST_UNITS, kSource);
}
