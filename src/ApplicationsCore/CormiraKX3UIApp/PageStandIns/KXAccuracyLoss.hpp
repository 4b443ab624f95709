#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIGenericPopupPage.hpp"

// Stands in for the popup that warns that the machine is too far from the
// reference point of the guidance or of the coverage map: its title and
// text on the shared popup mask, the icon objects kept for the real page.
class KXAccuracyLoss : public UIGenericPopupPage {
public:
    KXAccuracyLoss(UIHandlerRouter* router, const std::string& name, std::uint16_t title, std::uint16_t text,
                   std::uint16_t icon, std::uint16_t secondIcon);

private:
    std::uint16_t m_icon;
    std::uint16_t m_secondIcon;
};
