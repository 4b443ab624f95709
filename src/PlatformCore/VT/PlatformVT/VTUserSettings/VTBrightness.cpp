#include "VTUserSettings/VTBrightness.hpp"

#include <algorithm>

#include "IPC/RuntimeRegistry.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/LCDServ.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTLightbarNightMode.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTUserSettings/VTUserSettingsBase.hpp"

namespace {

// Percentages of the backlight by network level (row, level / 10) and
// balance (column, balance / 10). Column 5 is the level itself.
constexpr std::uint8_t kBalanceTable[11][11] = {
    {0, 0, 0, 0, 0, 0, 10, 20, 30, 36, 50},       {1, 2, 4, 6, 8, 10, 19, 28, 37, 44, 55},
    {2, 4, 8, 12, 16, 20, 28, 36, 44, 50, 60},    {3, 8, 16, 18, 24, 30, 37, 44, 51, 56, 65},
    {4, 10, 20, 24, 32, 40, 46, 52, 58, 62, 70},  {5, 12, 24, 30, 40, 50, 55, 60, 65, 68, 75},
    {6, 14, 28, 36, 48, 60, 64, 68, 72, 74, 80},  {7, 16, 32, 42, 56, 70, 73, 76, 79, 82, 85},
    {8, 18, 36, 48, 64, 80, 82, 84, 86, 88, 90},  {9, 20, 40, 54, 72, 90, 91, 92, 93, 94, 95},
    {10, 22, 44, 60, 80, 100, 100, 100, 100, 100, 100},
};

constexpr std::uint8_t kCommandLevel = 0;
constexpr std::uint8_t kCommandDayNight = 1;
constexpr std::uint8_t kPrioritySourceId = 1;

std::uint32_t ToPercent(std::int32_t brightness)
{
    return static_cast<std::uint32_t>(std::clamp(brightness, 0, 100)) * 99u / 100u + 1u;
}

}  // namespace

void VTBrightnessBase::SetFlags(std::uint16_t set, std::uint16_t clear)
{
    m_flags = static_cast<std::uint16_t>((m_flags.load() & ~clear) | set);
}

std::int32_t VTBrightnessBase::GetBalance() const
{
    return IsNight() ? VTMetricsGetNightNetworkBrightnessBalance() : VTMetricsGetDayNetworkBrightnessBalance();
}

std::int32_t VTBrightnessBase::GetEffectiveBrightness() const
{
    if (m_mode == kModeNetwork && m_networkLevel >= 0)
        return m_networkLevel;
    return IsNight() ? VTMetricsGetNightBrightness() : VTMetricsGetDayBrightness();
}

void VTBrightnessBase::RefreshBrightnessDisplays()
{
    UpdateBrightnessDisplay();
    UpdateBalanceDisplay();
    UpdatePageState();
    UpdateDayNightDisplay();
}

void VTBrightnessBase::UpdateBrightnessMode()
{
    const std::uint16_t flags = m_flags.load();
    if ((flags & kForcedOff) != 0)
        m_mode = kModeForcedOff;
    else if ((flags & (kEnteringDim | kDim)) != 0)
        m_mode = kModeDim;
    else if ((flags & (kOtherSource | kPrioritySource)) != 0 && VTMetricsGetSyncBrightness() == 1)
        m_mode = kModeNetwork;
    else
        m_mode = kModeLocal;
}

std::uint32_t VTBrightnessBase::ComputeLCDPercent() const
{
    if (m_mode == kModeForcedOff || m_mode == kModeDim)
        return 0;
    if (m_mode == kModeNetwork && m_networkLevel >= 0) {
        // The table ends at 100: a level above it (the message byte allows
        // up to 255) is taken as 100.
        const std::int32_t level = std::min<std::int32_t>(m_networkLevel, 100);
        const std::int32_t column = std::clamp(GetBalance(), 0, 100) / 10;
        const std::int32_t row = level / 10;
        std::int32_t v = kBalanceTable[row][column];
        if (level < 100)
            v += static_cast<std::int32_t>(static_cast<float>(kBalanceTable[row + 1][column] - v) * 0.1f *
                                           static_cast<float>(level % 10));
        return static_cast<std::uint32_t>(v) * 99u / 100u + 1u;
    }
    return ToPercent(IsNight() ? VTMetricsGetNightBrightness() : VTMetricsGetDayBrightness());
}

void VTBrightnessBase::SetLCDBrightness(bool immediate)
{
    if (m_mode == kModeNetwork && m_networkLevel < 0)
        DebugPrintf("VTBrightness: ERROR - SetLCDBrightness() called with invalid NetworkBrightnessLevel\n");
    LCD_SetBrightness(ComputeLCDPercent(), immediate);
}

