#pragma once

#include <cstdint>

// The retry rule of refused commands: the terminal's ESC ends the operator's
// input and the command goes again, at most three times in a row.
class UIRefusalRetry {
public:
    static constexpr std::uint16_t kMaxRetries = 3;
    // True when the refusal is to be answered (and counts it); an accepted
    // command resets the count.
    static bool Answer(std::uint16_t& counter, std::uint8_t errorCode, bool retryable = true)
    {
        if (errorCode == 0) {
            counter = 0;
            return false;
        }
        if (!retryable || counter >= kMaxRetries)
            return false;
        ++counter;
        return true;
    }
};
