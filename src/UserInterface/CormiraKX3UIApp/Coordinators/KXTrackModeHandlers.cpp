#include "CormiraKX3UIApp/Coordinators/KXTrackModeHandlers.hpp"

#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXHomePageSoftKeyMask.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr IPCId_T kBusinessLogicQueue = 0x04030001;  // "GdBusinessLogicQ"
constexpr std::int32_t kWaitForever = -1;

template <typename T>
bool ReadAt(const IPCMessage& message, std::size_t at, T& out)
{
    if (message.Bytes() == nullptr || at + sizeof(T) > message.Size())
        return false;
    std::memcpy(&out, message.Bytes() + at, sizeof(T));
    return true;
}

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

KXTrackModeAnswer::KXTrackModeAnswer(const IPCMessage& message)
{
    ReadAt(message, kEventAt, event);
    ReadAt(message, kValueAt, value);
    ReadAt(message, kFlagAt, flag);
    hasId = ReadAt(message, kIdAt, id);
    hasAutoBDistance = ReadAt(message, kAutoBDistanceAt, autoBDistance);
    if (message.Bytes() != nullptr && message.Size() > kNameAt) {
        const char* text = reinterpret_cast<const char*>(message.Bytes() + kNameAt);
        const std::size_t room = std::min(kNameLength, message.Size() - kNameAt);
        name.assign(text, strnlen(text, room));
    }
}

BDC_NameIDPair KXTrackModeAnswer::Track() const { return BDC_NameIDPair(name, hasId ? BDC_ERID(id) : BDC_ERID()); }

// The handler base

KXTrackModeHandler::KXTrackModeHandler(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask, const char* name,
                                       std::uint32_t messageType)
    : m_mask(mask), m_router(router), m_name(name), m_messageType(messageType)
{
}

KXTrackModeHandler::~KXTrackModeHandler()
{
    if (m_router == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        m_router->RemoveHandler(handle);
}

void KXTrackModeHandler::AddKeys(const std::vector<Key>& keys)
{
    m_keys = keys;
    if (m_router == nullptr)
        return;
    for (const Key& key : keys)
        m_handles.push_back(m_router->AddHandler(this, &KXTrackModeHandler::OnKey, key.object, UI_ANY_ID));
}

void KXTrackModeHandler::OnKey(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    for (const Key& key : m_keys) {
        if (key.object != event->GetObjectId())
            continue;
        if (key.popup != nullptr)
            MaskManagerShowPopup(key.popup);
        else if (MaySend(key.event))
            Send(key.event);
        return;
    }
}

void KXTrackModeHandler::Send(std::uint32_t event)
{
    if (m_queue == 0)
        m_queue = MsgQFindByName(IPCGetObjectName(kBusinessLogicQueue));
    if (GuidanceMessageSender::SendUInt32Message(m_queue, m_messageType, event, kWaitForever, 0))
        return;
    const char* eventName = "UI_EVENT";
    switch (event) {
    case UI_A_POINT:
        eventName = "UI_A_POINT";
        break;
    case UI_B_POINT:
        eventName = "UI_B_POINT";
        break;
    case UI_AUTO_B_POINT:
        eventName = "UI_AUTO_B_POINT";
        break;
    case UI_ROW_FINDER:
        eventName = "UI_ROW_FINDER";
        break;
    case UI_START_RECORDING:
        eventName = "UI_START_RECORDING";
        break;
    case UI_PAUSE_RECORDING:
        eventName = "UI_PAUSE_RECORDING";
        break;
    case UI_STOP_RECORDING:
        eventName = "UI_STOP_RECORDING";
        break;
    default:
        break;
    }
    DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "%s %s failed to send\n", m_name, eventName);
}

bool KXTrackModeHandler::Problem(std::uint32_t code, const std::vector<struct Problem>& table)
{
    for (const struct Problem& problem : table) {
        if (problem.code != code)
            continue;
        if (problem.notice == nullptr)
            m_mask.ShowNoGPSNotice();
        else if (problem.popup)
            MaskManagerShowPopup(problem.notice);
        else
            MaskManagerShowWarning(problem.notice);
        return true;
    }
    return false;
}

