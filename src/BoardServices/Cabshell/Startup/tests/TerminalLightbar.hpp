#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

// What the terminal shows of the display's on-screen lightbar: the error
// number's value and, from the left end, which segments have the lit fill.
struct ShownLightbar {
    std::uint32_t number = 0;
    std::string segments;  // '#' lit, '.' dark
    bool operator<(const ShownLightbar& other) const
    {
        return std::tie(number, segments) < std::tie(other.number, other.segments);
    }
    bool operator==(const ShownLightbar& other) const = default;
};

// The lightbar of the run pages in that pool of the terminal: what the
// terminal draws when a run page is in front, and keeps while a notice of its
// own or an alarm stands over it. Nothing when the pool holds no lightbar.
std::optional<ShownLightbar> LightbarOfThePool(std::uint16_t poolId);

// The same of whichever working set's pool holds the display's lightbar.
std::optional<ShownLightbar> LightbarOnTheTerminal();
