#pragma once

#include <cstdint>

#include "VTObjects/VTObjectTypes.hpp"

class VTMessage;

// The text of a Change String Value (0xB3): its length at bytes 3-4, the
// characters from byte 5. Null, length 0, when the message is shorter than
// the length it declares: nothing beyond the message is ever read.
struct VTStringValue {
    const std::uint8_t* text = nullptr;
    std::uint16_t length = 0;
    bool complete = false;
};
VTStringValue VTReadStringValue(const VTMessage& message);

// Hands a complete text to change (text, length) and answers its result;
// VT_RESULT_OTHER_ERROR, nothing changed, for a message cut short.
template <typename Change> std::uint32_t VTWithStringValue(const VTMessage& message, Change change)
{
    const VTStringValue value = VTReadStringValue(message);
    return value.complete ? change(value.text, value.length) : VT_RESULT_OTHER_ERROR;
}
