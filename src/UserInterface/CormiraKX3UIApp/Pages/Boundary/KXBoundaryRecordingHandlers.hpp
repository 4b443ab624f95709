#pragma once

#include <array>
#include <cstdint>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"

class UIHandlerRouter;

// The run pages' boundary soft keys: record, pause, complete and cancel the
// boundary being driven. Completing and cancelling hold the recording while
// the operator confirms; a declined confirmation lets it go on, an accepted
// one ends on the field step, where the next boundary is chosen.
class KXBoundaryRecordingHandlers {
public:
    static constexpr std::uint16_t kRecordKey = 3471;
    static constexpr std::uint16_t kPauseKey = 3473;
    static constexpr std::uint16_t kCompleteKey = 3475;
    static constexpr std::uint16_t kCancelKey = 4467;

    // The recording task's requests.
    enum Request : std::uint32_t {
        kComplete = 0,
        kDiscard = 1,
        kRecord = 2,
        kPause = 3,
        kHold = 4,
        kGoOn = 5,
    };

    explicit KXBoundaryRecordingHandlers(UIHandlerRouter* router);
    virtual ~KXBoundaryRecordingHandlers();
    KXBoundaryRecordingHandlers(const KXBoundaryRecordingHandlers&) = delete;
    KXBoundaryRecordingHandlers& operator=(const KXBoundaryRecordingHandlers&) = delete;

private:
    void OnRecordKey(UIButtonActivationEvent* event);
    void OnPauseKey(UIButtonActivationEvent* event);
    void OnCompleteKey(UIButtonActivationEvent* event);
    void OnCancelKey(UIButtonActivationEvent* event);
    void OnCompleteAccepted(UIPageEvent* event);
    void OnCompleteDeclined(UIPageEvent* event);
    void OnCancelAccepted(UIPageEvent* event);
    void OnCancelDeclined(UIPageEvent* event);
    // Back to the field step once the boundary is done with.
    static void Finish();

    UIHandlerRouter* m_router;
    UIGenericPopupPage m_cancelPopup;
    UIGenericPopupPage m_completePopup;
    std::array<std::uint32_t, 8> m_delegates{};
};
