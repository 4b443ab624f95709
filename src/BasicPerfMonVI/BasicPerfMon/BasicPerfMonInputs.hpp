#pragma once

#include <cstdint>

#include "VIObjects/VIInputBoolean.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIInputList.hpp"
#include "VIObjects/VIInputNumber.hpp"

// The monitor's operator controls. Their hooks run on the client's message
// thread and only post the input to "AcBPMQ" (dropped when that queue does
// not exist), so that every display change happens on the task's thread.

class BasicPerfMonInputNumber : public VIInputNumber {
public:
    using VIInputNumber::VIInputNumber;
    std::uint32_t OnValueChanged(std::uint32_t value) override;
};

class BasicPerfMonInputBool : public VIInputBoolean {
public:
    using VIInputBoolean::VIInputBoolean;
    std::uint32_t OnValueChanged(bool flag) override;
};

class BasicPerfMonInputList : public VIInputList {
public:
    using VIInputList::VIInputList;
    std::uint32_t OnValueChanged(std::uint8_t index) override;
};

class BasicPerfMonButton : public VIInputButton {
public:
    using VIInputButton::VIInputButton;
    std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                     std::uint8_t keyCode) override;
};