KXGuidanceCoordinator* KXTrackModeHandler::Guidance()
{
    KXMainCoordinator* main = Main();
    return main == nullptr ? nullptr : &main->GetGuidanceCoordinator();
}

void KXTrackModeHandler::PageState(std::int32_t state)
{
    if (KXMainCoordinator* main = Main())
        main->GetPageStateController().SetState(state);
}

void KXTrackModeHandler::ClearLevel1()
{
    if (KXMainCoordinator* main = Main())
        main->GetPageStateController().ClearLevel(1);
}

void KXTrackModeHandler::Recording(bool on)
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->SetCurveRecordingActive(on);
}

void KXTrackModeHandler::SelectTrack(const KXTrackModeAnswer& answer)
{
    KXGuidanceCoordinator* guidance = Guidance();
    if (guidance == nullptr)
        return;
    guidance->GetGuidanceDataModel().SetSelectedTrack(answer.Track());
    guidance->RefreshTrackSelection();
}

void KXTrackModeHandler::ClearFade(bool deleting)
{
    KXGuidanceCoordinator* guidance = Guidance();
    if (guidance == nullptr)
        return;
    KXGuidanceMessageControl& control = guidance->GetMessageControl();
    // Each logs its new value.
    control.SetFadePending(false);
    if (deleting)
        control.SetPageStateResetDelayed(false);
}

void KXTrackModeHandler::SaveOrOverwrite()
{
    KXGuidanceCoordinator* guidance = Guidance();
    if (guidance == nullptr)
        return;
    if (guidance->GetGuidanceDataModel().IsEditCopyInUse())
        MaskManagerShowPopup("OverwriteExistingTrackPopup");
    else
        guidance->SendSaveTrackMessage();
}

void KXTrackModeHandler::MapLines()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    const KXGuidanceDataModel& model = guidance.GetGuidanceDataModel();
    bool show = model.GetGuidanceGPSState() != 0;
    if (LinesNeedTrack())
        show = show && !model.GetSelectedTrack().GetID().IsUndefined();
    if (LinesNeedNoRecording())
        show = show && !guidance.IsCurveRecordingActive();
    if (show)
        ShowLines();
    else
        main->GetMappingCoordinator().HideGuidanceLineLayers();
}

void KXTrackModeHandler::OnGPSLostWhileRecording(std::int32_t state, std::int32_t pageState)
{
    KXGuidanceCoordinator* guidance = Guidance();
    if (state == 0 && guidance != nullptr && guidance->IsCurveRecordingActive())
        PageState(pageState);
    MapLines();
}

void KXTrackModeHandler::MapLinesAndGPSState(std::int32_t state)
{
    MapLines();
    if (KXMainCoordinator* main = Main())
        main->GetPageStateController().SetGuidanceGPSState(state != 0);
}

// Straight tracks

KXStraightTrackHandlers::KXStraightTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask)
    : KXTrackModeHandler(router, mask, "KXStraightTrackHandlers", MT_GDR_UI_UPDATE_STRAIGHT_COMP)
{
    AddKeys({{2168, UI_A_POINT, nullptr},
             {2171, 0, "KXEnterALatitudeAndLongitude"},
             {2169, UI_B_POINT, nullptr},
             {2172, 0, "KXEnterBLatitudeAndLongitude"},
             {2170, UI_AUTO_B_POINT, nullptr},
             {2173, 0, "KXEnterHeading"}});
}

bool KXStraightTrackHandlers::Problem(std::uint32_t code)
{
    static const std::vector<struct Problem> kProblems = {{2, nullptr, false},
                                                          {3, "ABLineDefinitionProblemAlarm1", false},
                                                          {8, "InvalidTrackPopup", true},
                                                          {9, "ABLineDefinitionProblemAlarm2", false},
                                                          {13, "ABLineDefinitionProblemAlarm3", false}};
    return KXTrackModeHandler::Problem(code, kProblems);
}

void KXStraightTrackHandlers::ClearAutoB()
{
    m_autoB = false;
    // With the distance box hidden there is nothing to take away (and at
    // start the number fields may not know the operator's language yet).
    KXGuidanceCoordinator* guidance = Guidance();
    if (guidance != nullptr && guidance->GetMessageControl().IsCurveValueShown())
        guidance->GetMessageControl().SetCurveValue(-1.0);
}

