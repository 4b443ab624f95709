#include "CormiraKX3UIApp/Pages/Diagnostics/KXSteeringDiagnosticsPages.hpp"

#include "CormiraKX3UIApp/Coordinators/KXCompQJDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGPSDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXQJUDataModel.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

namespace pool = kx3::cormira;
using kxdiag::kConditionMet;
using kxdiag::kConditionNotMet;
using kxdiag::kEmptyVariable;

// The steering unit reports often; its pages follow closely.
constexpr std::uint32_t kSteeringRefreshMs = 200;

// Codes that say nothing new about the unit: none, and a transition that
// went well.
constexpr std::uint32_t kNoStatus = 0;
constexpr std::uint32_t kTransitionOK = 8;

// The sub-types of the business logic's steering diagnostics.
enum SteeringSubtype : std::uint32_t {
    kHealthFirst = 0,
    kHealthSecond = 1,
    kHealthThird = 2,
    kCorrectionSource = 3,
    kLineAcquisition = 7,
    kSteeringLevel = 10,
    kAcquiredLeft = 13,
    kAcquiredRight = 14,
};
constexpr std::uint32_t kConditionSubtypes[4] = {6, 8, 9, 12};
// The last condition is one of the fix; without GPS it says nothing.
constexpr std::size_t kFixCondition = 3;

constexpr std::uint16_t kSwitchOn = 5018;
constexpr std::uint16_t kSwitchOff = 4964;
constexpr std::uint16_t kSwitchNotUsed = 2480;
// The operator presence setting in which the seat switch counts.
constexpr std::int32_t kSeatSwitchPresence = 1;
constexpr std::uint16_t kSensorTypeNotNeeded = 6067;
constexpr std::uint16_t kSensorTypeKnown = 5896;
constexpr std::uint16_t kLastSensorType = 4;

// The retrofit kit's turn motor command and its two directions.
constexpr std::int32_t kTurnMotorSetting = KXQJUDataModel::kTurnMotorCommand;
constexpr std::uint16_t kFirstDirection = 1;
constexpr std::uint16_t kSecondDirection = 2;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

std::uint16_t Condition(bool met) { return met ? kConditionMet : kConditionNotMet; }
std::uint16_t Switch(bool on) { return on ? kSwitchOn : kSwitchOff; }

std::uint16_t StatusText(KXGuidanceCoordinator& guidance)
{
    return KXGuidanceCoordinator::GetExitCodeTextObject(guidance.GetGuidanceDataModel().GetExitCode(), false);
}

std::int32_t SteeringKind(KXGuidanceCoordinator& guidance)
{
    return guidance.GetGuidanceDataModel().GetHelmsureState();
}

}  // namespace

// Steering system

KXHelmsureDiagnostics::KXHelmsureDiagnostics(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXHelmsureDiagnostics.id, "KXHelmsureDiagnostics",
                         {kSteeringRefreshMs, kNoIndex, {}, {}, {}}),
      m_status(4844),
      m_time{UISimpleNumberField(4914, 0), UISimpleNumberField(4924, 0), UISimpleNumberField(4922, 0),
             UISimpleNumberField(4920, 0), UISimpleNumberField(4918, 0), UISimpleNumberField(4916, 0)},
      m_health(4883),
      m_correction(4885),
      m_gps(4887),
      m_differential(4889),
      m_positionMode(4891),
      m_trackingMode(4893),
      m_conditions{UIStringField(4895), UIStringField(4899), UIStringField(4903), UIStringField(4907)},
      m_level(4905),
      m_trackingIcons{UIStringField(4897), UIStringField(4909), UIStringField(4911)}
{
    ClearAll();
}

void KXHelmsureDiagnostics::ClearAll()
{
    for (UIStringField* field :
         {&m_status, &m_health, &m_correction, &m_gps, &m_differential, &m_positionMode, &m_trackingMode, &m_level})
        ClearVariable(*field);
    for (UIStringField& field : m_conditions)
        ClearVariable(field);
    for (UIStringField& field : m_trackingIcons)
        ClearVariable(field);
    for (UISimpleNumberField& field : m_time)
        field.SetValue(0);
}

void KXHelmsureDiagnostics::ShowPage()
{
    // Without an engaged or ready unit the business logic may not have
    // told its state yet.
    if (KXMainCoordinator* main = Main(); main != nullptr && SteeringKind(main->GetGuidanceCoordinator()) < 2)
        main->GetGuidanceCoordinator().SendHelmsureState();
    KXDiagnosticsFrame::ShowPage();
}

void KXHelmsureDiagnostics::OnStatusCode()
{
    if (IsShown())
        Refresh();
}

