#pragma once

#include <cstdint>

#include "UISupport/UIGenericPopupPage.hpp"

// Stands in for the run page's boundary recording buttons (record, pause,
// cancel, complete) and the two popups that confirm cancelling and
// completing a boundary; each sends its recording request.
class KXBoundaryRecordingHandlers {
public:
    explicit KXBoundaryRecordingHandlers(UIHandlerRouter* router);

    void OnRecordButton();
    void OnPauseButton();
    void OnCancelButton();
    void OnCompleteButton();

private:
    // Accept sends its request and leaves for the field's quick change;
    // cancel releases the hold the button put on the recording.
    class Confirmation : public UIGenericPopupPage {
    public:
        Confirmation(UIHandlerRouter* router, const char* name, std::uint16_t title, std::uint16_t text,
                     std::uint32_t acceptRequest);
        void AcceptEvent() override;
        void CancelEvent() override;

    private:
        std::uint32_t m_acceptRequest;
    };

    Confirmation m_cancelPopup;
    Confirmation m_completePopup;
};