void KXStraightTrackHandlers::ShowLines()
{
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ShowStraightLineLayers();
}

void KXStraightTrackHandlers::ProcessMessage(const IPCMessage& message)
{
    const KXTrackModeAnswer answer(message);
    switch (answer.event) {
    case UI_A_POINT:
        if (Problem(answer.value))
            return;
        ClearAutoB();
        PageState(2);
        return;
    case UI_B_POINT:
    case UI_B_LATLONG:
        if (Problem(answer.value))
            return;
        PageState(3);
        [[fallthrough]];
    case UI_HEADING:
    case UI_AUTO_B_POINT_SET:
        ClearAutoB();
        SaveOrOverwrite();
        return;
    case UI_AUTO_B_DISTANCE:
        if (m_autoB) {
            if (Problem(answer.value)) {
                ClearAutoB();
                return;
            }
            PageState(5);
            if (answer.hasAutoBDistance)
                if (KXGuidanceCoordinator* guidance = Guidance())
                    guidance->GetMessageControl().SetCurveValue(answer.autoBDistance);
            return;
        }
        if (!Problem(answer.value))
            PageState(answer.value == 4 ? 2 : 3);
        return;
    case UI_AUTO_B_ERROR:
        ClearAutoB();
        Problem(answer.value);
        PageState(1);
        return;
    case UI_A_LATLONG:
        if (!Problem(answer.value))
            PageState(4);
        return;
    case UI_AUTO_B_POINT:
        if (!Problem(answer.value))
            m_autoB = true;
        return;
    case UI_ADD_TRACK:
        Recording(true);
        PageState(1);
        SelectTrack(answer);
        ClearAutoB();
        MapLines();
        return;
    case UI_SAVE_TRACK:
        Recording(false);
        if (!Problem(answer.value)) {
            ClearFade(false);
            ClearLevel1();
        }
        MapLines();
        return;
    case UI_DELETE_TRACK:
        Recording(false);
        ClearFade(true);
        ClearLevel1();
        SelectTrack(answer);
        ClearAutoB();
        MapLines();
        return;
    case UI_CHANGE_TRACK:
        Recording(false);
        ClearLevel1();
        SelectTrack(answer);
        ClearAutoB();
        MapLines();
        return;
    case UI_EDIT_TRACK:
        Recording(true);
        PageState(1);
        ClearAutoB();
        MapLines();
        return;
    default:
        return;
    }
}

void KXStraightTrackHandlers::OnGuidanceGPSStateChanged(std::int32_t state) { OnGPSLostWhileRecording(state, 1); }

// Row finder

KXRowFinderHandlers::KXRowFinderHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask)
    : KXTrackModeHandler(router, mask, "KXRowFinderHandlers", MT_GDR_UI_UPDATE_ROWFINDER_COMP)
{
    AddKeys({{4125, UI_ROW_FINDER, nullptr}, {6000, UI_ROW_FINDER, nullptr}});
}

// AB curves

KXABCurveTrackHandlers::KXABCurveTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask)
    : KXTrackModeHandler(router, mask, "KXABCurveTrackHandlers", MT_GDR_UI_UPDATE_ABCURVE_COMP)
{
    AddKeys(
        {{2409, UI_START_RECORDING, nullptr}, {2191, UI_PAUSE_RECORDING, nullptr}, {2410, UI_STOP_RECORDING, nullptr}});
}

bool KXABCurveTrackHandlers::Problem(std::uint32_t code)
{
    static const std::vector<struct Problem> kProblems = {
        {2, nullptr, false}, {7, "InvalidTrackPopup", true}, {9, "NoMemoryAlarm", false}};
    return KXTrackModeHandler::Problem(code, kProblems);
}

void KXABCurveTrackHandlers::ShowLines()
{
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ShowCurveLineLayers();
}

