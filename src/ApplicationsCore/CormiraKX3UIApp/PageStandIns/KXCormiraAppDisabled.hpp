#pragma once

#include <cstdint>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"

// Stands in for the page shown instead of the main page while data
// management has the applications disabled; its button opens data
// management.
class KXCormiraAppDisabled : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXCormiraAppDisabled.id;
    static constexpr std::uint16_t kDataManagementButton = kx3::cormira::AppDisabledDataButton.id;
    explicit KXCormiraAppDisabled(UIHandlerRouter* router);
    ~KXCormiraAppDisabled() override;

private:
    void OnDataManagement(UIButtonActivationEvent* event);

    std::uint32_t m_dataManagementHandle = UIHandlerKey::kNoHandle;
};
