#pragma once

#include <cstdint>

class UIEnableDisableResponseEvent;
class UINumberChangeResponseEvent;

// How an input field answers the terminal refusing its value or its
// disabling: ESC ends the operator's input and the command goes again, at
// most three times in a row; an accepted command starts the count again.
class UIRefusalRetry {
public:
    static constexpr std::uint16_t kMaxRetries = 3;

    // byteValue: a list index, of which only the low byte is sent.
    void OnValueResponse(std::uint16_t objectId, const UINumberChangeResponseEvent& response, bool byteValue);
    // Only a refused disable is repeated.
    void OnEnableDisableResponse(std::uint16_t objectId, const UIEnableDisableResponseEvent& response);

private:
    static bool Answer(std::uint16_t& counter, std::uint8_t errorCode, bool retryable);

    std::uint16_t m_valueRetries = 0;
    std::uint16_t m_disableRetries = 0;
};
