#pragma once

#include <cstdint>

#include "UISupport/UIAppField.hpp"

class UIHandlerRouter;

// A Meter: limits, needle and value are sent at construction, so the
// terminal shows them before any setter runs.
class UIMeter : public UIAppField {
public:
    // The limits may come in either order; a value outside them starts at
    // their middle.
    UIMeter(UIHandlerRouter& router, std::uint16_t objectId, std::uint16_t firstLimit, std::uint16_t secondLimit,
            std::uint16_t value, std::uint16_t needleColour);

    std::uint16_t GetValue() const { return m_value; }
    // Not checked against the limits: the meter pins the needle itself.
    void SetValue(std::uint16_t value);
    void SetNeedleColour(std::uint16_t colour);

    UIHandlerRouter& GetRouter() const { return m_router; }

private:
    UIHandlerRouter& m_router;
    std::uint16_t m_minimum;
    std::uint16_t m_maximum;
    std::uint16_t m_value;
    std::uint16_t m_needleColour;
};
