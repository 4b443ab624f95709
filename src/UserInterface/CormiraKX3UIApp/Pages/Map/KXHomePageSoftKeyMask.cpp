#include "CormiraKX3UIApp/Pages/Map/KXHomePageSoftKeyMask.hpp"

#include <string>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNoButton = 0xFFFF;
constexpr std::uint32_t kNoGPSProblem = 2;
// The map view's layer of the guidance position.
constexpr std::uint32_t kGuidanceGPSLayer = 0x1000;

constexpr std::uint16_t kEndWizardKey = 2015;
constexpr std::uint16_t kEngageKeys[] = {2027, 5996};
constexpr std::uint16_t kShiftLeftKeys[] = {1544, 5993};
constexpr std::uint16_t kShiftRightKeys[] = {1547, 5994};
constexpr std::uint16_t kShiftCenterKeys[] = {1538, 5995};
constexpr std::uint16_t kClearShiftsKey = 2397;
constexpr std::uint16_t kSensitivityUpKey = 6073;
constexpr std::uint16_t kSensitivityDownKey = 2021;
constexpr std::uint16_t kSwathControlKeys[] = {2029, 6198};
constexpr std::uint16_t kCancelRecordingKey = 4770;
constexpr std::uint16_t kVehicleDirectionKeys[] = {4412, 4413, 6158};
constexpr std::int32_t kDirectionToggleUnusable = 11003;
constexpr std::uint16_t kQuickChangeKey = 6464;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

template <std::size_t N>
bool Among(std::uint16_t id, const std::uint16_t (&keys)[N])
{
    for (std::uint16_t key : keys)
        if (key == id)
            return true;
    return false;
}

}  // namespace

KXHomePageSoftKeyMask::KXHomePageSoftKeyMask(UIHandlerRouter* router)
    : m_router(router),
      m_shiftDisabledForMode(router, "ShiftTrackDisabledForModePopup", 5650, 5873, kAccept, kNoButton, kNoButton),
      m_shiftDisabledForOff(router, "ShiftTrackDisabledForOffPopup", 5650, 5651, KXInteractivePopupPage::kShiftTrack,
                            2140, 5936),
      m_shiftDisabledForLarge(router, "ShiftTrackDisabledForLargeWithQJPopup", 5650, 5872,
                              KXInteractivePopupPage::kShiftTrack, 2140, 5937),
      m_cannotClearShifts(router, "CannotClearShiftsPopup", 5656, 5655, kAccept, kNoButton, kNoButton),
      m_clearShiftsDisabledForMode(router, "ClearShiftsDisabledForModePopup", 5656, 5657, kAccept, kNoButton,
                                   kNoButton),
      m_clearShiftsDisabledForQJ(router, "ClearShiftsDisabledForQJPopup", 5656, 5874, kAccept, kNoButton, kNoButton),
      m_notAvailableWithNoGPS(router, "NotAvailableWithNoGPS", 5876, 5877, kAccept, kNoButton, kNoButton),
      m_straight(router, *this),
      m_rowFinder(router, *this),
      m_abCurve(router, *this),
      m_circle(router, *this),
      m_adaptiveCurve(router, *this)
{
    if (router == nullptr)
        return;
    std::vector<std::uint16_t> keys = {kEndWizardKey, kClearShiftsKey, kCancelRecordingKey, kQuickChangeKey};
    for (const auto* group : {&kEngageKeys, &kShiftLeftKeys, &kShiftRightKeys, &kShiftCenterKeys, &kSwathControlKeys})
        keys.insert(keys.end(), std::begin(*group), std::end(*group));
    keys.insert(keys.end(), std::begin(kVehicleDirectionKeys), std::end(kVehicleDirectionKeys));
    for (std::uint16_t key : keys)
        m_handles.push_back(router->AddHandler(this, &KXHomePageSoftKeyMask::OnKey, key, UI_ANY_ID));
    for (std::uint16_t key : {kSensitivityUpKey, kSensitivityDownKey})
        m_handles.push_back(router->AddHandler(this, &KXHomePageSoftKeyMask::OnSteerSensitivity, key, UI_ANY_ID));
}

KXHomePageSoftKeyMask::~KXHomePageSoftKeyMask()
{
    if (m_router == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        m_router->RemoveHandler(handle);
}

void KXHomePageSoftKeyMask::ShowNotice(const char* popup)
{
    KXMainCoordinator* main = Main();
    if (main == nullptr || main->GetUICoordinator().IsOwnWorkingSetActive())
        MaskManagerShowPopup(popup);
    else
        MaskManagerShowLeftRegionPage(std::string("Left") + popup);
}

void KXHomePageSoftKeyMask::ShowNoGPSNotice() { ShowNotice("NotAvailableWithNoGPS"); }

std::int32_t KXHomePageSoftKeyMask::IsGPSAvailableOrNotify()
{
    KXMainCoordinator* main = Main();
    const std::int32_t state =
        main == nullptr ? 0 : main->GetGuidanceCoordinator().GetGuidanceDataModel().GetGuidanceGPSState();
    if (state == 0)
        ShowNoGPSNotice();
    return state;
}

bool KXHomePageSoftKeyMask::IsShiftAllowed()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    const KXGuidanceDataModel& model = main->GetGuidanceCoordinator().GetGuidanceDataModel();
    const std::int32_t mode = model.GetTrackingMode();
    if (mode == TRACKING_MODE_OFF || mode == TRACKING_MODE_ROW_FINDER) {
        ShowNotice("ShiftTrackDisabledForModePopup");
        return false;
    }
    if (model.GetShiftState() == 0) {
        ShowNotice("ShiftTrackDisabledForOffPopup");
        return false;
    }
    if (model.GetHelmsureState() == 4 && model.GetShiftState() == 2) {
        ShowNotice("ShiftTrackDisabledForLargeWithQJPopup");
        return false;
    }
    return true;
}

