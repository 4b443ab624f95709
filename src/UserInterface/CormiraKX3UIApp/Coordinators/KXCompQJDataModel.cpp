#include "CormiraKX3UIApp/Coordinators/KXCompQJDataModel.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr const char* kStatusPage = "KXCompQJCalibrationStatus";
constexpr std::uint8_t kGreen = 2;
constexpr std::uint8_t kRed = 12;
constexpr std::uint8_t kColourAttribute = 3;
constexpr std::uint8_t kFullProgress = 100;

// Status words of the unit's calibration reports.
constexpr std::uint32_t kRunning = 0;
constexpr std::uint32_t kDone = 1;
constexpr std::uint32_t kDoneAlso = 4;
constexpr std::uint32_t kStoppedStatus = 3;
// The last WAS step before the unit is told to finish.
constexpr std::uint32_t kLastWASStep = 4;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

KXCompQJDataModel::KXCompQJDataModel(UIHandlerRouter* router) : m_router(router)
{
    if (m_router == nullptr)
        return;
    m_settingsKeyHandle = m_router->AddHandler(this, &KXCompQJDataModel::OnSettingsKey, kSettingsKey, UI_ANY_ID);
    m_wizardEndHandle =
        m_router->AddPageEventHandler(this, &KXCompQJDataModel::OnWizardEnded, UI_PAGE_WIZARD_ENDED, UI_ANY_ID);
}

KXCompQJDataModel::~KXCompQJDataModel()
{
    if (m_router == nullptr)
        return;
    m_router->RemoveHandler(m_settingsKeyHandle);
    m_router->RemoveHandler(m_wizardEndHandle);
}

void KXCompQJDataModel::OnSettingsKey(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXCompQJSettings");
    MaskManagerStartWizard();
}

void KXCompQJDataModel::OnWizardEnded(UIPageEvent*)
{
    // Leaving the wizard any way at all must not leave the unit calibrating.
    SendCompQJCalibrationCommand(kStop, 0);
}

bool KXCompQJDataModel::ProcessMessage(const IPCMessage& message)
{
    static constexpr RecordLayout kCompQJ = {3, 19, 20, 21, 17, {28, 29, 27}, {31, 30}};
    static constexpr RecordLayout kVivi = {11, 8, 9, 7, 12, {2, 3, 1}, {5, 4}};
    switch (message.Type()) {
    case MT_GUIDANCE_STATUS:
        return m_status.TakeReport(message);
    case MT_GDR_UI_UPDATE:
        return OnUpdate(message);
    case MT_COMP_QJ_STORED_DATA:
        OnStoredData(message, kCompQJ);
        return true;
    case MT_VIVI_STORED_DATA:
        OnStoredData(message, kVivi);
        return true;
    case MT_COMP_QJ_CALIBRATION_STATUS:
        OnCalibrationStatus(message);
        return true;
    default:
        return false;
    }
}

bool KXCompQJDataModel::OnUpdate(const IPCMessage& message)
{
    KXMainCoordinator* main = Main();
    switch (message.Word(20)) {
    case UI_RVX_DISCONNECTED:
        ResetIfPresent();
        return true;
    case UI_QJ_SOFTWARE_TYPE: {
        std::uint32_t type = 0;
        if (!KXReadUpdateWord(message, type))
            return false;
        m_softwareType = static_cast<std::int32_t>(type);
        if (m_softwareType == kSoftwareType)
            m_present = true;
        if (main != nullptr)
            main->GetGuidanceCoordinator().UpdateHelmsureStatus();
        return true;
    }
    case UI_QJ_ALLOW_DIRECTION_CHANGE:
        return m_status.TakeDirectionChange(message);
    case UI_COMP_QJ_WAS_TYPE: {
        std::uint16_t type = 0;
        if (!KXReadUpdateShort(message, type))
            return false;
        // Also the answer to a detection, which ends it.
        TakeWASType(type);
        m_inProgress = false;
        RefreshCalibrationPages();
        return true;
    }
    default:
        return false;
    }
}

void KXCompQJDataModel::TakeWASType(std::uint16_t type)
{
    m_wasType = type;
    if (m_wasType == kUnknownWASType && m_wasState == kCalibrated)
        m_wasState = kNotCalibrated;
}

