#pragma once

#include <cstdint>
#include <vector>

#include "TrackAndError/BoundaryIntersection.hpp"
#include "TrackAndError/GuidanceTrackData.hpp"
#include "TrackAndError/IntersectClass.hpp"

class BR_Boundary;
class DebugHistory;
class ExtentPathCreator;
class PathBase;
class PathManager;
class RegionTransitionFinder;
class BR_MinimumBoundingRectangle;

// Where the implement should act on the next transition: the crossing moved
// ahead by the implement's distance to it.
struct TransitionPosition {
    GPSPosition position{GPSPosition::UNITS_MILLIMETRES};
    PathBase* path = nullptr;
    std::int32_t index = -1;
    std::uint8_t forward = 1;
};

// Watches where the active guidance path crosses one kind of region border
// (headland or passable area): classifies the crossings, gives each the
// implement's offset, cancels entry/exit pairs too close to work apart and
// reports the next and the last transition.
class TransitionMonitor {
public:
    TransitionMonitor(std::uint16_t entryMask, std::uint16_t exitMask, std::uint16_t handOverMask,
                      DebugHistory& history);
    TransitionMonitor(const TransitionMonitor&) = delete;
    TransitionMonitor& operator=(const TransitionMonitor&) = delete;

    void Initialize(PathManager* manager, RegionTransitionFinder* finder, ExtentPathCreator* creator);
    void SetBoundaries(const BR_MinimumBoundingRectangle* extent, const std::vector<BR_Boundary*>& list);
    void SetMinimizeSkips(bool minimize);
    void CheckPathChanges();
    void ClearRefresh() { m_refreshPending = false; }
    bool IsRefreshPending() const { return m_refreshPending; }
    void ClassifyIntersections(PathIntersectionList* out);
    void ComputeOffsets(const PathIntersectionList* others);
    TransitionReport GetTransitions();
    TransitionPosition GetTransitionPosition();
    // Where the pass meets the boundary of the current transition, as a turn
    // built there remembers it; a fresh record when there is none.
    BoundaryIntersection GetBoundaryCrossing();
    // The angle to the right of the path at which the boundary crosses it,
    // in (0, 180]; both headings are folded into [0, 180) in place.
    double GetIntersectionAngle(double& pathHeading, double& boundaryHeading);

    IntersectClass& Intersections() { return m_intersections; }
    const PathIntersection& GetCurrentTransition() const { return m_current; }

private:
    static constexpr int ACTIVE_LIST = 0;

    bool Matches(std::uint16_t code, std::uint16_t mask) const { return (code & mask) != 0; }
    bool IsOverlappingPair(const PathIntersection& f, const PathIntersection& g,
                           const PathIntersection& firstFuture) const;
    void MarkPassed(const PathIntersection& record);

    PathManager* m_pathManager = nullptr;
    RegionTransitionFinder* m_regionFinder = nullptr;
    ExtentPathCreator* m_extentCreator = nullptr;
    bool m_refreshPending = false;
    IntersectClass m_intersections;
    bool m_minimizeSkips = false;
    std::uint16_t m_entryMask;
    std::uint16_t m_exitMask;
    std::uint16_t m_handOverMask;
    DebugHistory& m_log;
    PathIntersection m_current;
};
