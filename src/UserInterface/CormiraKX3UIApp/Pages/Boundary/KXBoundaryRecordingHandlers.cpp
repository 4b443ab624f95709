#include "CormiraKX3UIApp/Pages/Boundary/KXBoundaryRecordingHandlers.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kYes = 4046;
constexpr std::uint16_t kNo = 4045;
constexpr const char* kCancelPopup = "CancelBoundaryPopup";
constexpr const char* kCompletePopup = "CompleteBoundaryPopup";

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

void Send(std::uint32_t request)
{
    if (KXMainCoordinator* main = Main())
        main->GetBoundaryCoordinator().SendRecordingState(request);
}

bool Released(const UIButtonActivationEvent* event) { return event->GetKeyActivationCode() == 0; }

}  // namespace

KXBoundaryRecordingHandlers::KXBoundaryRecordingHandlers(UIHandlerRouter* router)
    : m_router(router),
      m_cancelPopup(router, kCancelPopup, 4777, 4772, kYes, kNo, kNone),
      m_completePopup(router, kCompletePopup, 3266, 3269, kYes, kNo, kNone)
{
    // After the popups' own delegates, which close them.
    m_delegates = {
        router->AddHandler(this, &KXBoundaryRecordingHandlers::OnRecordKey, kRecordKey, UI_ANY_ID),
        router->AddHandler(this, &KXBoundaryRecordingHandlers::OnPauseKey, kPauseKey, UI_ANY_ID),
        router->AddHandler(this, &KXBoundaryRecordingHandlers::OnCompleteKey, kCompleteKey, UI_ANY_ID),
        router->AddHandler(this, &KXBoundaryRecordingHandlers::OnCancelKey, kCancelKey, UI_ANY_ID),
        router->AddPageEventHandler(this, &KXBoundaryRecordingHandlers::OnCompleteAccepted, UI_PAGE_ACCEPT,
                                    m_completePopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXBoundaryRecordingHandlers::OnCompleteDeclined, UI_PAGE_CANCEL,
                                    m_completePopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXBoundaryRecordingHandlers::OnCancelAccepted, UI_PAGE_ACCEPT,
                                    m_cancelPopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXBoundaryRecordingHandlers::OnCancelDeclined, UI_PAGE_CANCEL,
                                    m_cancelPopup.GetPageHandle()),
    };
}

KXBoundaryRecordingHandlers::~KXBoundaryRecordingHandlers()
{
    if (m_router != nullptr)
        for (std::uint32_t handle : m_delegates)
            if (handle != 0)
                m_router->RemoveHandler(handle);
}

void KXBoundaryRecordingHandlers::OnRecordKey(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = Main();
    if (!Released(event) || main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (guidance.GetGuidanceDataModel().GetGuidanceGPSState() != 0)
        Send(kRecord);
    else
        guidance.GetHomePageSoftKeyMask().ShowNoGPSNotice();
}

void KXBoundaryRecordingHandlers::OnPauseKey(UIButtonActivationEvent* event)
{
    if (Released(event))
        Send(kPause);
}

void KXBoundaryRecordingHandlers::OnCompleteKey(UIButtonActivationEvent* event)
{
    if (!Released(event))
        return;
    Send(kHold);
    MaskManagerShowPopup(kCompletePopup);
}

void KXBoundaryRecordingHandlers::OnCancelKey(UIButtonActivationEvent* event)
{
    if (!Released(event))
        return;
    Send(kHold);
    MaskManagerShowPopup(kCancelPopup);
}

void KXBoundaryRecordingHandlers::OnCompleteAccepted(UIPageEvent*)
{
    Send(kComplete);
    Finish();
}

void KXBoundaryRecordingHandlers::OnCancelAccepted(UIPageEvent*)
{
    Send(kDiscard);
    Finish();
}

void KXBoundaryRecordingHandlers::OnCompleteDeclined(UIPageEvent*) { Send(kGoOn); }

void KXBoundaryRecordingHandlers::OnCancelDeclined(UIPageEvent*) { Send(kGoOn); }


void KXBoundaryRecordingHandlers::Finish()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    // The fade must be over first, or the page state's withdrawal would
    // wait for it.
    main->GetGuidanceCoordinator().GetMessageControl().SetFadePending(false);
    main->GetPageStateController().ClearLevel(0);
    main->GetUICoordinator().ShowQuickChangeField();
}
