#include "VTCommon/VTLanguageCommand.hpp"

#include <string>

#include "VTCommon/VTMetrics.hpp"

namespace {

std::uint8_t Field(std::int32_t value, int shift) { return static_cast<std::uint8_t>((value & 0x03) << shift); }

}  // namespace

void VTBuildLanguageCommand(std::uint8_t out[8])
{
    const std::string language = VTMetricsGetActiveLanguage();
    out[0] = static_cast<std::uint8_t>(language.size() > 0 ? language[0] : ' ');
    out[1] = static_cast<std::uint8_t>(language.size() > 1 ? language[1] : ' ');
    out[2] = static_cast<std::uint8_t>(Field(VTMetricsGetDecimalFormat(), 6) | Field(VTMetricsGetTimeFormat(), 4) | 0x0F);
    out[3] = static_cast<std::uint8_t>(VTMetricsGetDateFormat());
    out[4] = static_cast<std::uint8_t>(Field(VTMetricsGetDistanceUnitFormat(), 6) | Field(VTMetricsGetAreaUnitFormat(), 4) |
                                       Field(VTMetricsGetVolumeUnitFormat(), 2) | Field(VTMetricsGetMassUnitFormat(), 0));
    out[5] = static_cast<std::uint8_t>(Field(VTMetricsGetTemperatureUnitFormat(), 6) |
                                       Field(VTMetricsGetPressureUnitFormat(), 4) | Field(VTMetricsGetForceUnitFormat(), 2) |
                                       Field(VTMetricsGetSystemUnitFormat(), 0));
    out[6] = 0xFF;
    out[7] = 0xFF;
}