bool KXHomePageSoftKeyMask::IsClearShiftsAllowed()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    const KXGuidanceDataModel& model = guidance.GetGuidanceDataModel();
    const std::int32_t mode = model.GetTrackingMode();
    if (mode == TRACKING_MODE_OFF || mode == TRACKING_MODE_ROW_FINDER || mode == TRACKING_MODE_CIRCLE_TRACK) {
        MaskManagerShowPopup("ClearShiftsDisabledForModePopup");
        return false;
    }
    if (model.GetHelmsureState() == 4) {
        MaskManagerShowPopup("ClearShiftsDisabledForQJPopup");
        return false;
    }
    if ((mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_AB_CURVES) &&
        guidance.GetSelectedTrackIndex() == 0) {
        MaskManagerShowPopup("CannotClearShiftsPopup");
        return false;
    }
    return true;
}

void KXHomePageSoftKeyMask::OnKey(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = Main();
    if (event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    const std::uint16_t key = event->GetObjectId();
    if (key == kEndWizardKey) {
        // The run page comes back with its state's keys, not the shortcuts
        // this key was on.
        main->GetPageStateController().SetMode(0);
        MaskManagerEndWizard();
        main->GetUICoordinator().LeaveEasyStart();
        main->GetUICoordinator().ShowMainPage();
    } else if (Among(key, kEngageKeys)) {
        if (IsGPSAvailableOrNotify() != 0)
            guidance.SendHelmsureState();
    } else if (Among(key, kShiftLeftKeys)) {
        if (IsShiftAllowed())
            guidance.SendLeftShift();
    } else if (Among(key, kShiftRightKeys)) {
        if (IsShiftAllowed())
            guidance.SendRightShift();
    } else if (Among(key, kShiftCenterKeys)) {
        if (IsShiftAllowed())
            guidance.SendCenterShift();
    } else if (key == kClearShiftsKey) {
        if (IsClearShiftsAllowed())
            MaskManagerShowPopup("ClearShiftsPopup");
    } else if (Among(key, kSwathControlKeys)) {
        main->GetSwathControlCoordinator().ToggleSwathControl();
    } else if (key == kCancelRecordingKey) {
        if (guidance.IsCurveRecordingActive()) {
            guidance.SendTrackCancel();
            guidance.SetLineComplete(true);
        }
        main->GetUICoordinator().ShowMainPage();
        MaskManagerGoToWizardPage("KXGuidanceTrackSelection");
    } else if (Among(key, kVehicleDirectionKeys)) {
        // The direction keys greyed over (shortcut 11 at 11003) do nothing.
        std::int32_t toggle = 0;
        if (key != kVehicleDirectionKeys[2] && main->GetRunPageController().GetShortcut(11, toggle) &&
            toggle == kDirectionToggleUnusable)
            return;
        guidance.ToggleVehicleDirection();
    } else if (key == kQuickChangeKey) {
        main->GetPageStateController().SetMode(0);
        main->GetUICoordinator().ShowQuickChangeGuidance();
    }
}

void KXHomePageSoftKeyMask::OnSteerSensitivity(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = Main();
    // Pressed and held codes both step, so holding the key keeps stepping.
    if (event->GetKeyActivationCode() == 0 || main == nullptr)
        return;
    KXSteerSensitivityControl& sensitivity = main->GetGuidanceCoordinator().GetSteerSensitivityControl();
    if (event->GetObjectId() == kSensitivityUpKey)
        sensitivity.Increment();
    else
        sensitivity.Decrement();
}

bool KXHomePageSoftKeyMask::ProcessMessage(const IPCMessage& message)
{
    ++m_offered;
    switch (message.Type()) {
    case MT_GDR_UI_UPDATE_ROWFINDER_COMP:
        if (message.Word(KXTrackModeAnswer::kValueAt) == kNoGPSProblem)
            ShowNoGPSNotice();
        return true;
    case MT_GDR_UI_UPDATE_STRAIGHT_COMP:
        m_straight.ProcessMessage(message);
        return true;
    case MT_GDR_UI_UPDATE_CIRCLE_COMP:
        m_circle.ProcessMessage(message);
        return true;
    case MT_GDR_UI_UPDATE_ABCURVE_COMP:
        m_abCurve.ProcessMessage(message);
        return true;
    case MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP:
        m_adaptiveCurve.ProcessMessage(message);
        return true;
    default:
        return false;
    }
}

void KXHomePageSoftKeyMask::OnGuidanceGPSStateChanged(std::int32_t state)
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXPageStateController& pageStates = main->GetPageStateController();
    switch (main->GetGuidanceCoordinator().GetGuidanceDataModel().GetTrackingMode()) {
    case TRACKING_MODE_STRAIGHT_TRACK:
        m_straight.OnGuidanceGPSStateChanged(state);
        break;
    case TRACKING_MODE_AB_CURVES:
        m_abCurve.OnGuidanceGPSStateChanged(state);
        break;
    case TRACKING_MODE_CURVED_TRACK:
        m_adaptiveCurve.OnGuidanceGPSStateChanged(state);
        break;
    case TRACKING_MODE_CIRCLE_TRACK:
        m_circle.OnGuidanceGPSStateChanged(state);
        break;
    default:
        break;
    }
    pageStates.SetGuidanceGPSState(state != 0);
    KXMapView& view = main->GetMappingCoordinator().GetMapView();
    if (state != 0)
        view.ShowLayers(kGuidanceGPSLayer);
    else
        view.HideLayers(kGuidanceGPSLayer);
}
