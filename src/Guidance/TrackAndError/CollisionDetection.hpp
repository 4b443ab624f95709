#pragma once

#include <cstdint>
#include <vector>

#include "TrackAndError/GuidanceTrackData.hpp"
#include "TrackAndError/IntersectClass.hpp"

class PathManager;
class RegionTransitionFinder;

// Tells once per fix whether and how far ahead the machine will leave the
// field: it follows the four padded extent paths (the machine's outline),
// takes the first crossing on each that leaves the worked field, relates the
// nearest to the end of a boundary turn ahead and checks that the machine
// lies completely inside the field. The crossings are classified one padded
// path per fix, so nothing is reported for the four fixes after a path
// change.
class CollisionDetection {
public:
    // The padded extent lists, in the order they are always visited.
    static constexpr int PADDED_LISTS[4] = {10, 11, 6, 7};
    // Flags of the region finder: only the outside tests.
    static constexpr std::uint8_t OUTSIDE_TESTS = 12;
    static constexpr std::uint32_t LEAVES_FIELD = 0x002;

    CollisionDetection();
    CollisionDetection(const CollisionDetection&) = delete;
    CollisionDetection& operator=(const CollisionDetection&) = delete;

    void Initialize(PathManager* manager, RegionTransitionFinder* finder);
    // The impassable ones of the field's boundaries; the pointers are kept
    // until the next call.
    void SetBoundaries(const BR_MinimumBoundingRectangle* extent, const std::vector<BR_Boundary*>& list);
    // After the paths were updated: restarts the filtering when the active
    // path is new or a pass was moved.
    void CheckPathChange();
    // One padded extent path per call.
    void FilterIntersectionPoints();
    CollisionRecord FindCollision(CollisionRecord& out);
    bool IsTractorCompletelyInsideField();
    // -1.0 without a boundary turn ahead on the list.
    double CalculateDistanceToEndOfBoundaryTurn(int list) const;

private:
    void FilterIntersectionList(int list, const PathIntersectionList& crossings);

    PathManager* m_pathManager = nullptr;
    RegionTransitionFinder* m_regionFinder = nullptr;
    IntersectClass m_intersections;
    std::uint32_t m_listCount = 4;
    std::int32_t m_filterStage = 0;
    bool m_forceNew = false;
    bool m_forceModified = false;
    std::uint8_t m_filterPosition = 0;
};