void KXHelmsureDiagnostics::ShowStatusTime(const DateTime& time)
{
    const double values[6] = {double(time.GetLocalHour()),    double(time.GetLocalMinute()),
                              double(time.GetLocalSeconds()), double(time.GetLocalMonth()),
                              double(time.GetLocalDay()),     double(time.GetLocalYear())};
    for (std::size_t i = 0; i < 6; ++i)
        m_time[i].SetValue(values[i]);
}

void KXHelmsureDiagnostics::Refresh()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (SteeringKind(guidance) == 0) {
        ClearAll();
        return;
    }
    const KXDiagnosticsCoordinator& diagnostics = main->GetDiagnosticsCoordinator();
    const auto value = [&diagnostics](std::uint32_t subtype) { return diagnostics.GetSteeringValue(subtype); };
    const auto whole = [&value](std::uint32_t subtype) { return std::int64_t(std::int32_t(value(subtype))); };

    const std::uint32_t code = guidance.GetGuidanceDataModel().GetExitCode();
    if (code != kNoStatus && code != kTransitionOK) {
        m_status.SetVariableReference(StatusText(guidance));
        ShowStatusTime(guidance.GetGuidanceDataModel().GetExitCodeTime());
    }
    m_health.SetVariableReference(
        kxdiag::SteeringHealthText(value(kHealthFirst) != 0, value(kHealthSecond) != 0, value(kHealthThird) != 0));
    m_correction.SetVariableReference(kxdiag::SteeringCorrectionText(whole(kCorrectionSource)));

    const KXGPSDataModel& gps = main->GetGPSDataModel();
    const bool gpsAvailable = gps.IsPositionValid(0);
    if (gpsAvailable) {
        m_differential.SetVariableReference(kxdiag::DifferentialText(gps.GetDifferentialType(0), gps.GetLongitude(0)));
        m_positionMode.SetVariableReference(kxdiag::PositionModeText(gps.GetPositionMode(0)));
    } else {
        ClearVariable(m_differential);
        ClearVariable(m_positionMode);
    }
    m_level.SetVariableReference(kxdiag::SteeringLevelText(whole(kSteeringLevel)));
    for (std::size_t i = 0; i < 4; ++i)
        m_conditions[i].SetVariableReference(Condition(value(kConditionSubtypes[i]) != 0));

    const std::int32_t mode = guidance.GetGuidanceDataModel().GetTrackingMode();
    m_trackingMode.SetVariableReference(kxdiag::TrackingModeText(mode));
    const auto icons = kxdiag::SteeringTrackingIcons(mode, whole(kLineAcquisition), value(kAcquiredLeft) != 0,
                                                     value(kAcquiredRight) != 0);
    for (std::size_t i = 0; i < 3; ++i)
        m_trackingIcons[i].SetVariableReference(icons[i]);
    m_gps.SetVariableReference(Condition(gpsAvailable));
    if (!gpsAvailable) {
        ClearVariable(m_conditions[kFixCondition]);
        for (UIStringField& field : m_trackingIcons)
            ClearVariable(field);
    }
}

// Compensated steering controller

KXCompQJDiagnostics::KXCompQJDiagnostics(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXCompQJDiagnostics.id, "KXCompQJDiagnostics",
                         {kSteeringRefreshMs, kNoIndex, {}, {}, {}}),
      m_identity{UIStringField(6165), UIStringField(6166), UIStringField(6167)},
      m_kind(6168),
      m_hours{UISimpleNumberField(6169, 1), UISimpleNumberField(6170, 1)},
      m_resumeSwitch(6171),
      m_seatSwitch(6172),
      m_status(6104),
      m_sensorType(6064),
      m_sensorCalibrated(6091),
      m_sensorValues{UISimpleNumberField(6079, 1), UISimpleNumberField(6083, 1), UISimpleNumberField(6087, 1)},
      m_valveCalibrated(6103),
      m_valveValues{UISimpleNumberField(6097, 0), UISimpleNumberField(6100, 0)}
{
    ClearAll();
}

void KXCompQJDiagnostics::ClearAll()
{
    for (UIStringField& field : m_identity)
        ClearText(field);
    for (UIStringField* field :
         {&m_kind, &m_resumeSwitch, &m_seatSwitch, &m_status, &m_sensorType, &m_sensorCalibrated, &m_valveCalibrated})
        ClearVariable(*field);
    for (UISimpleNumberField* field : {&m_hours[0], &m_hours[1], &m_sensorValues[0], &m_sensorValues[1],
                                       &m_sensorValues[2], &m_valveValues[0], &m_valveValues[1]})
        field->SetValue(0);
}

