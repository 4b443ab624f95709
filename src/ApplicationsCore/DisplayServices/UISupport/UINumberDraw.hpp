#pragma once

#include <cstdint>

#include "UISupport/UINumericValue.hpp"

// The attributes through which an Output Number or an Input Number takes
// offset, scale and decimals (their ids differ between the two), and the
// one way every numeric field sends a number: only what differs from the
// last one sent, everything while the field is not drawn yet.
struct UINumberAttributes {
    void (*offset)(std::uint16_t id, std::uint32_t value);
    void (*scale)(std::uint16_t id, std::uint32_t value);
    void (*decimals)(std::uint16_t id, std::uint32_t value);

    static const UINumberAttributes& OutputNumber();
    static const UINumberAttributes& InputNumber();
};

void UIDrawNumber(std::uint16_t objectId, const UINumberAttributes& attributes, bool drawn, UINumericValue& last,
                  const UINumericValue& value);

// The minimum and maximum of an Input Number, each sent when not drawn yet
// or when its raw value differs from the last one sent.
void UISendNumberLimits(std::uint16_t objectId, const UINumericValue& numeric, double minimum, double maximum,
                        bool drawn, std::int32_t& lastMinimum, std::int32_t& lastMaximum);
