/*
 * Applies parameter writes that arrive as command 0xE0 to the terminal's metrics, clock and user
 * settings. OnSetParameter checks the message and passes its number and value to Apply, which
 * tries three setter tables by number range and then a switch for the rest. Many settings have a
 * follow-up, such as a backlight or pool refresh, that runs only when the setter reports a nonzero
 * result. The metrics are published after the write has been handled, so they reflect its outcome.
 */
#include "PlatformVT/VTOBDNodeManager.hpp"

#include <cctype>
#include <iterator>
#include <string>

#include "MessageLibrary/VTMessage.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTServiceMessages.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

constexpr std::uint8_t kParameterWrite = 0xE0;
constexpr std::uint32_t kFunctionInstanceLimit = 0x20;

// Drops the upper three bytes: 0x0102 becomes 2.
std::int32_t LowByte(std::uint32_t value) { return std::int32_t(value & 0xFF); }

// Two letters in bits 15-8 and 7-0, lower-cased.
std::string Letters(std::uint32_t value)
{
    // The high letter comes first: 0x4445 gives "de".
    std::string code;
    for (std::uint32_t c : {(value >> 8) & 0xFF, value & 0xFF})
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return code;
}

// The operator's formats: one setter per parameter 12 to 21.
using FormatSetter = int (*)(std::int32_t, bool);
// The position in the table is the parameter number less 12, so the order matters: 15 picks entry
// 3, the distance unit. An entry inserted in the middle would renumber those after it.
constexpr FormatSetter kFormats[] = {
    &VTMetricsSetDecimalFormat,        &VTMetricsSetDateFormat,           &VTMetricsSetTimeFormat,
    &VTMetricsSetDistanceUnitFormat,   &VTMetricsSetAreaUnitFormat,       &VTMetricsSetVolumeUnitFormat,
    &VTMetricsSetMassUnitFormat,       &VTMetricsSetTemperatureUnitFormat, &VTMetricsSetPressureUnitFormat,
    &VTMetricsSetForceUnitFormat,
};
constexpr std::uint8_t kFirstFormat = 12;

// The external input module's NAME and bus, parameters 25 to 33: stored only.
constexpr FormatSetter kInputModule[] = {
    &VTMetricsSetUIMAcceptGlobalMessages, &VTMetricsSetUIMBus,           &VTMetricsSetUIMSelfConfigurable,
    &VTMetricsSetUIMIndustryGroup,        &VTMetricsSetUIMVehicleSystemInstance, &VTMetricsSetUIMVehicleSystem,
    &VTMetricsSetUIMFunction,             &VTMetricsSetUIMFunctionInstance,      &VTMetricsSetUIMEcuInstance,
};
constexpr std::uint8_t kFirstInputModule = 25;

// Five entries cover parameters 2 to 6. A sixth would take 7, the volume, away from the switch in
// Apply.
constexpr FormatSetter kBrightness[] = {
    &VTMetricsSetSyncBrightness,
    &VTMetricsSetDayBrightness,
    &VTMetricsSetNightBrightness,
    &VTMetricsSetDayNetworkBrightnessBalance,
    &VTMetricsSetNightNetworkBrightnessBalance,
};
constexpr std::uint8_t kFirstBrightness = 2;

// Decimal MMDDYYYY, the form in which the diagnostic node reads and writes
// the date; the time of day stays.
bool SetDate(std::uint32_t value)
{
    // 12252024 splits into month 12, day 25 and year 2024.
    const std::uint32_t month = (value / 1000000) & 0xFF;
    const std::uint32_t day = (value / 10000) % 100;
    const std::uint32_t year = value % 10000;
    // Starting from the current time supplies the time of day; a date that is refused never
    // reaches the system clock.
    DateTime now = DateTime::Now();
    return now.SetLocalDate(year, month, day) && now.SetSystemClock(0);
}

// Decimal HHMMSS, on the current date, to the whole second.
bool SetTime(std::uint32_t value)
{
    // 134502 splits into 13 hours, 45 minutes and 2 seconds.
    const std::uint32_t hour = (value / 10000) & 0xFF;
    const std::uint32_t minute = (value / 100) % 100;
    const std::uint32_t second = value % 100;
    DateTime now = DateTime::Now();
    return now.SetLocalTime(hour, minute, float(second)) && now.SetSystemClock(2);
}

}  // namespace

