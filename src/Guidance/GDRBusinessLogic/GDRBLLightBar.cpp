#include "GDRBusinessLogic/GDRBLLightBar.hpp"

#include <limits>

#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "NetworkAccess/ExternalLightbar.hpp"

namespace {

using Task = GDRBusinessLogicTask;

constexpr double kDefaultStepSize = 101.6;
constexpr std::uint32_t kDefaultSteerStyle = 1;
constexpr std::uint8_t kDefaultDayBalance = 75;
constexpr std::uint8_t kDefaultNightBalance = 25;
constexpr std::uint32_t kDefaultOrientation = 1;
// Share of the way to the raw error the shown error moves per track data.
constexpr double kFilterGain = 0.25;

ExternalLightbar& Driver() { return ExternalLightbar::GetInstance(); }

std::uint8_t Byte20(const IPCMessage& m) { return m.As<IPCUInt8Message>().Value; }

}  // namespace

GDRBLLightBar::GDRBLLightBar(GDRBusinessLogicTask* task) : m_task(task) {}

void GDRBLLightBar::UpdateDisplayMode()
{
    if (m_present == 0)
        m_displayMode = DISPLAY_NONE;
    else if (m_orientationCheck != 0)
        m_displayMode = DISPLAY_ORIENTATION_CHECK;
    else if (m_enabled != 0)
        m_displayMode = DISPLAY_ERROR;
    else
        m_displayMode = DISPLAY_ALL_OFF;
}

void GDRBLLightBar::ApplyBalances() const { Driver().SetBalances(m_dayModeBalance, m_nightModeBalance); }

bool GDRBLLightBar::ProcessMessage(const IPCMessage& m)
{
    const std::uint32_t type = m.Type();
    switch (type) {
    case MT_ACCURACY_BAR_STEP_SIZE:
        m_accuracyBarStepSize = m.As<IPCFloat64Message>().Value;
        Driver().SetAccuracyStep(m_accuracyBarStepSize);
        m_task->SendFloat64Message(type, m_accuracyBarStepSize, Task::CLIENT_UI);
        m_task->SendFloat64Message(type, m_accuracyBarStepSize, Task::CLIENT_MAP_SUPPORT);
        return true;
    case MT_EXTERNAL_LIGHTBAR_STATUS:
        if (Byte20(m) != m_present) {
            m_present = Byte20(m);
            UpdateDisplayMode();
            m_task->SendBoolMessage(type, m_present != 0, Task::CLIENT_UI);
        }
        return true;
    case MT_EXTERNAL_LIGHTBAR_ENABLED:
        m_enabled = Byte20(m);
        UpdateDisplayMode();
        m_task->SendBoolMessage(type, m_enabled != 0, Task::CLIENT_UI);
        return true;
    case MT_EXTERNAL_LIGHTBAR_CHECK_ORIENTATION_MODE:
        m_orientationCheck = Byte20(m);
        UpdateDisplayMode();
        return true;
    case MT_EXTERNAL_LIGHTBAR_STEER_STYLE:
        m_steerStyle = m.Word(20);
        m_task->SendUInt32Message(type, m_steerStyle, Task::CLIENT_UI);
        Driver().SetSteerStyle(m_steerStyle);
        return true;
    case MT_EXTERNAL_LIGHTBAR_ORIENTATION:
        m_orientation = m.Word(20);
        m_task->SendUInt32Message(type, m_orientation, Task::CLIENT_UI);
        Driver().SetReversed(m_orientation == ORIENTATION_REVERSED);
        return true;
    case MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE:
        m_dayModeBalance = Byte20(m);
        m_task->SendUInt8Message(type, m_dayModeBalance, Task::CLIENT_UI);
        ApplyBalances();
        return true;
    case MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE:
        m_nightModeBalance = Byte20(m);
        m_task->SendUInt8Message(type, m_nightModeBalance, Task::CLIENT_UI);
        ApplyBalances();
        return true;
    default: return false;
    }
}

