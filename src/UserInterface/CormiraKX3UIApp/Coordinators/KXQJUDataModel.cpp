#include "CormiraKX3UIApp/Coordinators/KXQJUDataModel.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::int32_t kVehicleTypeVariable = 1;
constexpr std::int32_t kOperatorPresenceVariable = 2;
constexpr std::int32_t kTotalHoursVariable = 3;
constexpr std::int32_t kHelmsureHoursVariable = 4;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

bool IsRetrofitSoftware(std::int32_t type) { return type == 0 || type == 1 || type == 255; }

}  // namespace

KXQJUDataModel::KXQJUDataModel(UIHandlerRouter* router) : m_router(router)
{
    if (m_router != nullptr)
        m_settingsKeyHandle = m_router->AddHandler(this, &KXQJUDataModel::OnSettingsKey, kSettingsKey, UI_ANY_ID);
}

KXQJUDataModel::~KXQJUDataModel()
{
    if (m_router != nullptr)
        m_router->RemoveHandler(m_settingsKeyHandle);
}

void KXQJUDataModel::OnSettingsKey(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXQJUSettings1");
    MaskManagerAddWizardPage("KXQJUSettings2");
    MaskManagerStartWizard();
}

bool KXQJUDataModel::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_GUIDANCE_STATUS:
        return m_status.TakeReport(message);
    case MT_GDR_UI_UPDATE:
        return OnUpdate(message);
    case MT_QJU_STORED_DATA:
        OnStoredData(message);
        return true;
    default:
        return false;
    }
}

bool KXQJUDataModel::OnUpdate(const IPCMessage& message)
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
        if (IsRetrofitSoftware(m_softwareType))
            m_present = true;
        if (main != nullptr)
            main->GetGuidanceCoordinator().UpdateHelmsureStatus();
        return true;
    }
    case UI_QJ_ALLOW_DIRECTION_CHANGE:
        return m_status.TakeDirectionChange(message);
    case UI_QJU_ENCODER_VALUE: {
        std::uint16_t value = 0;
        if (!KXReadUpdateShort(message, value))
            return false;
        m_encoder = static_cast<std::int32_t>(value) - kEncoderOffset;
        if (main != nullptr)
            main->GetGuidanceCoordinator().GetQJUSettings1().RefreshEncoder();
        return true;
    }
    default:
        return false;
    }
}

void KXQJUDataModel::OnStoredData(const IPCMessage& message)
{
    const auto take = [&message](std::size_t k, std::int32_t& out) {
        std::uint16_t raw = 0;
        if (KXReadStoredVariable(message, k, raw))
            out = raw;
    };
    const auto triple = [&take](KXSteeringSetting& s, std::size_t value, std::size_t maximum, std::size_t minimum) {
        take(value, s.value);
        take(maximum, s.maximum);
        take(minimum, s.minimum);
    };
    triple(m_steeringWheelSpeed, 6, 8, 7);
    triple(m_curveSensitivity, 18, 20, 19);
    triple(m_acquireSensitivity, 9, 11, 10);
    triple(m_lineSensitivityHeading, 15, 17, 16);
    triple(m_lineSensitivityTracking, 12, 14, 13);
    triple(m_steerPlay, 27, 29, 28);
    triple(m_asymmetricSteeringRatio, 30, 32, 31);
    take(kReceiverHeight, m_receiverHeight);
    take(kReceiverForeAft, m_receiverForeAft);
    take(kOperatorPresenceVariable, m_operatorPresence);
    std::uint16_t raw = 0;
    if (KXReadStoredVariable(message, kVehicleTypeVariable, raw))
        m_vehicleType = static_cast<std::uint8_t>(raw);
    if (KXReadStoredVariable(message, kTotalHoursVariable, raw))
        m_status.totalHours = static_cast<float>(raw * 0.1);
    if (KXReadStoredVariable(message, kHelmsureHoursVariable, raw))
        m_status.helmsureHours = static_cast<float>(raw * 0.1);
    m_storedDataMissing = false;
    if (KXMainCoordinator* main = Main()) {
        main->GetGuidanceCoordinator().UpdateHelmsureStatus();
        main->GetGuidanceCoordinator().RefreshQJUSettingsPages();
    }
}

