#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type4_MeterConfig_T";
// The offset word stands for the offset in mm + 32128; 0 means none.
constexpr std::uint16_t kOffsetZero = 32128;
constexpr std::uint16_t kOffsetLargest = 64255;
} // namespace

CAN_61Type4_MeterConfig_T::CAN_61Type4_MeterConfig_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_METER_CONFIG, kSource);
}

bool CAN_61Type4_MeterConfig_T::IsLateralOffsetValid() const
{
    return GetLateralOffsetWord() <= kOffsetLargest;
}

std::int16_t CAN_61Type4_MeterConfig_T::GetLateralOffset() const
{
    const std::uint16_t word = GetLateralOffsetWord();
    if (word == 0 || word > kOffsetLargest)
        return 0;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(word) - kOffsetZero);
}
