#pragma once

#include <array>
#include <cstdint>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIWarningPage.hpp"

class UIHandlerRouter;

// The guidance warnings with behaviour of their own. All are shown and
// closed by name through the guidance warning coordinator.

// The steering unit cannot tell which way the machine moves: the operator
// says forward (2714) or reverse (2719). Only an answer closes it.
class KXUnknownDirectionOfTravel : public UIWarningPage {
public:
    explicit KXUnknownDirectionOfTravel(UIHandlerRouter* router);
    ~KXUnknownDirectionOfTravel() override;
    void ACKEvent() override {}

private:
    void OnDirection(UIButtonActivationEvent* event);
    std::array<std::uint32_t, 2> m_handles;
};

// The turn predictor was switched on: accepting takes the operator's choice
// on the general guidance settings page to the business logic.
class KXTurnPredictorTurnedOn : public UIWarningPage {
public:
    explicit KXTurnPredictorTurnedOn(UIHandlerRouter* router);
    void AcceptEvent() override;
};

// The steering unit no longer senses the operator: a countdown of 15 s.
// Only accept closes it.
class KXOperatorDetectionTimeOut : public UIWarningPage {
public:
    static constexpr std::int32_t kCountdownStart = 15;

    explicit KXOperatorDetectionTimeOut(UIHandlerRouter* router);
    void ShowPage() override;
    void RefreshData() override;
    void OnTimer() override;
    void AcceptEvent() override { Close(); }
    void ACKEvent() override {}
    std::int32_t GetCountdown() const { return m_countdown; }

private:
    UISimpleNumberField m_countdownField;
    std::int32_t m_countdown = kCountdownStart;
};

// Adaptive curve data exist: keep them (5776), add to them (5770) or delete
// them after a confirmation (5769).
class KXCurveTrackDataExists : public UIWarningPage {
public:
    explicit KXCurveTrackDataExists(UIHandlerRouter* router);
    ~KXCurveTrackDataExists() override;

private:
    void OnDelete(UIButtonActivationEvent* event);
    void OnAdd(UIButtonActivationEvent* event);
    void OnKeep(UIButtonActivationEvent* event);
    void OnConfirmAccepted(UIPageEvent* event);
    void OnConfirmCancelled(UIPageEvent* event);

    UIGenericWarningPage m_confirmDelete;
    std::array<std::uint32_t, 5> m_handles;
};

// More than one steering controller answers: it goes only when the fault
// clears.
class KXMultipleRVXsDetected : public UIGenericWarningPage {
public:
    explicit KXMultipleRVXsDetected(UIHandlerRouter* router);
    void ACKEvent() override {}
};
