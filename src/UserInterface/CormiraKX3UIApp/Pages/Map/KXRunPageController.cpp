#include "CormiraKX3UIApp/Pages/Map/KXRunPageController.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

namespace {

namespace pool = kx3::cormira;

constexpr std::uint16_t kNothing = 65535;
constexpr std::int32_t kNoSoftwareReported = 254;
constexpr std::int32_t kViviSoftware = 17;
constexpr std::int32_t kToggleAllowed = 1;

// Each value of a shortcut points its button at one icon.
void Pointer(UIIntegerDisposition& shortcut, std::uint16_t pointer,
             std::initializer_list<std::pair<std::int32_t, std::uint16_t>> icons)
{
    for (const auto& [value, icon] : icons)
        shortcut.AddNumericValue(value, pointer, icon);
}

DebugHistory& Log() { return KXMainCoordinator::GetDebugHistory(); }

}  // namespace

KXRunPageController::KXRunPageController(UIHandlerRouter* router)
    : m_router(router), m_shortcut1(1000), m_shortcut3(3000), m_shortcut6(6000), m_shortcut7(7000), m_shortcut13(13000)
{
    Pointer(m_shortcut1, 1486, {{1000, kNothing}, {1001, 2027}});
    Pointer(m_shortcut2, 7691, {{2000, kNothing}, {2001, 6073}});
    Pointer(m_shortcut3, 4200, {{3000, kNothing}, {3001, 7693}});
    Pointer(m_shortcut4, 7692, {{4000, kNothing}, {4001, 1573}});
    Pointer(m_shortcut6, 4417, {{6000, kNothing}, {6001, 1587}, {6002, 1589}, {6003, 4125}});
    Pointer(m_shortcut7, 4202, {{7000, kNothing}, {7001, 2029}});
    Pointer(m_shortcut9, 7686, {{9000, kNothing}, {9001, 2021}});
    Pointer(m_shortcut11, 7687, {{11000, kNothing}, {11001, 4412}, {11002, 4413}});
    // A key cannot be enabled or disabled on a terminal (it has no such
    // state): a key that may not be used shows its label greyed instead,
    // and the run page's soft-key mask ignores it while shortcut 11 is 11003.
    m_shortcut11.AddHideObject(11001, pool::VehicleForwardKeyUnusable.id);
    m_shortcut11.AddHideObject(11002, pool::VehicleReverseKeyUnusable.id);
    m_shortcut11.AddShowObject(11003, pool::VehicleForwardKeyUnusable.id);
    m_shortcut11.AddShowObject(11003, pool::VehicleReverseKeyUnusable.id);
    Pointer(m_shortcut13, 4416, {{13000, kNothing}, {13001, 1594}});
}

KXRunPageController::~KXRunPageController() = default;

bool KXRunPageController::GetShortcut(std::int32_t shortcut, std::int32_t& value) const
{
    switch (shortcut) {
    case 1:
        return m_shortcut1.GetValue(value);
    case 2:
        return m_shortcut2.GetValue(value);
    case 3:
        return m_shortcut3.GetValue(value);
    case 4:
        return m_shortcut4.GetValue(value);
    case 6:
        return m_shortcut6.GetValue(value);
    case 7:
        return m_shortcut7.GetValue(value);
    case 9:
        return m_shortcut9.GetValue(value);
    case 11:
        return m_shortcut11.GetValue(value);
    case 13:
        return m_shortcut13.GetValue(value);
    default:
        return false;
    }
}

bool KXRunPageController::IsTrackingModeThree() const
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr && main->GetGuidanceCoordinator().GetGuidanceDataModel().GetTrackingMode() == 3;
}

bool KXRunPageController::IsTrackingModeOne() const
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr && main->GetGuidanceCoordinator().GetGuidanceDataModel().GetTrackingMode() == 1;
}

KXSteeringAvailability KXRunPageController::ReadSteeringAvailability()
{
    KXSteeringAvailability s;
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return s;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    const KXQJUDataModel& qju = guidance.GetQJUDataModel();
    const KXCompQJDataModel& compQJ = guidance.GetCompQJDataModel();
    s.qju = qju.IsKitPresent();
    s.compQJ = compQJ.IsKitPresent();
    s.qji = compQJ.GetSoftwareType() == kNoSoftwareReported && guidance.GetGuidanceDataModel().IsGainAdjustCapable();
    s.vivi = compQJ.GetSoftwareType() == kViviSoftware;
    s.qjuAllowsToggle = qju.GetDirectionChange() == kToggleAllowed;
    s.compQJAllowsToggle = compQJ.GetDirectionChange() == kToggleAllowed;
    s.helmsureEngaged = guidance.IsHelmsureEngaged();
    s.trackingMode = guidance.GetGuidanceDataModel().GetTrackingMode();
    s.navigationDirection = main->GetGPSDataModel().GetDirectionOfTravel();
    s.vehicleDirection = main->GetGPSDataModel().GetSteeringUnitGear();
    s.internalDirection = main->GetGPSDataModel().GetInternalDirection();
    return s;
}

