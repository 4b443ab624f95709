/*
 * Declares a button that can hold child objects and reports presses by the operator. Changes go
 * out through the Change methods and their results come back through the response hooks, both tied
 * together by HandleMessage. Derived classes normally override the key hooks inherited from
 * VIKeyObject, which OnButtonActivation calls before it answers the terminal.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIKeyObject.hpp"
#include "VIObjects/VIObjectRef.hpp"

class VIInputButton : public VIKeyObject {
public:
    VIInputButton(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                  std::uint8_t backgroundColour, std::uint8_t borderColour, std::uint8_t keyCode, std::uint8_t options,
                  const VIChildList& children, const std::vector<VIMacroRef>& macros = {});
    // For a button whose record is not to be written here; the pool is left as it is.
    VIInputButton(VIObjectPool* pool, std::uint16_t id);

    // Button is type 6 in ISO 11783-6, and the number has to agree with the record the terminal
    // receives.
    std::uint8_t GetType() const override { return 6; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeBackgroundColour(std::uint8_t colour);
    virtual std::uint32_t ChangeBorderColour(std::uint8_t colour);
    virtual std::uint32_t ChangeHeight(std::uint16_t height);
    virtual std::uint32_t ChangeKeyCode(std::uint8_t keyCode);
    // Sets the options to 1 (latchable) or 0.
    virtual std::uint32_t ChangeLatchable(bool flag);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    // Called for both ways of changing the background, the command of its own and the general
    // attribute change.
    virtual std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeBorderColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeHeightResponse(std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeKeyCodeResponse(std::uint8_t keyCode, std::uint8_t errorCode);
    // The flag is the attribute value as a number, 1 for latchable and 0 for not, so it says
    // nothing about whether the button is pressed.
    virtual std::uint32_t OnChangeLatchableResponse(std::uint8_t flag, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);
    // Calls the pressed, released or held hook and answers the terminal.
    virtual std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                             std::uint8_t keyCode);
    // Button Activation back to the terminal, with this button's id.
    virtual std::uint32_t RespondButtonActivation(std::uint8_t code, std::uint16_t parentId, std::uint8_t keyCode);
};
