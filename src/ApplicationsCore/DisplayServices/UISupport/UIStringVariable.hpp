#pragma once

#include <cstdint>

#include "UISupport/UITextualField.hpp"

// A String Variable that several output strings show by reference (the unit
// labels, for one).
class UIStringVariable : public UITextualField {
public:
    UIStringVariable() = default;
    explicit UIStringVariable(std::uint16_t objectId) : UITextualField(objectId) {}

    // The record that creates such an object in the terminal: built once,
    // only the id changes between calls.
    static void GetObjectRecord(std::uint16_t objectId, const std::uint8_t*& record, std::uint32_t& size);
};
