#pragma once

#include <cstdint>
#include <vector>

#include "SpatialLibrary/PlanarPoint.hpp"

// The polyline of a headland U-turn, from the point where the vehicle leaves
// one pass to the point where it enters a pass of opposite direction one or
// more spacings aside, never tighter than the turning radius. Coordinates are
// planar (x east, y north, millimetres in this system); headings are radians
// clockwise from north.
//
// The calls come in order: Initialize (builds the turn templates), then
// GeneratePoints (composes the turn), then GetPoints. The templates and the
// turn record are the module-level tables of TurnGeometry, shared by every
// instance without a lock: a second Initialize rebuilds them for everybody,
// so only one thread (track and error) may use instances of this class.
class GenerateTurnInterface {
public:
    enum State : std::int32_t {
        Uninitialized = 1,
        Initialized = 2,
        Generated = 3,
    };

    GenerateTurnInterface() = default;
    virtual ~GenerateTurnInterface() = default;

    // 1 on success; 0, and the object cleared as by Reset, unless the radius
    // and spacing are positive and the maximum point spacing is more than
    // twice the minimum.
    virtual int Initialize(double turnRadius, double turnSpacing, double minPointSpacing, double maxPointSpacing);
    // 1 when a turn was composed. The end heading is the opposite of the
    // start heading; the entry and exit lengths add straight legs along the
    // start heading before and after the turn. A heading outside [0, 2pi]
    // (2pi in single precision) answers 0 and changes nothing.
    virtual int GeneratePoints(double startX, double startY, double endX, double endY, double heading,
                               double entryLength, double exitLength);
    // The number of points written, at most maxCount (the first ones); 0 and
    // nothing written unless a turn was generated since the last Initialize.
    virtual int GetPoints(double* xs, double* ys, std::uint8_t maxCount) const;
    void Reset();

    State GetState() const { return m_state; }

    // Evens out a polyline: drops points closer than the minimum to their
    // predecessor (the last point always stays), divides gaps above the
    // maximum into equal parts, and gives a leg longer than seven times the
    // maximum three points at the maximum spacing from each end, leaving its
    // middle one long gap.
    static void SpacePoints(std::vector<PlanarPoint>& points, double minPointSpacing, double maxPointSpacing);

private:
    State m_state = Uninitialized;
    float m_turnRadius = 0.0f;
    double m_turnSpacing = 0.0;
    double m_minPointSpacing = 0.0;
    double m_maxPointSpacing = 0.0;
    PlanarPoint m_turnStart{0.0, 0.0, -1};
    PlanarPoint m_turnEnd{0.0, 0.0, -1};
};
