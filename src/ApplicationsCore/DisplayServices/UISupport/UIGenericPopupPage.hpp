#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPopupPage.hpp"

// A popup on the shared popup mask 1006, configured by string variables and
// button ids only: a title, a text alone or with three extra buttons and
// their labels, and three buttons. It sends only what differs from what the
// last generic popup sent, so showing one popup again costs only the mask.
class UIGenericPopupPage : public UIPopupPage {
public:
    UIGenericPopupPage(UIHandlerRouter* router, const std::string& name, std::uint16_t titleVariable,
                       std::uint16_t textVariable, std::uint16_t button1, std::uint16_t button2,
                       std::uint16_t button3, std::uint16_t extraButton1 = 0xFFFF, std::uint16_t extraLabel1 = 0xFFFF,
                       std::uint16_t extraButton2 = 0xFFFF, std::uint16_t extraLabel2 = 0xFFFF,
                       std::uint16_t extraButton3 = 0xFFFF, std::uint16_t extraLabel3 = 0xFFFF);

    void ShowPage() override;

    void SetExtraButton1(std::uint16_t button, std::uint16_t label) { m_extra[0] = {button, label}; }
    void SetExtraButton2(std::uint16_t button, std::uint16_t label) { m_extra[1] = {button, label}; }
    void SetExtraButton3(std::uint16_t button, std::uint16_t label) { m_extra[2] = {button, label}; }

private:
    struct ExtraButton {
        std::uint16_t button = 0xFFFF;
        std::uint16_t label = 0xFFFF;
    };

    std::uint16_t m_titleVariable;
    std::uint16_t m_textVariable;
    ExtraButton m_extra[3];
};