void GDRBLLightBar::HandleTrackData(double error, bool valid, bool errorKnown)
{
    // Below 9 mph the raw error jumps with every fix; the operator sees it smoothed.
    if (m_task->GetVehicleSpeed() >= UNFILTERED_SPEED || m_filterReset != 0) {
        m_filteredError = error;
        m_filterReset = 0;
    } else {
        m_filteredError += kFilterGain * (error - m_filteredError);
    }
    m_task->SendUI_LateralTrackError(errorKnown ? m_filteredError : std::numeric_limits<double>::quiet_NaN());

    switch (m_displayMode) {
    case DISPLAY_ALL_OFF: Driver().SendLedPattern(ExternalLightbar::ALL_OFF); break;
    case DISPLAY_ERROR:
        if (m_task->GetTrackingMode() != TRACKING_MODE_OFF)
            Driver().SendLedPattern(m_filteredError, valid);
        else
            Driver().SendLedPattern(ExternalLightbar::ALL_OFF);
        break;
    case DISPLAY_ORIENTATION_CHECK: Driver().SendLedPattern(ExternalLightbar::ORIENTATION_CHECK); break;
    case DISPLAY_NONE: break;
    }
}

void GDRBLLightBar::SendAllSettings()
{
    m_task->SendFloat64Message(MT_ACCURACY_BAR_STEP_SIZE, m_accuracyBarStepSize, Task::CLIENT_MAP_SUPPORT);
    m_task->SendFloat64Message(MT_ACCURACY_BAR_STEP_SIZE, m_accuracyBarStepSize, Task::CLIENT_UI);
    m_task->SendBoolMessage(MT_EXTERNAL_LIGHTBAR_ENABLED, m_enabled != 0, Task::CLIENT_UI);
    m_task->SendUInt32Message(MT_EXTERNAL_LIGHTBAR_STEER_STYLE, m_steerStyle, Task::CLIENT_UI);
    m_task->SendUInt8Message(MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE, m_dayModeBalance, Task::CLIENT_UI);
    m_task->SendUInt8Message(MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, m_nightModeBalance, Task::CLIENT_UI);
    m_task->SendUInt32Message(MT_EXTERNAL_LIGHTBAR_ORIENTATION, m_orientation, Task::CLIENT_UI);
    Driver().SetAccuracyStep(m_accuracyBarStepSize);
    Driver().SetSteerStyle(m_steerStyle);
    Driver().SetReversed(m_orientation == ORIENTATION_REVERSED);
    ApplyBalances();
}

void GDRBLLightBar::SetDefaults()
{
    m_enabled = 1;
    m_accuracyBarStepSize = kDefaultStepSize;
    m_steerStyle = kDefaultSteerStyle;
    m_dayModeBalance = kDefaultDayBalance;
    m_nightModeBalance = kDefaultNightBalance;
    m_orientation = kDefaultOrientation;
    UpdateDisplayMode();
}

void GDRBLLightBar::LoadContext(const GuidanceContextData& context)
{
    m_enabled = context.lightbarEnabled;
    m_accuracyBarStepSize = context.accuracyBarStepSize;
    m_steerStyle = context.lightbarSteerStyle;
    m_dayModeBalance = context.lightbarDayBalance;
    m_nightModeBalance = context.lightbarNightBalance;
    m_orientation = context.lightbarOrientation;
    UpdateDisplayMode();
}

void GDRBLLightBar::SaveContext(GuidanceContextData& context) const
{
    context.lightbarEnabled = m_enabled;
    context.accuracyBarStepSize = m_accuracyBarStepSize;
    context.lightbarSteerStyle = m_steerStyle;
    context.lightbarDayBalance = m_dayModeBalance;
    context.lightbarNightBalance = m_nightModeBalance;
    context.lightbarOrientation = m_orientation;
}
