#pragma once

#include <cstdint>
#include <vector>

#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTrackModeHandlers.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"

class IPCMessage;
class UIHandlerRouter;

// The guidance soft keys of the run page's soft key masks: engage steering,
// shift and clear shifts, steer sensitivity, section control, curve
// recording, vehicle direction and quick change, with the notices that say
// why a key cannot act; and the router of the business logic's track-mode
// answers to the handler of their mode.
class KXHomePageSoftKeyMask {
public:
    explicit KXHomePageSoftKeyMask(UIHandlerRouter* router);
    virtual ~KXHomePageSoftKeyMask();
    KXHomePageSoftKeyMask(const KXHomePageSoftKeyMask&) = delete;
    KXHomePageSoftKeyMask& operator=(const KXHomePageSoftKeyMask&) = delete;

    // True when it took the message (a track-mode answer).
    bool ProcessMessage(const IPCMessage& message);
    void OnGuidanceGPSStateChanged(std::int32_t state);
    // How many messages the guidance coordinator offered (none of the
    // steering models took them).
    std::uint32_t GetMessagesOffered() const { return m_offered; }

    void ShowNoGPSNotice();
    // The popup while the display's own working set is the active one,
    // else the left-region page of the same name with "Left" before it.
    static void ShowNotice(const char* popup);
    // The guidance GPS state; the no-GPS notice when it is 0.
    std::int32_t IsGPSAvailableOrNotify();
    bool IsShiftAllowed();
    bool IsClearShiftsAllowed();

    KXStraightTrackHandlers& GetStraightTrackHandlers() { return m_straight; }
    KXABCurveTrackHandlers& GetABCurveTrackHandlers() { return m_abCurve; }
    KXAdaptiveCurveTrackHandlers& GetAdaptiveCurveTrackHandlers() { return m_adaptiveCurve; }

private:
    void OnKey(UIButtonActivationEvent* event);
    void OnSteerSensitivity(UIButtonActivationEvent* event);
    UIHandlerRouter* m_router;
    UIGenericPopupPage m_shiftDisabledForMode;
    KXInteractivePopupPage m_shiftDisabledForOff;
    KXInteractivePopupPage m_shiftDisabledForLarge;
    UIGenericPopupPage m_cannotClearShifts;
    UIGenericPopupPage m_clearShiftsDisabledForMode;
    UIGenericPopupPage m_clearShiftsDisabledForQJ;
    UIGenericPopupPage m_notAvailableWithNoGPS;
    KXStraightTrackHandlers m_straight;
    KXRowFinderHandlers m_rowFinder;
    KXABCurveTrackHandlers m_abCurve;
    KXCircleTrackHandlers m_circle;
    KXAdaptiveCurveTrackHandlers m_adaptiveCurve;
    std::vector<std::uint32_t> m_handles;
    std::uint32_t m_offered = 0;
};