void VTBrightnessBase::SetDimMode(bool on, bool immediate)
{
    const std::uint8_t state = on ? 1 : 0;
    if (!RuntimeRegistrySet("DimModeState", &state, sizeof state))
        DebugPrintf("VT DIM Mode State: Unable to share.\n");
    const std::uint16_t flags = m_flags.load();
    constexpr std::uint16_t kAnyDim = kEnteringDim | kDim | kLeavingDim;
    bool changed = false;
    if (immediate) {
        if (!on && (flags & kAnyDim) != 0) {
            DebugPrintf("VTBrightness: Force exit dim mode\n");
            SetFlags(0, kAnyDim);
            changed = true;
        } else if (on && (flags & kDim) == 0) {
            DebugPrintf("VTBrightness: Force enter dim mode\n");
            SetFlags(kDim, kAnyDim);
            changed = true;
        }
    } else if ((flags & (kEnteringDim | kLeavingDim)) == 0) {
        if (on && (flags & kDim) == 0) {
            DebugPrintf("VTBrightness: Gracefully enter dim mode\n");
            m_transitionStart = TimerServiceGetTimestamp();
            SetFlags(kEnteringDim, 0);
            changed = true;
        } else if (!on && (flags & kDim) != 0) {
            DebugPrintf("VTBrightness: Gracefully exit dim mode\n");
            m_transitionStart = TimerServiceGetTimestamp();
            SetFlags(kLeavingDim, kDim);
            changed = true;
        }
    }
    if (!changed)
        return;
    UpdateBrightnessMode();
    RefreshBrightnessDisplays();
    SetLCDBrightness(immediate);
}

std::uint32_t VTBrightnessBase::OnNetworkBrightnessData(const VTMessage& message)
{
    // A message cut short carries no command.
    if (message.GetMessageLength() < 4)
        return 0;
    const std::uint8_t command = message.GetUCHAR(2);
    if (command == kCommandLevel)
        SetNetworkBrightnessLevel(message.GetUCHAR(1), message.GetUCHAR(3));
    else if (command == kCommandDayNight)
        SetNetworkDayNight(message.GetUCHAR(3) == 0);
    else
        DebugPrintf("VTBrightness: WARNING OnNetworkBrightnessData() received bad cmd (%d)\n", command);
    return 0;
}

void VTBrightnessBase::SetNetworkBrightnessLevel(std::uint8_t source, std::int32_t level)
{
    std::uint16_t bit = 0;
    if (source == kPrioritySourceId) {
        SetFlags(0, kOtherSource);
        bit = kPrioritySource;
    } else if ((m_flags.load() & kPrioritySource) == 0) {
        bit = kOtherSource;
    }
    if (bit != 0)
        m_lastNetworkData = TimerServiceGetTimestamp();
    if (bit == 0 || (m_flags.load() & bit) == 0) {
        SetFlags(bit, 0);
        UpdateBrightnessMode();
        RefreshBrightnessDisplays();
        m_networkLevel = -1;
    }
    if (level != m_networkLevel) {
        m_networkLevel = static_cast<std::int16_t>(level);
        UpdateBrightnessDisplay();
        SetLCDBrightness(false);
    }
}

void VTBrightnessBase::SetNetworkDayNight(bool day)
{
    const std::int16_t state = day ? 1 : 0;
    if (m_networkDay >= 0 && m_networkDay == state)
        return;
    m_networkDay = state;
    SetFlags(day ? 0 : kNight, day ? kNight : 0);
    RefreshBrightnessDisplays();
    SetLCDBrightness(false);
}

void VTBrightnessBase::ServiceBrightness()
{
    const bool media = SysMgrIsExtMediaPresent();
    if (media && m_externalMediaPresent == 0) {
        DebugPrintf("Brightness: Exit dim mode immediately (USB inserted)\n");
        SetDimMode(false, true);
    }
    m_externalMediaPresent = media ? 1 : 0;

    const std::uint32_t now = TimerServiceGetTimestamp();
    const std::uint16_t flags = m_flags.load();
    if ((flags & (kEnteringDim | kLeavingDim)) != 0) {
        if (!LCD_IsBrightnessSettled()) {
            m_transitionStart = now;
        } else if ((flags & kEnteringDim) != 0) {
            if (TimestampDiff(now, m_transitionStart) > 0) {
                DebugPrintf("VTBrightness: Enter Dim mode lockout complete\n");
                SetFlags(kDim, kEnteringDim);
            }
        } else if (TimestampDiff(now, m_transitionStart) > static_cast<std::int32_t>(kLeaveLockoutMs)) {
            DebugPrintf("VTBrightness: Exit Dim mode lockout complete\n");
            SetFlags(0, kLeavingDim);
        }
    }

    if ((m_flags.load() & (kOtherSource | kPrioritySource)) == 0)
        return;
    if (SysMgrIsInSleepCycle()) {
        m_lastNetworkData = now;
        return;
    }
    const std::int32_t quiet = TimestampDiff(now, m_lastNetworkData);
    const std::uint16_t sources = m_flags.load() & (kOtherSource | kPrioritySource);
    if ((sources & kPrioritySource) != 0 && quiet >= static_cast<std::int32_t>(kPriorityLapseMs))
        SetFlags(0, kPrioritySource);
    else if (sources == kOtherSource && quiet >= static_cast<std::int32_t>(kOtherLapseMs))
        SetFlags(0, kOtherSource);
    if ((m_flags.load() & (kOtherSource | kPrioritySource)) != 0)
        return;
    UpdateBrightnessMode();
    RefreshBrightnessDisplays();
    SetLCDBrightness(false);
}

