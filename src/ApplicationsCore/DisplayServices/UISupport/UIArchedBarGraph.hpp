#pragma once

#include <cstdint>

#include "UISupport/UIAppField.hpp"

class UIHandlerRouter;

// An Arched Bar Graph whose value and target stay inside its limits.
class UIArchedBarGraph : public UIAppField {
public:
    UIArchedBarGraph(UIHandlerRouter& router, std::uint16_t objectId, std::uint16_t firstLimit,
                     std::uint16_t secondLimit, std::uint16_t value, std::uint16_t targetValue);

    std::uint16_t GetValue() const { return m_value; }
    std::uint16_t GetTargetValue() const { return m_target; }
    // A request that differs from the stored (limited) value is sent, so a
    // value beyond a limit is sent again each time it is asked for.
    void SetValue(std::uint16_t value);
    void SetTargetValue(std::uint16_t value);

    UIHandlerRouter& GetRouter() const { return m_router; }

private:
    std::uint16_t Limited(std::uint16_t value) const;

    UIHandlerRouter& m_router;
    std::uint16_t m_minimum;
    std::uint16_t m_maximum;
    std::uint16_t m_value;
    std::uint16_t m_target;
};
