#pragma once

#include "UISupport/UIPopupPage.hpp"

// The popup shown for steering units that have no settings of their own.
class KXHelmsureIntegratedSettings : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 2224;

    explicit KXHelmsureIntegratedSettings(UIHandlerRouter* router);
};
