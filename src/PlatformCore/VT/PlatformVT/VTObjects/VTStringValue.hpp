#pragma once

#include <cstdint>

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