void KXABCurveTrackHandlers::ProcessMessage(const IPCMessage& message)
{
    const KXTrackModeAnswer answer(message);
    switch (answer.event) {
    case UI_AB_CURVE_VALIDATED:
        if (Problem(answer.value)) {
            if (KXGuidanceCoordinator* guidance = Guidance())
                guidance->SendEditTrackMessage();
            return;
        }
        SaveOrOverwrite();
        return;
    case UI_AB_CURVE_GENERATING_PATH:
        if (answer.flag == 1)
            PageState(10);
        else
            ClearLevel1();
        return;
    case UI_AB_CURVE_TOO_FAR:
        MaskManagerShowPopup("ABCurveTooFarAlarm");
        return;
    case UI_ADD_TRACK:
        if (Problem(answer.value))
            return;
        Recording(true);
        PageState(7);
        SelectTrack(answer);
        MapLines();
        return;
    case UI_SAVE_TRACK:
        Recording(false);
        ClearFade(false);
        ClearLevel1();
        return;
    case UI_DELETE_TRACK:
        Recording(false);
        ClearFade(true);
        SelectTrack(answer);
        ClearLevel1();
        MapLines();
        return;
    case UI_CHANGE_TRACK:
        Recording(false);
        SelectTrack(answer);
        ClearLevel1();
        MapLines();
        return;
    case UI_EDIT_TRACK:
        Recording(true);
        PageState(7);
        return;
    case UI_START_RECORDING:
        if (!Problem(answer.value))
            PageState(8);
        return;
    case UI_PAUSE_RECORDING:
        PageState(9);
        return;
    default:
        return;
    }
}

void KXABCurveTrackHandlers::OnGuidanceGPSStateChanged(std::int32_t state) { MapLinesAndGPSState(state); }

// Circles

KXCircleTrackHandlers::KXCircleTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask)
    : KXTrackModeHandler(router, mask, "KXCircleTrackHandlers", MT_GDR_UI_UPDATE_CIRCLE_COMP)
{
    AddKeys({{2188, UI_START_RECORDING, nullptr}, {2189, UI_STOP_RECORDING, nullptr}, {2190, 0, "KXEnterCenterPoint"}});
}

bool KXCircleTrackHandlers::Problem(std::uint32_t code)
{
    static const std::vector<struct Problem> kProblems = {{1, nullptr, false},
                                                          {3, "CircleDefinitionProblemAlarm1", false},
                                                          {5, "NoMemoryAlarm", false},
                                                          {7, "InvalidTrackPopup", true},
                                                          {8, "CircleDefinitionProblemAlarm2", false}};
    return KXTrackModeHandler::Problem(code, kProblems);
}

void KXCircleTrackHandlers::ShowLines()
{
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ShowCircleLayers();
}

void KXCircleTrackHandlers::ProcessMessage(const IPCMessage& message)
{
    const KXTrackModeAnswer answer(message);
    switch (answer.event) {
    case UI_CIRCLE_DEFINITION_STOP_READY:
        PageState(17);
        return;
    case UI_CENTER_LATLONG:
    case UI_STOP_RECORDING:
        if (!Problem(answer.value))
            SaveOrOverwrite();
        return;
    case UI_ADD_TRACK:
        if (Problem(answer.value))
            return;
        Recording(true);
        PageState(15);
        SelectTrack(answer);
        MapLines();
        return;
    case UI_SAVE_TRACK:
        Recording(false);
        if (!Problem(answer.value)) {
            ClearFade(false);
            ClearLevel1();
            MapLines();
        }
        return;
    case UI_DELETE_TRACK:
        Recording(false);
        ClearFade(true);
        ClearLevel1();
        SelectTrack(answer);
        MapLines();
        return;
    case UI_CHANGE_TRACK:
        Recording(false);
        ClearLevel1();
        SelectTrack(answer);
        MapLines();
        return;
    case UI_EDIT_TRACK:
        Recording(true);
        PageState(15);
        MapLines();
        return;
    case UI_START_RECORDING:
        if (!Problem(answer.value))
            PageState(16);
        return;
    default:
        return;
    }
}

void KXCircleTrackHandlers::OnGuidanceGPSStateChanged(std::int32_t state) { OnGPSLostWhileRecording(state, 15); }

// Adaptive curves

