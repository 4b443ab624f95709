#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceAlarmPages.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericHazardPage.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIWarningPage.hpp"

class UIHandlerRouter;

// The warnings, hazard and popups of guidance and steering that no page of
// their own owns, so that any part of the user interface shows and closes
// them by name; with the few reactions that go with them.
class KXGuidanceWarningCoordinator {
public:
    explicit KXGuidanceWarningCoordinator(UIHandlerRouter* router);
    virtual ~KXGuidanceWarningCoordinator();
    KXGuidanceWarningCoordinator(const KXGuidanceWarningCoordinator&) = delete;
    KXGuidanceWarningCoordinator& operator=(const KXGuidanceWarningCoordinator&) = delete;

    // The steering unit's operator-detection state: non-zero shows the
    // countdown afresh, 0 closes it.
    void ShowOperatorDetectionTimeOut(std::uint8_t value);
    void ShowUnknownDirectionOfTravel(bool on);
    void CloseSteeringWarnings();
    void SetAccuracyAlarmCheck(bool on) { m_accuracyCheck.SetChecked(on); }
    bool GetAccuracyAlarmCheck() const { return m_accuracyCheck.IsChecked(); }
    std::uint8_t GetOperatorTimeOutValue() const { return m_operatorTimeOut; }

    KXOperatorDetectionTimeOut& GetOperatorDetectionTimeOut() { return m_operatorDetection; }
    KXCurveTrackDataExists& GetCurveTrackDataExists() { return m_curveTrackDataExists; }

private:
    void OnClearShiftsAccepted(UIPageEvent* event);
    void OnAccuracyAlarmAccepted(UIPageEvent* event);

    UIHandlerRouter* m_router;
    std::uint32_t m_clearShiftsHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_accuracyAlarmHandle = UIHandlerKey::kNoHandle;
    std::uint8_t m_operatorTimeOut = 0;
    std::vector<std::unique_ptr<UIGenericWarningPage>> m_warnings;
    UIWarningPage m_poorAccuracyAlarm;
    UIGenericWarningPage m_rvxSecurityError;
    UIGenericWarningPage m_trackingInaccurate;
    UIGenericWarningPage m_receiverRateLow;
    UIGenericPopupPage m_clearShifts;
    UIGenericPopupPage m_adaptiveCurveClearDisabled;
    UIGenericHazardPage m_helmsureDetected;
    UICheckField m_accuracyCheck;
    KXCurveTrackDataExists m_curveTrackDataExists;
    KXMultipleRVXsDetected m_multipleRVXs;
    KXOperatorDetectionTimeOut m_operatorDetection;
    UIWarningPage m_rvxCommunicationError;
    KXTurnPredictorTurnedOn m_turnPredictorOn;
    KXUnknownDirectionOfTravel m_unknownDirection;
};
