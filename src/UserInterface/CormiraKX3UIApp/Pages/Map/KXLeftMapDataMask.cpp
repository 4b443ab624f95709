#include "CormiraKX3UIApp/Pages/Map/KXLeftMapDataMask.hpp"

#include <cmath>

#include "CormiraKX3UIApp/Coordinators/KXGPSDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXLightbarCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSwathControlCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kViewToggleButton = 6137;
constexpr std::uint16_t kExitTurningButton = 6160;
constexpr std::uint16_t kZoomInButton = 6161;
constexpr std::uint16_t kZoomOutButton = 6162;
constexpr std::uint16_t kAnyPage = 0xFFFF;

constexpr std::uint32_t kGuidanceLineLayers = 0x1F0;
constexpr std::uint32_t kGuidanceIconLayer = 0x1000;
constexpr std::uint32_t kVisibleLayers = 12815;
constexpr std::uint32_t kWantedLayers = 0x7FFF;

constexpr std::int32_t kMedium = 1;
constexpr std::int32_t kGlobalPathKind = 0;
constexpr const char* kFolder = "KX3Applications";
constexpr const char* kGlobalSettings = "GlobalSettings.sdm";
constexpr const char* kSections[3] = {"LeftPerspective", "LeftMoving", "LeftTurning"};

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

// The file is outside input: a zoom or width that is no positive finite
// number would leave the small map blank, so it keeps the value it had.
void ReadPositive(SettingsFile* file, const char* section, const char* key, float& member)
{
    float value = 0.0f;
    if (SDGetValue(file, section, key, SD_TYPE_FLOAT, &value, sizeof value) != sizeof value)
        return;
    if (std::isfinite(value) && value > 0.0f)
        member = value;
}

}  // namespace

KXLeftMapDataMask::KXLeftMapDataMask(UIHandlerRouter* router)
    : UIDataMask(router, kDataMask),
      m_router(router),
      m_mapView(kMapName, kVisibleLayers, kWantedLayers),
      m_perspectiveControl(router, KXMapControl::kNoPage, kMapName, m_viewStates[kPerspectiveView], kPicture, kMapWidth,
                           kMapHeight, KXMapControl::kPerspectiveView, "", ""),
      m_movingControl(router, KXMapControl::kNoPage, kMapName, m_viewStates[kMovingView], kPicture, kMapWidth,
                      kMapHeight, KXMapControl::kMovingView, "", ""),
      m_turningControl(router, KXMapControl::kNoPage, kMapName, m_viewStates[kTurningView], kPicture, kMapWidth,
                       kMapHeight, KXMapControl::kMovingView, "", "")
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    CreateTimer(kRefreshMs);

    m_turningIcons.AddHideObject(true, 6136);
    m_turningIcons.AddShowObject(true, 6133);
    m_turningIcons.AddHideObject(true, 6012);
    m_turningIcons.AddHideObject(true, 6187);
    m_turningIcons.AddShowObject(false, 6136);
    m_turningIcons.AddHideObject(false, 6133);
    m_turningIcons.AddShowObject(false, 6012);
    m_turningIcons.AddShowObject(false, 6187);
    m_steeringIndicator.AddShowObject(true, 6195);
    m_steeringIndicator.AddHideObject(false, 6195);
    m_gearIndicator.AddShowObject(true, 6157);
    m_gearIndicator.AddHideObject(false, 6157);
    for (std::uint16_t object : {6197, 6289}) {
        m_sectionControlIndicator.AddShowObject(true, object);
        m_sectionControlIndicator.AddHideObject(false, object);
    }
    m_trackingModeIcon.AddNumericValue(0, 6145, 0xFFFF);
    m_trackingModeIcon.AddNumericValue(1, 6145, 6001);
    m_trackingModeIcon.AddNumericValue(2, 6145, 6002);
    m_recordingState.AddNumericValue(0, 6149, 6008);
    m_recordingState.AddHideObject(0, 6147);
    m_recordingState.AddNumericValue(1, 6149, 6009);
    m_recordingState.AddShowObject(1, 6147);
    m_recordingState.AddNumericValue(2, 6149, 6008);
    m_shortcutArea.AddNumericValue(0, 6119, 6118);
    m_shortcutArea.AddNumericValue(0, 6204, 6010);
    m_shortcutArea.AddNumericValue(1, 6119, 6118);
    m_shortcutArea.AddNumericValue(1, 6204, 6200);
    m_shortcutArea.AddHideObject(1, 6202);
    m_shortcutArea.AddNumericValue(2, 6119, 6118);
    m_shortcutArea.AddNumericValue(2, 6204, 6200);
    m_shortcutArea.AddShowObject(2, 6202);
    m_shortcutArea.AddNumericValue(3, 6119, 6125);

    if (m_router == nullptr)
        return;
    m_handles[0] = m_router->AddHandler(this, &KXLeftMapDataMask::OnViewToggle, kViewToggleButton, kAnyPage);
    m_handles[1] = m_router->AddHandler(this, &KXLeftMapDataMask::OnExitTurning, kExitTurningButton, kAnyPage);
    m_handles[2] = m_router->AddHandler(this, &KXLeftMapDataMask::OnZoomIn, kZoomInButton, kAnyPage);
    m_handles[3] = m_router->AddHandler(this, &KXLeftMapDataMask::OnZoomOut, kZoomOutButton, kAnyPage);
}

