#pragma once

#include <cstdint>
#include <string>

// How one logged total is shown: (value + offset) x scale with the decimals
// and the unit's text.
struct LoggedValuePresentation {
    std::int32_t offset = 0;
    double scale = 0.0;
    std::uint8_t decimals = 0;
    std::string unitDesignator;
    std::uint16_t ddi = 0;

    bool operator==(const LoggedValuePresentation&) const = default;
};
