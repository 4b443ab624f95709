#pragma once

#include <cstddef>
#include <cstdint>

#include "OSWrapper/StatusCodes.hpp"

class BR_BoundaryCollection;
class SpatialShape;

// The rules of a boundary collection and the data readers derive from it,
// run by the recording task after each change and before each save.
namespace BR_BoundaryCollectionUtils {

// A collection of this many boundaries or more lists none: indexes are bytes
// and 255 means "no index".
constexpr std::size_t kMostListedBoundaries = 254;

// Numbers every boundary and lists those readers work with. A collection
// that breaks the rules (one read from a damaged or foreign file) lists
// none: its violations are logged and SC_FAIL returned, and the task goes on.
StatusCode RebuildActiveList(BR_BoundaryCollection& collection);
// Logs every violation on the debug console; false when there was any.
bool IsCollectionValid(const BR_BoundaryCollection& collection);
void RebuildBoundingRectangle(BR_BoundaryCollection& collection);
// Net area ("ac", exteriors less interiors) and exterior perimeter ("ft") of
// the active list.
void ComputeAreas(BR_BoundaryCollection& collection);
// A headland driven without a usable parent becomes the parent's polygon too.
void MergeHeadlandsIntoEmptyParents(BR_BoundaryCollection& collection);

// Copies every part of source into new parts of target, point by point,
// each without its consecutive duplicate points; a part that keeps fewer than
// 3 points is skipped. The number of parts copied.
std::uint32_t CopyShapeParts(const SpatialShape& source, SpatialShape& target);

}  // namespace BR_BoundaryCollectionUtils