bool KXRunPageController::ShowsSteeringSensitivity(const KXSteeringAvailability& s)
{
    return (s.qji && (s.trackingMode != 0 || !s.qju)) || s.compQJ || s.vivi;
}

std::int32_t KXRunPageController::ToggleDirectionValue(const KXSteeringAvailability& s)
{
    const bool navigationKnowsDirection = s.navigationDirection == 0 || s.navigationDirection == 1;
    const bool visible = !navigationKnowsDirection && !s.qji &&
                         (s.qju || s.compQJ || s.vivi || s.trackingMode == 0 || s.NoSteeringUnit());
    if (!visible)
        return 11000;
    const bool enabled = s.trackingMode == 0 || (s.qju && s.qjuAllowsToggle) || (s.compQJ && s.compQJAllowsToggle) ||
                         (s.vivi && !s.helmsureEngaged) || s.NoSteeringUnit();
    if (!enabled)
        return 11003;
    if (s.vehicleDirection == 0)
        return 11001;
    if (s.vehicleDirection == 1 || s.vehicleDirection == 2)
        return 11002;
    // No steering unit reports a gear: the course-based direction is the one
    // in use, and the operator must be able to correct it (after a restart
    // it may be the reverse restored from the context while the machine
    // drives forward on a steady course, which no course jump corrects).
    if (s.internalDirection == 0)
        return 11001;
    if (s.internalDirection == 1)
        return 11002;
    return 11003;
}

void KXRunPageController::UpdateShortcutDispositions()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    switch (main->GetPageStateController().GetMode()) {
    case 0:
        UpdateModeZero();
        break;
    case 3:
        UpdateModeThree();
        break;
    default:
        break;
    }
}

void KXRunPageController::UpdateModeZero()
{
    KXGuidanceCoordinator& guidance = KXMainCoordinator::Instance()->GetGuidanceCoordinator();
    const std::int32_t mode = guidance.GetGuidanceDataModel().GetTrackingMode();
    const bool recording = mode == 3 && guidance.IsCurveRecordingActive();
    m_shortcut1.SetValue(guidance.IsHelmsureAvailable() ? 1001 : 1000);
    m_shortcut3.SetValue(3001);
    m_shortcut6.SetValue(mode == 3 ? (recording ? 6002 : 6001) : mode == 1 ? 6003 : 6000);
    m_shortcut7.SetValue(7001);
    m_shortcut13.SetValue(recording ? 13001 : 13000);
}

void KXRunPageController::UpdateModeThree()
{
    const KXSteeringAvailability s = ReadSteeringAvailability();
    DebugHistoryLog(Log(), "KXRunPageController steering sensitivity: QJI %d mode %d QJU %d CompQJ %d VIVI %d",
                    int(s.qji), int(s.trackingMode), int(s.qju), int(s.compQJ), int(s.vivi));
    const bool sensitivity = ShowsSteeringSensitivity(s);
    m_shortcut2.SetValue(sensitivity ? 2001 : 2000);
    m_shortcut9.SetValue(sensitivity ? 9001 : 9000);
    DebugHistoryLog(Log(), "KXRunPageController QJU settings: QJU %d", int(s.qju));
    m_shortcut4.SetValue(s.qju ? 4001 : 4000);
    DebugHistoryLog(Log(),
                    "KXRunPageController toggle direction: QJU %d/%d QJI %d CompQJ %d/%d VIVI %d engaged %d mode %d "
                    "navigation %d vehicle %d",
                    int(s.qju), int(s.qjuAllowsToggle), int(s.qji), int(s.compQJ), int(s.compQJAllowsToggle),
                    int(s.vivi), int(s.helmsureEngaged), int(s.trackingMode), int(s.navigationDirection),
                    int(s.vehicleDirection));
    const std::int32_t toggle = ToggleDirectionValue(s);
    if (toggle != 11000)
        m_shortcut11.SetValue(11001);
    m_shortcut11.SetValue(toggle);
}

void KXRunPageController::UpdateShortcutsAndMap()
{
    UpdateShortcutDispositions();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetMappingCoordinator().GetLeftMapMask().UpdateIndicators();
        main->GetMappingCoordinator().GetLeftMapMask().UpdateModeIndicator();
    }
}