KXLeftMapDataMask::~KXLeftMapDataMask()
{
    if (m_router == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        m_router->RemoveHandler(handle);
}

KXMapControl& KXLeftMapDataMask::CurrentControl()
{
    if (m_viewMode == kMoving)
        return m_movingControl;
    if (m_viewMode == kPerspective && m_turningView)
        return m_turningControl;
    return m_perspectiveControl;
}

void KXLeftMapDataMask::SaveSettings()
{
    SettingsFile* file = SDOpenSharedData(kMedium, kGlobalPathKind, kFolder, kGlobalSettings, 1, 0);
    if (file == nullptr)
        file = SDCreateSharedData(kMedium, kGlobalPathKind, kFolder, kGlobalSettings, 0);
    if (file == nullptr)
        return;
    ScopedSettingsFile closer(file);
    for (std::size_t i = 0; i < m_viewStates.size(); ++i) {
        SDSetValue(file, kSections[i], "LeftVisibleWidth", SD_TYPE_FLOAT, &m_viewStates[i].VisibleWidth,
                   sizeof m_viewStates[i].VisibleWidth);
        SDSetValue(file, kSections[i], "LeftZoomLevel", SD_TYPE_FLOAT, &m_viewStates[i].ZoomLevel,
                   sizeof m_viewStates[i].ZoomLevel);
    }
    const std::uint32_t view = static_cast<std::uint32_t>(m_viewMode);
    SDSetValue(file, "LeftView", "LeftView", SD_TYPE_UNSIGNED, &view, sizeof view);
}

void KXLeftMapDataMask::LoadSettings()
{
    SettingsFile* file = SDOpenSharedData(kMedium, kGlobalPathKind, kFolder, kGlobalSettings, 0, 0);
    if (file == nullptr)
        return;
    ScopedSettingsFile closer(file);
    for (std::size_t i = 0; i < m_viewStates.size(); ++i) {
        ReadPositive(file, kSections[i], "LeftVisibleWidth", m_viewStates[i].VisibleWidth);
        ReadPositive(file, kSections[i], "LeftZoomLevel", m_viewStates[i].ZoomLevel);
    }
    std::uint32_t view = 0;
    // Only the two views this map has; any other number would leave the
    // view toggle stuck.
    if (SDGetValue(file, "LeftView", "LeftView", SD_TYPE_UNSIGNED, &view, sizeof view) == sizeof view &&
        (view == kMoving || view == kPerspective))
        m_viewMode = static_cast<std::int32_t>(view);
}

bool KXLeftMapDataMask::IsActive() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return true;
    return !(main->GetMappingCoordinator().IsLeftMapPageShown() && main->GetUICoordinator().IsLeftRegionHidden());
}

void KXLeftMapDataMask::ShowDataMask()
{
    m_mapView.Update();
    if (IsActive())
        ApplyCurrentView();
    Refresh();
    UIDataMask::ShowDataMask();
}

void KXLeftMapDataMask::OnTimer() { Refresh(); }

void KXLeftMapDataMask::Refresh()
{
    if (!IsActive())
        return;
    // Unlike a full map page, the small map is drawn beside another working
    // set's masks too: there it is the operator's only map.
    CurrentControl().Redraw();
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    main->GetMappingCoordinator().GetRecordingControl().Tick();
    const double error = main->GetGuidanceCoordinator().GetGuidanceDataModel().GetLateralTrackError();
    main->GetLightbarCoordinator().GetLightbarControl().Update(error);
}

