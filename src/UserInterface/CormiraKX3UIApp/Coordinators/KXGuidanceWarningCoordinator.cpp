#include "CormiraKX3UIApp/Coordinators/KXGuidanceWarningCoordinator.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kYes = 4046;
constexpr std::uint16_t kNo = 4045;
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kNumberValue = 1010;
constexpr std::uint16_t kLabelVariable = 1002;

struct GenericWarning {
    const char* name;
    std::uint16_t title;
    std::uint16_t text;
    std::uint8_t priority;
};

// In construction order; the security and inaccurate-tracking warnings
// follow the accuracy alarm.
constexpr GenericWarning kWarnings[] = {
    {"ABCurveTooFarAlarm", 1083, 1119, 64},
    {"ABLineDefinitionProblemAlarm1", 1078, 1120, 64},
    {"ABLineDefinitionProblemAlarm2", 1080, 1116, 64},
    {"ABLineDefinitionProblemAlarm3", 1079, 1122, 64},
    {"ApproachingMaximumDistanceAlarm", 4079, 4068, 128},
    {"HelmsureDisabledAlarm2", 1087, 1177, 64},
    {"HelmsureRVXSoftwareIncompatibleAlarm", 1045, 1159, 128},
    {"CircleDefinitionProblemAlarm1", 1070, 1129, 128},
    {"CircleDefinitionProblemAlarm2", 1080, 1116, 64},
    {"CurveTrackRecordingAlarm", 1084, 1132, 64},
    {"GPSCommunicationProblemAlarm", 1067, 1117, 128},
    {"GPSProblemNoPositionAlarm", 1068, 1201, 64},
    {"GPSProblemNoDifferentialAlarm", 1068, 1200, 64},
    {"GPSProblem2DGPSInUseAlarm", 1068, 1124, 64},
};

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

KXGuidanceWarningCoordinator::KXGuidanceWarningCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_warnings([router] {
          std::vector<std::unique_ptr<UIGenericWarningPage>> warnings;
          for (const GenericWarning& w : kWarnings)
              warnings.push_back(std::make_unique<UIGenericWarningPage>(router, w.name, w.title, w.text, w.priority,
                                                                        kAccept, kNone, kNone));
          return warnings;
      }()),
      m_poorAccuracyAlarm(router, 6666, "GPSPoorGpsAccuracyAlarm", 64, kAccept, 6644, kNone, kNone, kNumberValue,
                          kLabelVariable, ""),
      m_rvxSecurityError(router, "RVXSecurityErrorAlarm", 1047, 6975, 128, kAccept, kNone, kNone),
      m_trackingInaccurate(router, "TrackingInaccurateAlarm", 1056, 1190, 128, kAccept, kNone, kNone),
      m_receiverRateLow(router, "ReceiverRateLowAlarm", kx3::cormira::ReceiverRateLowTitle.id,
                        kx3::cormira::ReceiverRateLowText.id, 128, kAccept, kNone, kNone),
      m_clearShifts(router, "ClearShiftsPopup", 2510, 2527, kYes, kNo, kNone),
      m_adaptiveCurveClearDisabled(router, "AdaptiveCurveClearDisabledPopup", 5714, 5724, kAccept, kNone, kNone),
      m_helmsureDetected(router, "HelmsureDetectedHazard", 2701),
      m_accuracyCheck(*router, 6645),
      m_curveTrackDataExists(router),
      m_multipleRVXs(router),
      m_operatorDetection(router),
      m_rvxCommunicationError(router, 5969, "RVXCommunicationErrorAlarm", 128, kAccept, kNone, kNone, kNone,
                              kNumberValue, kLabelVariable, ""),
      m_turnPredictorOn(router),
      m_unknownDirection(router)
{
    if (router == nullptr)
        return;
    m_clearShiftsHandle = router->AddPageEventHandler(this, &KXGuidanceWarningCoordinator::OnClearShiftsAccepted,
                                                      UI_PAGE_ACCEPT, m_clearShifts.GetPageHandle());
    m_accuracyAlarmHandle = router->AddPageEventHandler(this, &KXGuidanceWarningCoordinator::OnAccuracyAlarmAccepted,
                                                        UI_PAGE_ACCEPT, m_poorAccuracyAlarm.GetPageHandle());
}

KXGuidanceWarningCoordinator::~KXGuidanceWarningCoordinator()
{
    if (m_router == nullptr)
        return;
    m_router->RemoveHandler(m_clearShiftsHandle);
    m_router->RemoveHandler(m_accuracyAlarmHandle);
}

void KXGuidanceWarningCoordinator::ShowOperatorDetectionTimeOut(std::uint8_t value)
{
    m_operatorTimeOut = value;
    if (value == 0) {
        MaskManagerCloseWarning("OperatorDetectionTimeOutAlarm");
        return;
    }
    m_operatorDetection.RequestRefresh(false);
    MaskManagerShowWarning("OperatorDetectionTimeOutAlarm");
}

void KXGuidanceWarningCoordinator::ShowUnknownDirectionOfTravel(bool on)
{
    if (!on) {
        MaskManagerCloseWarning("UnknownDirectionOfTravelAlarm");
        return;
    }
    m_unknownDirection.RequestRefresh(false);
    MaskManagerShowWarning("UnknownDirectionOfTravelAlarm");
}

void KXGuidanceWarningCoordinator::CloseSteeringWarnings()
{
    MaskManagerCloseWarning("OperatorDetectionTimeOutAlarm");
    MaskManagerCloseWarning("UnknownDirectionOfTravelAlarm");
}

void KXGuidanceWarningCoordinator::OnClearShiftsAccepted(UIPageEvent*)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().SendClearShifts();
}

void KXGuidanceWarningCoordinator::OnAccuracyAlarmAccepted(UIPageEvent*)
{
    const bool suppressed = m_accuracyCheck.IsChecked();
    if (KXMainCoordinator* main = Main())
        main->GetGPSDataModel().SetAccuracyAlarmSuppressed(suppressed);
    m_accuracyCheck.SetChecked(suppressed);
}
