#include "CormiraKX3UIApp/PageStandIns/KXBoundaryRecordingHandlers.hpp"

#include "BoundaryRecording/BR_Messages.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"

namespace {

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

void Request(std::uint32_t request)
{
    if (KXMainCoordinator* main = Main())
        main->GetBoundaryCoordinator().SendRecordingState(request);
}

}  // namespace

KXBoundaryRecordingHandlers::KXBoundaryRecordingHandlers(UIHandlerRouter* router)
    : m_cancelPopup(router, "CancelBoundaryPopup", kx3::cormira::CancelBoundaryTitle.id,
                    kx3::cormira::CancelBoundaryText.id, BR_REQUEST_CANCEL),
      m_completePopup(router, "CompleteBoundaryPopup", kx3::cormira::CompleteBoundaryTitle.id,
                      kx3::cormira::CompleteBoundaryText.id, BR_REQUEST_FINISH)
{
}

void KXBoundaryRecordingHandlers::OnRecordButton()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    if (main->GetGuidanceCoordinator().GetGuidanceDataModel().GetGuidanceGPSState() != 0)
        Request(BR_REQUEST_RECORD);
    else
        main->GetUICoordinator().ShowPopupOrLeftRegionPage("NotAvailableWithNoGPS", "LeftNotAvailableWithNoGPS");
}

void KXBoundaryRecordingHandlers::OnPauseButton() { Request(BR_REQUEST_PAUSE); }

void KXBoundaryRecordingHandlers::OnCancelButton()
{
    Request(BR_REQUEST_HOLD);
    MaskManagerShowPopup("CancelBoundaryPopup");
}

void KXBoundaryRecordingHandlers::OnCompleteButton()
{
    Request(BR_REQUEST_HOLD);
    MaskManagerShowPopup("CompleteBoundaryPopup");
}

KXBoundaryRecordingHandlers::Confirmation::Confirmation(UIHandlerRouter* router, const char* name,
                                                        std::uint16_t title, std::uint16_t text,
                                                        std::uint32_t acceptRequest)
    : UIGenericPopupPage(router, name, title, text, kx3::cormira::YesButton.id, kx3::cormira::NoButton.id, 0xFFFF),
      m_acceptRequest(acceptRequest)
{
}

void KXBoundaryRecordingHandlers::Confirmation::AcceptEvent()
{
    Request(m_acceptRequest);
    UIGenericPopupPage::AcceptEvent();
    if (KXMainCoordinator* main = Main()) {
        main->GetGuidanceCoordinator().GetMessageControl().StopFadeTimer();
        main->GetPageStateController().Reset();
        main->GetUICoordinator().ShowQuickChangeField();
    }
}

void KXBoundaryRecordingHandlers::Confirmation::CancelEvent()
{
    Request(BR_REQUEST_RELEASE_HOLD);
    UIGenericPopupPage::CancelEvent();
}
