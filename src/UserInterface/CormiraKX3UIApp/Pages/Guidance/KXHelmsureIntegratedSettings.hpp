#pragma once

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIPopupPage.hpp"

// The popup shown for steering units that have no settings of their own.
class KXHelmsureIntegratedSettings : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXHelmsureIntegratedSettings.id;

    explicit KXHelmsureIntegratedSettings(UIHandlerRouter* router);
};