const KXSteeringSetting* KXQJUDataModel::TripleOf(std::int32_t type) const
{
    switch (type) {
    case kSteeringWheelSpeed:
        return &m_steeringWheelSpeed;
    case kAcquireSensitivity:
        return &m_acquireSensitivity;
    case kLineSensitivityTracking:
        return &m_lineSensitivityTracking;
    case kLineSensitivityHeading:
        return &m_lineSensitivityHeading;
    case kCurveSensitivity:
        return &m_curveSensitivity;
    case kSteerPlay:
        return &m_steerPlay;
    case kAsymmetricSteeringRatio:
        return &m_asymmetricSteeringRatio;
    default:
        return nullptr;
    }
}

KXSteeringSetting* KXQJUDataModel::TripleOf(std::int32_t type)
{
    return const_cast<KXSteeringSetting*>(static_cast<const KXQJUDataModel*>(this)->TripleOf(type));
}

bool KXQJUDataModel::GetTriple(std::int32_t type, KXSteeringSetting& setting) const
{
    const KXSteeringSetting* triple = TripleOf(type);
    if (triple == nullptr)
        return false;
    setting = *triple;
    return type == kSteeringWheelSpeed ? m_present : !m_storedDataMissing;
}

bool KXQJUDataModel::GetReceiverHeight(std::int32_t& value) const
{
    value = m_receiverHeight;
    return !m_storedDataMissing;
}

bool KXQJUDataModel::GetReceiverForeAft(std::int32_t& value) const
{
    value = m_receiverForeAft;
    return !m_storedDataMissing;
}

double KXQJUDataModel::GetSkyvaneHeight() const { return m_storedDataMissing ? 0.0 : m_receiverHeight; }
double KXQJUDataModel::GetSkyvaneForeAft() const { return m_storedDataMissing ? 0.0 : m_receiverForeAft; }

std::int32_t KXQJUDataModel::GetSetting(std::int32_t type) const
{
    switch (type) {
    case kOperatorPresence:
        return m_operatorPresence;
    case kReceiverHeight:
        return m_receiverHeight;
    case kReceiverForeAft:
        return m_receiverForeAft;
    default:
        break;
    }
    const KXSteeringSetting* triple = TripleOf(type);
    return triple != nullptr ? triple->value : 0;
}

void KXQJUDataModel::SetSetting(std::int32_t type, std::int32_t value)
{
    switch (type) {
    case kOperatorPresence:
        m_operatorPresence = value;
        return;
    case kReceiverHeight:
        m_receiverHeight = value;
        return;
    case kReceiverForeAft:
        m_receiverForeAft = value;
        return;
    default:
        break;
    }
    if (KXSteeringSetting* triple = TripleOf(type))
        triple->value = value;
}

void KXQJUDataModel::RequestSettingChange(std::int32_t type, std::uint16_t value)
{
    if (m_storedDataMissing)
        return;
    // The kit answers a new vehicle type with all its settings again, except
    // for the software that keeps them.
    if (type == kVehicleType && m_softwareType != kSoftwareUnknown && m_softwareType != 255)
        m_storedDataMissing = true;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().RequestQJUSettingChange(type, value);
    SetSetting(type, value);
}

void KXQJUDataModel::ResetIfPresent()
{
    if (m_present)
        Reset();
}

void KXQJUDataModel::Reset()
{
    m_present = false;
    m_storedDataMissing = true;
    m_softwareType = kSoftwareUnknown;
    m_status.Clear();
    if (KXMainCoordinator* main = Main()) {
        main->GetGuidanceCoordinator().UpdateHelmsureStatus();
        main->GetGuidanceWarningCoordinator().CloseSteeringWarnings();
    }
}
