#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceAlarmPages.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint8_t kPriority = 128;
constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kYes = 4046;
constexpr std::uint16_t kNo = 4045;
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kNumberValue = 1010;
constexpr std::uint16_t kLabelVariable = 1002;

constexpr std::uint16_t kForwardButton = 2714;
constexpr std::uint16_t kReverseButton = 2719;
constexpr std::int32_t kQJUDirectionSetting = 54;
constexpr std::int32_t kCompQJDirectionSetting = 18;

constexpr std::uint16_t kDeleteButton = 5769;
constexpr std::uint16_t kAddButton = 5770;
constexpr std::uint16_t kKeepButton = 5776;

constexpr IPCId_T kBusinessLogicQueue = 0x04030001;  // "GdBusinessLogicQ"

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

// Unknown direction of travel

KXUnknownDirectionOfTravel::KXUnknownDirectionOfTravel(UIHandlerRouter* router)
    : UIWarningPage(router, 4152, "UnknownDirectionOfTravelAlarm", kPriority, kNone, kNone, kNone, kNone, kNumberValue,
                    kLabelVariable, "")
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    if (router == nullptr)
        return;
    for (std::size_t i = 0; i < 2; ++i)
        m_handles[i] = router->AddHandler(this, &KXUnknownDirectionOfTravel::OnDirection,
                                          i == 0 ? kForwardButton : kReverseButton, UI_ANY_ID);
}

KXUnknownDirectionOfTravel::~KXUnknownDirectionOfTravel()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handles)
            GetRouter()->RemoveHandler(handle);
}

void KXUnknownDirectionOfTravel::OnDirection(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    const std::uint16_t value = event->GetObjectId() == kForwardButton ? 1 : 2;
    KXMainCoordinator* main = Main();
    if (main != nullptr) {
        KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
        if (guidance.GetQJUDataModel().IsKitPresent()) {
            guidance.GetQJUDataModel().RequestSettingChange(kQJUDirectionSetting, value);
            return;
        }
        if (guidance.GetCompQJDataModel().IsKitPresent()) {
            guidance.GetCompQJDataModel().RequestSettingChange(kCompQJDirectionSetting, value);
            return;
        }
    }
    UIWarningPage::ACKEvent();
}

// Turn predictor switched on

KXTurnPredictorTurnedOn::KXTurnPredictorTurnedOn(UIHandlerRouter* router)
    : UIWarningPage(router, 6819, "TurnPredictorOnAlarm", kPriority, kAccept, kNone, kNone, kNone, kNumberValue,
                    kLabelVariable, "")
{
}

void KXTurnPredictorTurnedOn::AcceptEvent()
{
    if (KXMainCoordinator* main = Main()) {
        KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
        const bool on = guidance.GetGuidanceGeneralSettings1().GetTurnPredictor();
        guidance.GetGuidanceDataModel().SetTurnPredictorOn(on);
        guidance.GetGuidanceGeneralSettings1().RequestRefresh(false);
        const std::uint32_t queue = MsgQFindByName(IPCGetObjectName(kBusinessLogicQueue));
        if (!GuidanceMessageSender::SendEventUInt8Message(queue, MT_GDR_UI_UPDATE, UI_TURN_PREDICTOR_ENABLE, 0,
                                                          on ? 1 : 0, -1, 0))
            DebugHistoryLog(KXMainCoordinator::GetDebugHistory(),
                            "KXGuidanceCoordinator::CommitGuidanceGeneralSettings(): ERROR sending "
                            "UI_TURN_PREDICTOR_ENABLE message!\n");
    }
    UIWarningPage::AcceptEvent();
}

// Operator detection time-out

KXOperatorDetectionTimeOut::KXOperatorDetectionTimeOut(UIHandlerRouter* router)
    : UIWarningPage(router, 4161, "OperatorDetectionTimeOutAlarm", kPriority, kAccept, kNone, kNone, kNone,
                    kNumberValue, kLabelVariable, ""),
      m_countdownField(3719, 0)
{
    CreatePageTimer(1000);
}

void KXOperatorDetectionTimeOut::ShowPage()
{
    m_countdownField.SetValue(m_countdown);
    UIWarningPage::ShowPage();
}

void KXOperatorDetectionTimeOut::RefreshData()
{
    m_countdown = kCountdownStart;
    m_countdownField.SetValue(m_countdown);
    UIWarningPage::RefreshData();
}

void KXOperatorDetectionTimeOut::OnTimer()
{
    if (m_countdown < 1)
        return;
    --m_countdown;
    m_countdownField.SetValue(m_countdown);
}

// Adaptive curve data exist

KXCurveTrackDataExists::KXCurveTrackDataExists(UIHandlerRouter* router)
    : UIWarningPage(router, 6741, "KXCurveTrackDataExists", kPriority, kNone, kNone, kNone, kNone, kNumberValue,
                    kLabelVariable, ""),
      m_confirmDelete(router, "KXConfirmAdaptiveCurveDelete", 5786, 5787, kPriority, kYes, kNone, kNo)
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    if (router == nullptr)
        return;
    const std::uint16_t confirm = m_confirmDelete.GetPageHandle();
    m_handles = {
        router->AddHandler(this, &KXCurveTrackDataExists::OnDelete, kDeleteButton, UI_ANY_ID),
        router->AddHandler(this, &KXCurveTrackDataExists::OnAdd, kAddButton, UI_ANY_ID),
        router->AddHandler(this, &KXCurveTrackDataExists::OnKeep, kKeepButton, UI_ANY_ID),
        router->AddPageEventHandler(this, &KXCurveTrackDataExists::OnConfirmAccepted, UI_PAGE_ACCEPT, confirm),
        router->AddPageEventHandler(this, &KXCurveTrackDataExists::OnConfirmCancelled, UI_PAGE_CANCEL, confirm),
    };
}

KXCurveTrackDataExists::~KXCurveTrackDataExists()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handles)
            GetRouter()->RemoveHandler(handle);
}

void KXCurveTrackDataExists::OnDelete(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    m_confirmDelete.Show();
    Close();
}

void KXCurveTrackDataExists::OnAdd(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().SetRepeatMode(1);
    Close();
}

void KXCurveTrackDataExists::OnKeep(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        Close();
}

void KXCurveTrackDataExists::OnConfirmAccepted(UIPageEvent*)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().ClearAdaptiveCurveData(0);
    m_confirmDelete.Close();
    Close();
}

void KXCurveTrackDataExists::OnConfirmCancelled(UIPageEvent*)
{
    m_confirmDelete.Close();
    Show();
}

// Several steering controllers

KXMultipleRVXsDetected::KXMultipleRVXsDetected(UIHandlerRouter* router)
    : UIGenericWarningPage(router, "MultipleRVXsDetectedAlarm", 1048, 1168, kPriority, kNone, kNone, kNone)
{
}