void KXCompQJDiagnostics::Refresh()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    const KXCompQJDataModel& model = guidance.GetCompQJDataModel();
    if (!model.IsKitPresent() && model.GetSoftwareType() != kAlsoShownType) {
        ClearAll();
        return;
    }
    const KXSteeringUnitStatus& status = model.GetStatus();
    const std::string* identity[3] = {&status.serialNumber, &status.softwareVersion, &status.hardwareVersion};
    for (std::size_t i = 0; i < 3; ++i)
        ShowText(m_identity[i], *identity[i]);
    m_kind.SetVariableReference(kxdiag::SteeringKindText(SteeringKind(guidance)));
    m_hours[0].SetValue(status.totalHours);
    m_hours[1].SetValue(status.helmsureHours);
    m_resumeSwitch.SetVariableReference(Switch(status.resumeSwitch != 0));
    m_seatSwitch.SetVariableReference(
        model.GetOperatorPresence() == kSeatSwitchPresence ? Switch(status.seatSwitch != 0) : kSwitchNotUsed);
    m_status.SetVariableReference(StatusText(guidance));
    const std::uint16_t sensorType = model.GetWASType();
    if (sensorType == 0)
        m_sensorType.SetVariableReference(kSensorTypeNotNeeded);
    else if (sensorType <= kLastSensorType)
        m_sensorType.SetVariableReference(kSensorTypeKnown);
    else
        ClearVariable(m_sensorType);
    m_sensorCalibrated.SetVariableReference(Condition(model.AreWASValuesPresent()));
    for (int i = 0; i < 3; ++i)
        m_sensorValues[i].SetValue(model.GetWASValue(i));
    m_valveCalibrated.SetVariableReference(Condition(model.AreValveValuesPresent()));
    for (int i = 0; i < 2; ++i)
        m_valveValues[i].SetValue(model.GetValveValue(i));
}

// Retrofit steering kit

KXQJUDiagnostics::KXQJUDiagnostics(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXQJUDiagnostics.id, "KXQJUDiagnostics",
                         {kSteeringRefreshMs, kNoIndex, {}, {}, {}}),
      m_identity{UIStringField(4941), UIStringField(4945), UIStringField(3715)},
      m_kind(4953),
      m_hours{UISimpleNumberField(4957, 1), UISimpleNumberField(4960, 1)},
      m_switches{UIStringField(4963), UIStringField(4967)},
      m_status(5026),
      m_encoder(5022, 0),
      m_gear(5024)
{
    for (std::uint16_t button : {kFirstButton, kSecondButton}) {
        m_buttons.AddEnableObject(true, button);
        m_buttons.AddDisableObject(false, button);
    }
    if (router != nullptr) {
        const std::uint16_t page = GetPageHandle();
        m_buttonHandles[0] = router->AddHandler(this, &KXQJUDiagnostics::OnButton, kFirstButton, page);
        m_buttonHandles[1] = router->AddHandler(this, &KXQJUDiagnostics::OnButton, kSecondButton, page);
    }
    ClearAll();
}

KXQJUDiagnostics::~KXQJUDiagnostics()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_buttonHandles)
            GetRouter()->RemoveHandler(handle);
}

void KXQJUDiagnostics::ClearAll()
{
    for (UIStringField& field : m_identity)
        ClearText(field);
    for (UIStringField* field : {&m_kind, &m_switches[0], &m_switches[1], &m_status, &m_gear})
        ClearVariable(*field);
    for (UISimpleNumberField* field : {&m_hours[0], &m_hours[1], &m_encoder})
        field->SetValue(0);
    m_buttons.SetValue(false);
}

void KXQJUDiagnostics::Refresh()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    const KXQJUDataModel& model = guidance.GetQJUDataModel();
    if (!model.IsKitPresent()) {
        ClearAll();
        return;
    }
    const KXSteeringUnitStatus& status = model.GetStatus();
    const std::string* identity[3] = {&status.serialNumber, &status.softwareVersion, &status.hardwareVersion};
    for (std::size_t i = 0; i < 3; ++i)
        ShowText(m_identity[i], *identity[i]);
    const std::int32_t kind = SteeringKind(guidance);
    m_kind.SetVariableReference(kxdiag::SteeringKindText(kind));
    m_hours[0].SetValue(status.totalHours);
    m_hours[1].SetValue(status.helmsureHours);
    m_switches[0].SetVariableReference(Switch(status.seatSwitch != 0));
    m_switches[1].SetVariableReference(Switch(status.resumeSwitch != 0));
    m_status.SetVariableReference(StatusText(guidance));
    m_encoder.SetValue(model.GetEncoderValue());
    m_gear.SetVariableReference(kxdiag::SteeringLevelText(model.GetTransmissionMode()));
    // The motor is not to be turned by hand while the unit steers.
    m_buttons.SetValue(kind != kEngagedKind);
}

void KXQJUDiagnostics::OnButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const std::uint16_t direction = event->GetObjectId() == kFirstButton ? kFirstDirection : kSecondDirection;
    main->GetGuidanceCoordinator().GetQJUDataModel().RequestSettingChange(kTurnMotorSetting, direction);
}