void KXCompQJDataModel::OnStoredData(const IPCMessage& message, const RecordLayout& layout)
{
    const bool full = message.Type() == MT_COMP_QJ_STORED_DATA;
    std::uint16_t raw = 0;
    const auto take = [&message, &raw](std::size_t k, std::int32_t& out) {
        if (KXReadStoredVariable(message, k, raw))
            out = raw;
    };
    if (full) {
        take(10, m_steerOverride.value);
        take(12, m_steerOverride.maximum);
        take(11, m_steerOverride.minimum);
        if (KXReadStoredVariable(message, 2, raw))
            m_vehicleType = static_cast<std::uint8_t>(raw);
        take(kReceiverHeight, m_receiverHeight);
        take(kReceiverForeAft, m_receiverForeAft);
    }
    take(layout.operatorPresence, m_operatorPresence);
    std::uint16_t low = 0;
    if (KXReadStoredVariable(message, layout.totalHoursHigh, raw) &&
        KXReadStoredVariable(message, layout.totalHoursLow, low))
        m_status.totalHours = static_cast<float>(((std::uint32_t(raw) << 16) | low) * 0.1);
    if (KXReadStoredVariable(message, layout.helmsureHours, raw))
        m_status.helmsureHours = static_cast<float>(raw * 0.1);
    if (KXReadStoredVariable(message, layout.wasType, raw))
        TakeWASType(raw);
    const auto calibration = [&message, &raw](std::size_t k, double divisor, CalibrationValue& out) {
        if (!KXReadStoredVariable(message, k, raw))
            return;
        out.valid = raw != 0 && raw != 0xFFFF;
        out.value = out.valid ? static_cast<float>(raw / divisor) : 0.0f;
    };
    for (int i = 0; i < 3; ++i)
        calibration(layout.was[i], 1000.0, m_was[i]);
    for (int i = 0; i < 2; ++i)
        calibration(layout.valve[i], 1.0, m_valve[i]);
    m_wasPresent = m_was[0].valid && m_was[1].valid && m_was[2].valid;
    if (!m_wasPresent && m_wasState == kCalibrated)
        m_wasState = kNotCalibrated;
    m_valvePresent = m_valve[0].valid && m_valve[1].valid;
    if (!m_valvePresent && m_valveState == kCalibrated)
        m_valveState = kNotCalibrated;
    m_stale = false;
    if (KXMainCoordinator* main = Main()) {
        KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
        if (full)
            guidance.UpdateHelmsureStatus();
        guidance.RefreshCompQJSettingsPage();
        guidance.RefreshCompQJCalibrationPages();
    }
}

bool KXCompQJDataModel::GetSteerOverride(KXSteeringSetting& setting) const
{
    setting = m_steerOverride;
    return !IsBusy();
}

bool KXCompQJDataModel::GetReceiverHeight(std::int32_t& value) const
{
    value = m_receiverHeight;
    return !IsBusy();
}

bool KXCompQJDataModel::GetReceiverForeAft(std::int32_t& value) const
{
    value = m_receiverForeAft;
    return !IsBusy();
}

double KXCompQJDataModel::GetSkyvaneHeight() const { return IsBusy() ? 0.0 : m_receiverHeight; }
double KXCompQJDataModel::GetSkyvaneForeAft() const { return IsBusy() ? 0.0 : m_receiverForeAft; }

std::int32_t KXCompQJDataModel::GetSetting(std::int32_t type) const
{
    switch (type) {
    case kOperatorPresence:
        return m_operatorPresence;
    case kReceiverHeight:
        return m_receiverHeight;
    case kReceiverForeAft:
        return m_receiverForeAft;
    case kSteerOverride:
        return m_steerOverride.value;
    default:
        return 0;
    }
}

void KXCompQJDataModel::SetSetting(std::int32_t type, std::int32_t value)
{
    switch (type) {
    case kOperatorPresence:
        m_operatorPresence = value;
        break;
    case kReceiverHeight:
        m_receiverHeight = value;
        break;
    case kReceiverForeAft:
        m_receiverForeAft = value;
        break;
    case kSteerOverride:
        m_steerOverride.value = value;
        break;
    case kWASType:
        TakeWASType(static_cast<std::uint16_t>(value));
        break;
    default:
        break;
    }
}

void KXCompQJDataModel::RequestSettingChange(std::int32_t type, std::uint16_t value)
{
    if (m_stale)
        return;
    // The unit answers a new vehicle type with its whole record again.
    if (type == kVehicleType)
        m_stale = true;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().RequestCompQJSettingChange(type, value);
    SetSetting(type, value);
}

