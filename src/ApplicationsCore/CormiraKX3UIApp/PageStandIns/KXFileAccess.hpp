#pragma once

#include <cstdint>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIPopupPage.hpp"

// Stands in for the transfer's progress popup: the step it was last given,
// whose text it shows (reports, preparing, copying, importing the task data;
// the other steps keep the text in force), and its cancel button, which
// cancels the transfer.
class KXFileAccess : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXFileAccess.id;
    static constexpr std::uint16_t kCancelButton = 1141;
    explicit KXFileAccess(UIHandlerRouter* router);

    void SetState(std::uint32_t step);
    std::uint32_t GetState() const { return m_step; }
    void CancelEvent() override;

private:
    std::uint32_t m_step = 0;
    UIIntegerDisposition m_stepText;
};
