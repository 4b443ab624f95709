#pragma once

#include <array>
#include <cstdint>

#include "SpatialLibrary/PlanarPoint.hpp"

// The numeric core of the headland U-turn: three turn templates precomputed
// for one turning radius R and turn spacing S, the choice of one of twelve
// turn cases from where the end point lies, and the turn composed as a chain
// of straight segments in the world plane.
//
// The templates and the turn record are module-level tables shared by every
// caller, without a lock: only the track-and-error thread uses them, through
// GenerateTurnInterface. A second BuildTurnTemplate of a type rebuilds it for
// everybody; a second ComposeTurn overwrites the turn record. Nothing here
// allocates or logs.
//
// Local frame of a turn: the origin is the start point, v points along the
// start direction and u to the right of it. Every template turns left
// (towards negative u), starts at (0, 0) moving along +v and ends moving
// along -v; right turns use it mirrored.

enum TurnTemplateType : int {
    TURN_TEMPLATE_U_TURN = 1,
    TURN_TEMPLATE_BULB = 2,
    TURN_TEMPLATE_LOOP = 3,
};

constexpr std::size_t kTurnTemplateCapacity = 75;
constexpr std::size_t kTurnRecordCapacity = 76;

struct TurnTemplatePoint {
    double u = 0.0;
    double v = 0.0;
};

struct TurnTemplate {
    std::array<TurnTemplatePoint, kTurnTemplateCapacity> points{};
    // 0 for a template the geometry does not allow (spacing above 2R).
    std::uint8_t count = 0;
};

struct TurnSegment {
    PlanarPoint start;
    PlanarPoint end;
};

// The end of segment i is the start of segment i + 1.
struct TurnRecord {
    std::array<TurnSegment, kTurnRecordCapacity> segments{};
    std::uint8_t count = 0;
};

// Rebuilds the template of `type` (1, 2 or 3) and answers 1, also when it
// comes out empty; any other type answers 0 and changes nothing. The spacing
// limits are those of the output points: no chord longer than `maxSpacing`,
// none shorter than `minSpacing` where the sagitta allows.
int BuildTurnTemplate(int type, float radius, float spacing, float minSpacing, float maxSpacing);

// Classifies the turn from `start` (direction `alpha`, radians counter-clockwise
// from east) to `end` and fills the turn record; answers 1. Answers 0 and
// leaves the record alone when the case's template is empty.
int ComposeTurn(const PlanarPoint& start, const PlanarPoint& end, float alpha, float radius);

// The turn case, 4 to 15; `lateral` and `along` receive LateralOffset and
// AlongOffset of `end` against the start direction.
int ClassifyTurn(const PlanarPoint& start, const PlanarPoint& end, float alpha, float radius, double& lateral,
                 double& along);

// Signed distance of p from the line A->B, negative on its left; 0 when A and
// B are closer than 0.001.
double LateralOffset(const PlanarPoint& p, const PlanarPoint& a, const PlanarPoint& b);
// Distance of p's foot ahead of A along A->B; 0 when A and B are closer than
// 0.001.
double AlongOffset(const PlanarPoint& p, const PlanarPoint& a, const PlanarPoint& b);

// Type 1, 2 or 3; any other type reads as an empty template.
const TurnTemplate& GetTurnTemplate(int type);
const TurnRecord& GetTurnRecord();