bool KXCompQJDataModel::SendCompQJCalibrationCommand(std::uint32_t command, std::uint8_t argument)
{
    if (command == kStop && !m_commandOutstanding)
        return true;
    if (command != kStop && m_inProgress)
        return false;
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->GetGuidanceCoordinator().SendCompQJCalibrationCommand(command, argument))
        return false;
    if (command == kStop) {
        m_commandOutstanding = false;
        m_inProgress = false;
        m_stale = true;
    } else {
        m_commandOutstanding = true;
        m_inProgress = true;
    }
    m_valveStep = command == kValveStep ? argument : 0;
    m_progress = 0;
    m_lastResult = kNoResult;
    if (command == kStart && argument == kStartWAS)
        m_wasState = kNotCalibrated;
    if (command == kStart && argument == kStartValve)
        m_valveState = kNotCalibrated;
    RefreshCalibrationPages();
    return true;
}

void KXCompQJDataModel::OnCalibrationStatus(const IPCMessage& message)
{
    if (!m_inProgress)
        return;
    const std::uint32_t command = message.Word(20);
    const auto argument = static_cast<std::uint8_t>(message.Word(24));
    const std::uint32_t status = message.Word(28);
    const auto progress = static_cast<std::uint8_t>(message.Word(32));
    if (command == kValveStep)
        m_valveStep = argument;
    if (status == kRunning) {
        m_progress = progress;
    } else if (status == kDone || status == kDoneAlso) {
        m_inProgress = false;
        m_lastResult = kCompleted;
        if (command == kLastWASStep) {
            MaskManagerNextWizardPage();
            // The unit finishes on the display's word, with no key to press.
            if (!m_inProgress)
                SendCompQJCalibrationCommand(kStart, kFinishWAS);
        } else if (command == kStart && argument == kFinishWAS) {
            m_wasState = kCalibrated;
            m_progress = kFullProgress;
        } else if (command == kValveStep) {
            m_progress = kFullProgress;
            ++m_valveStep;
            if (m_valveStep >= kValveSteps)
                m_valveState = kCalibrated;
        } else {
            MaskManagerNextWizardPage();
        }
    } else if (status == kStoppedStatus && command == kValveStep) {
        m_inProgress = false;
        m_lastResult = kStopped;
    } else {
        if (status == kStoppedStatus)
            m_lastResult = kStopped;
        Fail(command, argument);
    }
    RefreshCalibrationPages();
}

void KXCompQJDataModel::Fail(std::uint32_t command, std::uint8_t argument)
{
    m_inProgress = false;
    if ((command == kStart && argument == kStartValve) || command == kValveStep) {
        m_valveState = kFailed;
    } else {
        m_wasState = kFailed;
        if (command == kStart && argument == kDetectWASType)
            m_wasType = kUnknownWASType;
    }
    MaskManagerGoToWizardPage(kStatusPage);
}

void KXCompQJDataModel::StartCalibration()
{
    if (m_wasPresent)
        m_wasState = kCalibrated;
    if (m_valvePresent)
        m_valveState = kCalibrated;
    RefreshCalibrationPages();
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage(kStatusPage);
    MaskManagerStartWizard();
}

void KXCompQJDataModel::UpdateCalibrationObjects()
{
    const bool canCalibrate = !m_inProgress && !m_stale && m_wasType != kUnknownWASType;
    if (canCalibrate != m_nextShownEnabled) {
        m_nextShownEnabled = canCalibrate;
        UIManager::EnableDisableObject(kNextKey, canCalibrate);
    }
    if (m_progress != m_progressShown) {
        m_progressShown = m_progress;
        UIManager::ChangeNumericValue(kProgress, m_progress);
    }
    const std::uint8_t colour = canCalibrate && m_progress == kFullProgress ? kGreen : kRed;
    if (colour != m_colourShown) {
        m_colourShown = colour;
        UIManager::ChangeAttribute(kProgressColour, kColourAttribute, colour);
    }
}

void KXCompQJDataModel::RefreshCalibrationPages()
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().RefreshCompQJCalibrationPages();
}

void KXCompQJDataModel::ResetIfPresent()
{
    if (m_present)
        Reset();
}

void KXCompQJDataModel::Reset()
{
    m_present = false;
    m_stale = true;
    m_softwareType = KXQJUDataModel::kSoftwareUnknown;
    m_status.Clear();
    m_wasType = kUnknownWASType;
    m_commandOutstanding = false;
    m_inProgress = false;
    m_wasPresent = false;
    m_valvePresent = false;
    m_wasState = kNotCalibrated;
    m_valveState = kNotCalibrated;
    m_valveStep = 0;
    m_progress = 0;
    m_lastResult = kNoResult;
    for (CalibrationValue& value : m_was)
        value = {};
    for (CalibrationValue& value : m_valve)
        value = {};
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().UpdateHelmsureStatus();
}