void KXLeftMapDataMask::RefreshView()
{
    if (IsActive())
        ApplyCurrentView();
}

void KXLeftMapDataMask::UpdateIndicators()
{
    ++m_indicatorUpdates;
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    m_steeringIndicator.SetValue(main->GetGuidanceCoordinator().IsHelmsureEngaged());
    const std::int32_t gear = main->GetGPSDataModel().GetSteeringUnitGear();
    m_gearIndicator.SetValue(gear == 3 || gear == 4);
    // The section control coordinator keeps one status: section control on.
    m_sectionControlIndicator.SetValue(main->GetSwathControlCoordinator().IsStatusFlagSet());
}

void KXLeftMapDataMask::UpdateModeIndicator()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const std::int32_t mode = main->GetGuidanceCoordinator().GetGuidanceDataModel().GetTrackingMode();
    m_trackingModeIcon.SetValue(mode == 3 ? 1 : mode == 1 ? 2 : 0);
}

void KXLeftMapDataMask::SetSectionControlVariable(bool sectionControlOn)
{
    UIManager::ChangeVariableReference(
        UIManager::OutputString{kSectionControlString},
        UIManager::StringVariable{sectionControlOn ? kSectionControlOnVariable : kSectionControlOffVariable});
}

void KXLeftMapDataMask::SetLeftPageState(std::int32_t state)
{
    if (state < 0 || state >= static_cast<std::int32_t>(LeftPageStateInfoArray.size()))
        state = 0;
    if (state == m_leftPageState)
        return;
    m_leftPageState = state;
    m_recordingState.SetValue(state);
    SetMessageAreaActive(m_messageAreaActive);
}

void KXLeftMapDataMask::SetMessageAreaActive(bool active)
{
    m_messageAreaActive = active;
    KXMainCoordinator* main = Main();
    KXGuidanceMessageControl* messages =
        main != nullptr ? &main->GetGuidanceCoordinator().GetMessageControl() : nullptr;
    if (active) {
        const LeftPageStateInfo& info = LeftPageStateInfoArray[static_cast<std::size_t>(m_leftPageState)];
        if (messages != nullptr)
            messages->SetSecondText(info.MessageVariable, info.Timed != 0);
        m_mapView.ShowLayers(kGuidanceIconLayer);
    } else {
        const bool sectionControlOn = main != nullptr && main->GetSwathControlCoordinator().IsStatusFlagSet();
        if (messages != nullptr)
            messages->SetSecondText(sectionControlOn ? kSectionControlOnMessage : kNoGuidanceMessage, false);
        m_mapView.HideLayers(kGuidanceIconLayer);
    }
}

std::int32_t KXLeftMapDataMask::GetShortcutState() const
{
    std::int32_t value = -1;
    return m_shortcutArea.GetValue(value) ? value : -1;
}

void KXLeftMapDataMask::SetShortcutState(std::int32_t state)
{
    std::int32_t current = -1;
    if (m_shortcutArea.GetValue(current) && current == state)
        return;
    m_shortcutArea.SetValue(state);
    if (state != 3 && IsActive())
        ApplyCurrentView();
}

void KXLeftMapDataMask::SetTurningView(bool on)
{
    if (m_viewMode != kPerspective)
        return;
    m_turningView = on;
    m_turningIcons.SetValue(on);
    if (IsActive())
        ApplyCurrentView();
}

void KXLeftMapDataMask::HideGuidanceLineLayers() { m_mapView.HideLayers(kGuidanceLineLayers); }

void KXLeftMapDataMask::ShowGuidanceLineLayers(std::uint32_t bits)
{
    HideGuidanceLineLayers();
    m_mapView.ShowLayers(bits);
}

void KXLeftMapDataMask::OnViewToggle(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (m_viewMode == kMoving)
        m_viewMode = kPerspective;
    else if (m_viewMode == kPerspective)
        m_viewMode = kMoving;
    if (IsActive())
        ApplyCurrentView();
}

void KXLeftMapDataMask::OnExitTurning(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ExitTurningView();
}

void KXLeftMapDataMask::OnZoomIn(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        CurrentControl().ZoomIn();
}

void KXLeftMapDataMask::OnZoomOut(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        CurrentControl().ZoomOut();
}
