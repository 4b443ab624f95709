/*
 * Checks a received machine information frame and derives the meter count from its meter bits.
 */
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"

#include <bit>

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type1_MachineInfo_T";
} // namespace

CAN_61Type1_MachineInfo_T::CAN_61Type1_MachineInfo_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_MACHINE_INFO, kSource);
}

std::uint8_t CAN_61Type1_MachineInfo_T::GetMeterCount() const
{
    // The mask keeps bits 0 to 3, so the count is 0 to 4: byte 6 of 0xF5 gives mask 0x05 and 2
    // meters.
    return static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(GetMeterMask())));
}