void VTBrightnessBase::SetBrightness(std::int32_t percent)
{
    if (percent < 0 || percent > 100 || m_mode == kModeForcedOff || m_mode == kModeDim)
        return;
    if (m_mode == kModeNetwork) {
        if (VTMetricsGetSyncBrightness() != 1 || m_networkLevel < 0)
            return;
        // The cab's dimmer owns the level: the request goes to it, and the
        // backlight follows when it answers with the new level.
        VTObjectServices* services = VTGetObjectServices();
        if (services != nullptr)
            services->SendNetworkBrightnessRequest((m_flags.load() & kPrioritySource) != 0, percent, m_networkLevel);
        return;
    }
    if (IsNight())
        VTMetricsSetNightBrightness(percent, false);
    else
        VTMetricsSetDayBrightness(percent, false);
    UpdateBrightnessDisplay();
    SetLCDBrightness(false);
}

void VTBrightnessBase::SetNetworkBalance(std::int32_t percent)
{
    if (percent < 0 || percent > 100)
        return;
    if (IsNight())
        VTMetricsSetNightNetworkBrightnessBalance(percent, false);
    else
        VTMetricsSetDayNetworkBrightnessBalance(percent, false);
    UpdateBalanceDisplay();
    if (m_mode == kModeNetwork)
        SetLCDBrightness(false);
}

void VTBrightnessBase::SetSyncBrightness(bool sync)
{
    VTMetricsSetSyncBrightness(sync ? 1 : 0, false);
    ReapplyBacklight();
}

void VTBrightnessBase::ToggleDayNight()
{
    SetFlags(IsNight() ? 0 : kNight, IsNight() ? kNight : 0);
    UpdateDayNightDisplay();
    UpdateBrightnessDisplay();
    SetLCDBrightness(false);
}

void VTBrightnessBase::SetBacklightForcedOff(bool off)
{
    SetFlags(off ? kForcedOff : 0, off ? 0 : kForcedOff);
    UpdateBrightnessMode();
    RefreshBrightnessDisplays();
    SetLCDBrightness(true);
}

void VTBrightnessBase::ReapplyBacklight()
{
    UpdateBrightnessMode();
    RefreshBrightnessDisplays();
    SetLCDBrightness(false);
}

void VTBrightnessBase::PublishDimModeState()
{
    RefreshBrightnessDisplays();
    SetLCDBrightness(false);
    const std::uint8_t state = 0;
    if (!RuntimeRegistrySet("DimModeState", &state, sizeof state))
        DebugPrintf("VT DIM Mode State: Unable to share.\n");
}

void VTBrightnessBase::BeginBrightnessEdit()
{
    m_savedBalance = static_cast<std::uint8_t>(GetBalance());
    m_savedSync = static_cast<std::uint8_t>(VTMetricsGetSyncBrightness());
    m_editOpen = 1;
}

void VTBrightnessBase::EndBrightnessEdit(bool accept)
{
    if (!accept) {
        if (IsNight())
            VTMetricsSetNightNetworkBrightnessBalance(m_savedBalance, false);
        else
            VTMetricsSetDayNetworkBrightnessBalance(m_savedBalance, false);
        VTMetricsSetSyncBrightness(m_savedSync, false);
        ReapplyBacklight();
    }
    m_editOpen = 0;
}

void VTBrightnessBase::ResetBrightnessState(bool sleeping)
{
    if (sleeping) {
        if (m_editOpen != 0)
            EndBrightnessEdit(false);
        return;
    }
    m_networkDay = -1;
    SetFlags(0, kNight | kEnteringDim | kDim | kLeavingDim | kForcedOff);
    ReapplyBacklight();
}

// --- This display's pages ---

