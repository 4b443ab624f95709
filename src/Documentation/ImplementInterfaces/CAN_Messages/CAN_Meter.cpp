#include "CAN_Messages/CAN_Meter.hpp"

#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"

CAN_Meter::CAN_Meter(std::int32_t number, std::int32_t kind, std::int32_t busType,
                     std::int32_t representation, const std::string& unitDomainId, std::uint8_t rateCode)
    : ImplementMeter(number, kind, busType, representation, unitDomainId, 0), RateCode(rateCode)
{
}

void CAN_Meter::SetConfigurationCodes(const CAN_61Type4_MeterConfig_T& message)
{
    FirstCode = message.GetFirstCode();
    SecondCode = message.GetSecondCode();
}

bool CAN_Meter::AreMetersConfigured(const ImplementBase::MeterVector& meters)
{
    for (const auto& meter : meters) {
        const auto* canMeter = dynamic_cast<const CAN_Meter*>(meter.get());
        if (canMeter != nullptr && canMeter->FirstCode == CODE_NOT_REPORTED)
            return false;
    }
    return true;
}
