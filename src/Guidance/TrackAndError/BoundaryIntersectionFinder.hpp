#pragma once

#include <vector>

#include "BoundaryRecording/BR_Boundary.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/PolygonIntersection.hpp"
#include "TrackAndError/PathIntersection.hpp"

class PathBase;
class PathBoundaryTurn;
class PathStraight;

// Finds where a guidance path crosses the field's boundaries. A straight
// pass counts as its whole line across the boundaries' bounding rectangle,
// so that the crossings behind and far ahead of the pass are found too; a
// turn is searched segment by segment.
class BoundaryIntersectionFinder {
public:
    BoundaryIntersectionFinder() = default;
    BoundaryIntersectionFinder(const BoundaryIntersectionFinder&) = delete;
    BoundaryIntersectionFinder& operator=(const BoundaryIntersectionFinder&) = delete;

    void Initialize();
    // The boundaries are kept, not owned, until the next call.
    void SetBoundaries(const BR_MinimumBoundingRectangle& rectangle, const std::vector<BR_Boundary*>& boundaries);
    // Appends a record per crossing; true when the search of at least one
    // boundary succeeded, which may have found no crossing to report.
    bool FindIntersections(const PathBase* path, PathIntersectionList& out);

private:
    bool FindStraight(const PathStraight& path, PathIntersectionList& out);
    bool FindTurn(const PathBoundaryTurn& path, PathIntersectionList& out);
    void Convert(const std::vector<PolygonIntersectionCrossing>& crossings, const PathBase& path, BR_Boundary* boundary,
                 bool forward, PathIntersectionList& out) const;

    GeographicProjection m_projection;
    PolygonIntersection m_polygonIntersection;
    std::vector<BR_Boundary*> m_boundaries;
    BR_MinimumBoundingRectangle m_boundingRectangle;
};
