#pragma once

#include <cstdint>

#include "TrackAndError/GuidanceTrackData.hpp"

class GuidanceTrackDataReader;

// What the headland-turn automation takes from one guidance track data, in
// one place: the state machine, the sequences and the headland alarms all
// read the track data through it.
struct HeadlandTrackData {
    // The track values are valid.
    std::uint8_t tracksComputed = 0;
    // Boundary-turn tracking runs: the machine is in its turn.
    std::uint8_t turnActive = 0;
    std::uint8_t fieldBoundaryValid = 0;
    std::uint8_t headlandBoundaryValid = 0;
    // Set on the one track data after new boundary data.
    std::uint8_t boundariesChanged = 0;
    // Changes with every boundary turn track and error builds.
    std::uint32_t marker = 0;
    std::uint32_t differentialType = 0;
    double speed = 0.0;  // mm/s
    // The transitions ahead and behind: [0] headland, [1] passable areas.
    TransitionReport transitions[2] = {};
    // The turn point of the coming turn: the headland's next transition
    // (kinds 4 and 128 enter the headland, where the turn lies).
    std::uint32_t turnPointKind = 0;
    double turnPointDistance = 0.0;  // mm
    // Collision with an impassable boundary.
    double collisionDistance = 0.0;  // mm
    std::uint8_t collisionPointValid = 0;
    double turnEndDistance = 0.0;  // mm
    std::uint8_t collisionCheckValid = 0;
    std::uint8_t outsideImpassable = 0;

    static HeadlandTrackData From(const GuidanceTrackDataReader& reader);
    // The turn point kinds that have a turn point.
    static bool HasTurnPoint(std::uint32_t kind) { return kind == 4 || kind == 128; }
};