std::uint32_t VTOBDNodeManager::OnSetParameter(const VTMessage* message)
{
    if (message == nullptr || message->GetMessageLength() < 1 || message->GetCommand() != kParameterWrite)
        return 0;
    // Six bytes hold the command, the parameter at byte 1 and the value at bytes 2 to 5. A shorter
    // write changes nothing, yet the data is still published.
    if (message->GetMessageLength() >= 6)
        Apply(message->GetUCHAR(1), message->GetULONG(2));
    VTMetricsPublishOBDData();
    return 0;
}

void VTOBDNodeManager::FormatChanged()
{
    // The language command carries the unit and format choices as well as the language, so other
    // nodes on the bus learn of the change; the refresh does the same for the terminal's own
    // pools.
    VTCanSendLanguageCommand();
    m_vt.RefreshInternalPools();
}

void VTOBDNodeManager::Apply(std::uint8_t parameter, std::uint32_t value)
{
    VTUserSettingsKX3& settings = m_vt.GetUserSettings();
    // The table ranges are tested before the switch, so a case label for 2 to 6, 12 to 21 or 25 to
    // 33 would never be reached. Checking the lower bound first also keeps the index subtraction
    // from going negative.
    if (parameter >= kFirstBrightness && parameter < kFirstBrightness + std::size(kBrightness)) {
        if (kBrightness[parameter - kFirstBrightness](LowByte(value), true) != 0)
            settings.GetBrightness().ReapplyBacklight();
        return;
    }
    if (parameter >= kFirstFormat && parameter < kFirstFormat + std::size(kFormats)) {
        if (kFormats[parameter - kFirstFormat](LowByte(value), true) != 0)
            FormatChanged();
        return;
    }
    if (parameter >= kFirstInputModule && parameter < kFirstInputModule + std::size(kInputModule)) {
        kInputModule[parameter - kFirstInputModule](LowByte(value), true);
        return;
    }
    switch (parameter) {
    case 0:
        VTMetricsSetSleepTimeout(value, true);
        break;
    case 1:
        VTMetricsSetMaxWarmBootsAllowed(value, true);
        break;
    case 7:
        if (VTMetricsSetVolume(LowByte(value), true) != 0)
            settings.GetVolume().ApplyVolume(true);
        break;
    case 8:
        // A NAME has five bits for the function instance, hence 0 to 31. Only the low byte is
        // judged and stored: 0x11F passes as 31, while 0x20 is refused.
        if ((value & 0xFF) >= kFunctionInstanceLimit)
            DebugPrintf("\r\nError: value out of range: FunctionInstance value must be less than 0x20");
        else
            VTCanSetFunctionInstance(value & 0xFF, true);
        break;
    case 9:
        if (VTMetricsSetConfigurableVehBusFuncInst(LowByte(value), true) != 0)
            settings.RefreshAll();
        break;
    case 10:
        settings.ChooseLanguage(Letters(value).c_str());
        break;
    case 11:
        // Unlike parameter 10, which goes through the user settings, this writes the metric
        // directly and so has to announce the change itself.
        if (VTMetricsSetActiveLanguage(Letters(value).c_str(), true) != 0)
            FormatChanged();
        break;
    case 22:
        if (VTMetricsSetGPSEnabled(LowByte(value), true) != 0)
            settings.RefreshAll();
        break;
    case 23:
        if (SetDate(value))
            VTCanSendLanguageCommand();
        break;
    case 24:
        if (SetTime(value))
            VTCanSendLanguageCommand();
        break;
    case 34:
        // The manufacturer code is wider than a byte, so the low 16 bits are kept here instead of
        // using LowByte; the identity number below is passed whole.
        VTMetricsSetUIMManufacturerCode(std::int32_t(value & 0xFFFF), true);
        break;
    case 35:
        VTMetricsSetUIMIdentityNumber(std::int32_t(value), true);
        break;
    // Unknown parameter numbers are ignored without an error.
    default:
        break;
    }
}
