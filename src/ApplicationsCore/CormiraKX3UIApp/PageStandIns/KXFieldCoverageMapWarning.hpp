#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIGenericWarningPage.hpp"

// The coverage map of the field is nearly full, or full: a warning on the
// shared warning mask with its title and text.
class KXFieldCoverageMapWarning : public UIGenericWarningPage {
public:
    static constexpr std::uint8_t kPriority = 128;

    KXFieldCoverageMapWarning(UIHandlerRouter* router, const std::string& name, std::uint16_t title,
                              std::uint16_t text)
        : UIGenericWarningPage(router, name, title, text, kPriority, 1143, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002, "")
    {
    }
};
