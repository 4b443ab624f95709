#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIWarningPage.hpp"

// A warning on the shared alarm mask 3938: its priority byte decides the
// alarm's priority, sound and frame; a title, a text and three buttons.
class UIGenericWarningPage : public UIWarningPage {
public:
    UIGenericWarningPage(UIHandlerRouter* router, const std::string& name, std::uint16_t titleVariable,
                         std::uint16_t textVariable, std::uint8_t priority, std::uint16_t button1,
                         std::uint16_t button2, std::uint16_t button3, std::uint16_t iconObject = 0xFFFF,
                         std::uint16_t numberValue = 1010, std::uint16_t labelVariable = 1002,
                         const std::string& text = {});

    void ShowPage() override;

    struct Alarm {
        std::uint8_t priority;  // attribute 3: 0 high, 1 medium, 2 low
        std::uint8_t acoustic;  // attribute 4: 0 highest, 3 none
        std::uint16_t frame;    // shown by object pointer 3942
    };
    static Alarm AlarmForPriority(std::uint8_t priority);

private:
    std::uint16_t m_titleVariable;
    std::uint16_t m_textVariable;
};
