#pragma once

#include <cstdint>
#include <vector>

#include "GPSDataObject/GPSPosition.hpp"
#include "TrackAndError/GuidanceTrackData.hpp"

class BR_Boundary;
class ExtentPathCreator;
class PathManager;
class TrackingModeTask;
class TransitionMonitor;
struct BR_MinimumBoundingRectangle;

// The field's regions (headland, passable areas, the rest), as the guidance
// paths meet them. Region geometry, collision search and headland turns are
// not built yet: every answer is that of a field without boundaries, so no
// transition, collision or turn is ever reported.

// Tells which regions a path passes between at a point.
class RegionTransitionFinder {
public:
    void Initialize();
    void SetBoundaryCollection(const std::vector<BR_Boundary*>& list);
    // The transition code at the point; 0 when a point cannot be placed.
    std::uint16_t Classify(const GPSPosition& /*position*/, double /*heading*/, std::uint8_t /*forward*/,
                           int /*regionChoice*/) const
    {
        return 0;
    }
};

// Where the machine's path meets the field boundary.
class CollisionDetection {
public:
    void Initialize(PathManager* manager, RegionTransitionFinder* finder);
    void SetBoundaries(const BR_MinimumBoundingRectangle* extent, const std::vector<BR_Boundary*>& list);
    void Update() {}
    void FilterIntersectionPoints() {}
    CollisionRecord FindCollision(CollisionRecord& out) const
    {
        out = CollisionRecord{};
        return out;
    }
    bool IsTractorCompletelyInsideField() const { return false; }

private:
    PathManager* m_pathManager = nullptr;
    RegionTransitionFinder* m_regionFinder = nullptr;
};

// Builds the headland turn the operator confirmed.
class BoundaryTurnCreator {
public:
    void Initialize(PathManager* manager, ExtentPathCreator* creator, TransitionMonitor* headland,
                    TrackingModeTask* turnMode);
    void SetCurrentMode(TrackingModeTask* mode) { m_currentMode = mode; }
    void CreateTurn(std::int32_t tracks, std::int32_t direction, double startOffset, double endOffset);

private:
    PathManager* m_pathManager = nullptr;
    ExtentPathCreator* m_extentCreator = nullptr;
    TransitionMonitor* m_headlandMonitor = nullptr;
    TrackingModeTask* m_boundaryTurnMode = nullptr;
    TrackingModeTask* m_currentMode = nullptr;
};
