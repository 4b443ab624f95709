#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"

// Where the operator left one track: millimetres from A along the line on a
// straight track, the angular position in degrees on a circle track.
struct TurnPoint {
    static constexpr std::int32_t NO_TRACK = INT_MAX;

    double distance = 0.0;
    std::int32_t track = NO_TRACK;

    // A list fills from the front, so its first empty entry ends it; an entry
    // counts as empty by its distance alone.
    bool IsEmpty() const { return distance == 0.0; }
    bool operator==(const TurnPoint&) const = default;
};

constexpr std::size_t TURN_POINTS_PER_LIST = 15;
using TurnPointList = std::array<TurnPoint, TURN_POINTS_PER_LIST>;

// The turn points of one AB line, one list per sense of travel.
struct TurnPointSet {
    BDC_ERID abLineTag;
    TurnPointList againstLine{};
    TurnPointList withLine{};

    bool operator==(const TurnPointSet& other) const
    {
        return abLineTag == other.abLineTag && againstLine == other.againstLine && withLine == other.withLine;
    }
};