KXAdaptiveCurveTrackHandlers::KXAdaptiveCurveTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask)
    : KXTrackModeHandler(router, mask, "KXAdaptiveCurveTrackHandlers", MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP)
{
    AddKeys({{1587, UI_START_RECORDING, nullptr},
             {5997, UI_START_RECORDING, nullptr},
             {1589, UI_PAUSE_RECORDING, nullptr},
             {5998, UI_PAUSE_RECORDING, nullptr},
             {1594, UI_STOP_RECORDING, nullptr},
             {5999, UI_STOP_RECORDING, nullptr}});
}

bool KXAdaptiveCurveTrackHandlers::MaySend(std::uint32_t event)
{
    if (event != UI_START_RECORDING)
        return true;
    KXGuidanceCoordinator* guidance = Guidance();
    return guidance == nullptr || !guidance->ShowAdaptiveCurveRecordingDisabled(KXGuidanceCoordinator::kUnconditional);
}

bool KXAdaptiveCurveTrackHandlers::Problem(std::uint32_t code, std::uint8_t flag)
{
    switch (code) {
    case 19:
        m_mask.ShowNoGPSNotice();
        return true;
    case 4:
    case 5: {
        const char* warning = code == 4 ? "LowMemoryAlarm" : "NoMemoryAlarm";
        if (flag != 0)
            MaskManagerShowWarning(warning);
        else
            MaskManagerCloseWarning(warning);
        return true;
    }
    default:
        return false;
    }
}

void KXAdaptiveCurveTrackHandlers::ShowLines()
{
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ShowCurveLineLayers();
}

void KXAdaptiveCurveTrackHandlers::UpdateCurveLayers() { MapLines(); }

void KXAdaptiveCurveTrackHandlers::UpdateCurveLayersAndMessageArea(bool active)
{
    UpdateCurveLayers();
    if (KXMainCoordinator* main = Main())
        main->GetPageStateController().SetMessageAreaActive(active);
}

namespace {

void SetLeftPageState(std::int32_t state)
{
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().GetLeftMapMask().SetLeftPageState(state);
}

}  // namespace

void KXAdaptiveCurveTrackHandlers::ProcessMessage(const IPCMessage& message)
{
    const KXTrackModeAnswer answer(message);
    KXGuidanceCoordinator* guidance = Guidance();
    if (guidance == nullptr)
        return;
    KXGuidanceDataModel& model = guidance->GetGuidanceDataModel();
    switch (answer.event) {
    case UI_FAULT_MESSAGE:
        Problem(answer.value, answer.flag);
        return;
    case UI_CURVED_TRACK_RECORDING_MODE:
        if (static_cast<std::int32_t>(answer.value) != model.GetCurveRecordingMode()) {
            model.SetCurveRecordingMode(static_cast<std::int32_t>(answer.value));
            model.SetPopupShown(false);
        }
        return;
    case UI_CURVE_REPEAT_MODE:
        model.SetCurveRepeatMode(answer.flag != 0);
        return;
    case UI_TRACK_DETAILS:
        if (answer.value == 1) {
            ClearLevel1();
            if (guidance->IsCurveRecordingActive())
                PageState(13);
        } else if (answer.value == 7) {
            PageState(12);
        }
        UpdateCurveLayers();
        return;
    case UI_TRACK_EXISTS:
        if (answer.flag != 0) {
            if (!model.GetCurveRepeatMode())
                guidance->ShowCurveTrackDataExistsAlarm();
        } else {
            guidance->SetRepeatMode(0);
        }
        model.SetPopupShown(false);
        return;
    case UI_START_RECORDING:
        if (Problem(answer.value, answer.flag))
            return;
        Recording(true);
        PageState(13);
        SetLeftPageState(1);
        return;
    case UI_PAUSE_RECORDING:
        Recording(true);
        PageState(14);
        SetLeftPageState(2);
        return;
    case UI_STOP_RECORDING:
        Recording(false);
        ClearFade(false);
        ClearLevel1();
        SetLeftPageState(0);
        return;
    default:
        return;
    }
}

void KXAdaptiveCurveTrackHandlers::OnGuidanceGPSStateChanged(std::int32_t state) { MapLinesAndGPSState(state); }
