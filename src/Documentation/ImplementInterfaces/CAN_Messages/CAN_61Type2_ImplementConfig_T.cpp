#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type2_ImplementConfig_T";
constexpr std::uint8_t kNoIndex = 0xFF;
} // namespace

CAN_61Type2_ImplementConfig_T::CAN_61Type2_ImplementConfig_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_IMPLEMENT_CONFIG, kSource);
}

std::uint8_t CAN_61Type2_ImplementConfig_T::GetFirstMeterCount() const
{
    return SourceAddress == CAN_ADDRESS_ZKVR ? GetByte(CAN_DATA_2) & 0x0F : 0;
}

std::uint8_t CAN_61Type2_ImplementConfig_T::GetSecondMeterCount() const
{
    if (SourceAddress == CAN_ADDRESS_ZKVR)
        return GetByte(CAN_DATA_3);
    if (SourceAddress == CAN_ADDRESS_VRF)
        return GetByte(CAN_DATA_2);
    return 0;
}

bool CAN_61Type2_ImplementConfig_T::GetFlag() const
{
    if (SourceAddress == CAN_ADDRESS_ZKVR)
        return (GetByte(CAN_DATA_2) & 0x10) != 0;
    return SourceAddress == CAN_ADDRESS_VRF;
}

std::uint8_t CAN_61Type2_ImplementConfig_T::GetMessageIndex() const
{
    return SourceAddress == CAN_ADDRESS_AIR_CART ? GetByte(CAN_DATA_2) & 0x3F : kNoIndex;
}

std::uint8_t CAN_61Type2_ImplementConfig_T::GetIndexHighBits() const
{
    return SourceAddress == CAN_ADDRESS_AIR_CART ? GetByte(CAN_DATA_2) >> 6 : kNoIndex;
}

std::uint8_t CAN_61Type2_ImplementConfig_T::GetMeterMask() const
{
    return SourceAddress == CAN_ADDRESS_AIR_CART ? GetByte(CAN_DATA_3) : 0;
}

std::uint8_t CAN_61Type2_ImplementConfig_T::GetLastMessageIndex() const
{
    return SourceAddress == CAN_ADDRESS_AIR_CART ? GetByte(CAN_DATA_5) : 0;
}

bool CAN_61Type2_ImplementConfig_T::IsValid() const
{
    if (SourceAddress == CAN_ADDRESS_ZKVR)
        return GetSecondMeterCount() < 4;
    if (SourceAddress == CAN_ADDRESS_VRF)
        return GetSecondMeterCount() == 1 || GetSecondMeterCount() == 2;
    return true;
}

std::uint8_t CAN_61Type2_ImplementConfig_T::GetPairValue(std::uint8_t id) const
{
    std::uint8_t value = 0;
    for (std::uint8_t i = CAN_DATA_2; i < CAN_PAYLOAD_SIZE; i += 2) {
        if (GetByte(i) == id)
            value = GetByte(static_cast<std::uint8_t>(i + 1));
    }
    return value;
}