bool VTBrightnessKX3::OnButton(std::uint16_t objectId)
{
    VTObjectServices* services = VTGetObjectServices();
    switch (objectId) {
    case kDimButton:
        DebugPrintf("Brightness: Enter dim mode (dim button pressed)\n");
        SetDimMode(true, false);
        return true;
    case kDayNightButton:
        ToggleDayNight();
        return true;
    case kBrightnessEditButton:
        if (m_owner == nullptr)
            return true;
        // The operator's own doing only when the button was touched.
        if (services != nullptr)
            services->SetFocus(VTPoolObjRef(m_owner->GetObjectId(), kBrightnessValue), services->IsTouchMode());
        if (VTObject* number = m_owner->GetInputNumber(kBrightnessValue))
            number->OnEnterRelease();
        return true;
    case kSyncBoolean: {
        VTObject* sync = m_owner != nullptr ? m_owner->GetInputBoolean(kSyncBoolean) : nullptr;
        if (sync == nullptr)
            return false;
        SetSyncBrightness(static_cast<VTNumberField*>(static_cast<VTDisplayable*>(sync))->GetValue() != 0);
        return true;
    }
    case kBalanceButton:
        BeginBrightnessEdit();
        return true;
    case kAcceptBalance:
        EndBrightnessEdit(true);
        return true;
    case kCancelBalance:
        EndBrightnessEdit(false);
        return true;
    default:
        return false;
    }
}

void VTBrightnessKX3::BeginBrightnessEdit()
{
    VTBrightnessBase::BeginBrightnessEdit();
    if (m_owner != nullptr)
        m_owner->GoToMask(kBalancePage);
}

void VTBrightnessKX3::EndBrightnessEdit(bool accept)
{
    VTBrightnessBase::EndBrightnessEdit(accept);
    if (m_owner != nullptr)
        m_owner->GoToMask(kMainPage);
}

void VTBrightnessKX3::UpdateDayNightDisplay()
{
    if (m_owner != nullptr && m_owner->GetObjectPointer(kDayNightShown) != nullptr)
        VTPoolChangeNumericValue(*m_owner, kDayNightShown, IsNight() ? kNightPicture : kDayPicture);
    VTTellLightbarNightMode(IsNight() ? 1 : 0);
}

void VTBrightnessKX3::UpdateBrightnessDisplay()
{
    if (m_owner == nullptr || m_owner->GetLinearBarGraph(kBrightnessBar) == nullptr)
        return;
    const std::int32_t shown = m_mode == kModeNetwork ? m_networkLevel : GetEffectiveBrightness();
    VTPoolChangeNumericValue(*m_owner, kBrightnessBar, static_cast<std::uint32_t>(std::clamp(shown, 0, 100) / 10));
}

void VTBrightnessKX3::UpdateBalanceDisplay()
{
    if (m_owner == nullptr)
        return;
    if (m_owner->GetLinearBarGraph(kBalanceBar) != nullptr) {
        const std::int32_t shown = m_mode == kModeNetwork ? GetBalance() : 50;
        VTPoolChangeNumericValue(*m_owner, kBalanceBar, static_cast<std::uint32_t>(std::clamp(shown, 0, 100) / 10));
    }
    VTPoolShowContainer(*m_owner, kBalanceGroup, m_mode == kModeNetwork);
}

void VTBrightnessKX3::UpdatePageState()
{
    if (m_owner == nullptr || m_owner->GetInputBoolean(kSyncBoolean) == nullptr ||
        m_owner->GetButton(kBalanceButton) == nullptr || m_owner->GetObjectPointer(kSourcePointer) == nullptr ||
        m_owner->GetObjectPointer(kDayNightPlace) == nullptr)
        return;
    VTPoolChangeNumericValue(*m_owner, kSyncBoolean, VTMetricsGetSyncBrightness() != 0 ? 1 : 0);
    const bool present = (m_flags.load() & (kOtherSource | kPrioritySource)) != 0;
    VTObjectServices* services = VTGetObjectServices();
    if (m_mode == kModeNetwork) {
        VTPoolChangeNumericValue(*m_owner, kSourcePointer, kNetworkSource);
        VTPoolChangeNumericValue(*m_owner, kDayNightPlace, 0xFFFF);
        if (services != nullptr)
            services->EnableDayNightButton(false);
    } else if (m_mode == kModeLocal) {
        VTPoolChangeNumericValue(*m_owner, kSourcePointer, present ? kNetworkPresent : kLocalSource);
        VTPoolChangeNumericValue(*m_owner, kDayNightPlace, kDayNightButton);
        if (services != nullptr)
            services->EnableDayNightButton(true);
    }
    VTPoolEnableObject(*m_owner, kBalanceButton, present);
}
