#pragma once

#include <cstdint>

#include "UISupport/UIPopupPage.hpp"

// Stands in for the transfer's progress popup: the step it was last given
// (its step text) and its cancel button, which cancels the transfer.
class KXFileAccess : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 1339;
    static constexpr std::uint16_t kCancelButton = 1141;
    explicit KXFileAccess(UIHandlerRouter* router);

    void SetState(std::uint32_t step) { m_step = step; }
    std::uint32_t GetState() const { return m_step; }
    void CancelEvent() override;

private:
    std::uint32_t m_step = 0;
};
