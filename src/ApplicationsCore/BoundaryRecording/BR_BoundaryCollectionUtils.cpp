/*
 * Checks a boundary collection against its rules and derives from it the active list, the bounding
 * rectangle, the net area and the exterior perimeter. RebuildActiveList runs the validity check
 * first and fills the list only when that passes. MergeHeadlandsIntoEmptyParents changes polygons
 * instead, using CopyShapeParts to move a headland's parts into its parent's shape. Results are
 * written back into the collection passed in, and nothing is kept here between calls.
 */
#include "BoundaryRecording/BR_BoundaryCollectionUtils.hpp"

#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SpatialLibrary/PolygonGeometry.hpp"

namespace BR_BoundaryCollectionUtils {

namespace {

// The two parent types take their switch from different places: an exterior's headland follows the
// current group's mode, an interior's headland the parent's own driven-headland flag. Groups are
// compared by address, so a headland of another group with the same name stays inactive. A
// passable parent has no active headland.
bool IsActiveHeadland(const BR_BoundaryCollection& collection, const BR_Boundary& headland)
{
    const BR_Boundary* parent = headland.GetParent();
    const BR_HeadlandGroup* group = collection.GetCurrentHeadlandGroup();
    if (parent == nullptr || parent->IsPassable() || group == nullptr || headland.GetHeadlandGroup() != group)
        return false;
    if (parent->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR)
        return group->UsesExteriorHeadland();
    return parent->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_INTERIOR && parent->GetUseDrivenHeadland();
}

// The violations of one headland against the parent type it must have.
bool CheckHeadland(const BR_Boundary& headland, std::uint8_t parentType, const char* kind)
{
    bool valid = true;
    if (headland.GetParent() == nullptr) {
        DebugPrintf("Invalid Boundary Collection: %s headland without parent!\n", kind);
        valid = false;
    }
    if (!headland.IsPassable()) {
        DebugPrintf("Invalid Boundary Collection: %s headland not passable!\n", kind);
        valid = false;
    }
    // The null test keeps a headland without a parent to one message about it, and guards the type
    // lookup.
    if (headland.GetParent() != nullptr && headland.GetParent()->GetBoundaryType() != parentType) {
        DebugPrintf("Invalid Boundary Collection: %s headland's parent not correct!\n", kind);
        valid = false;
    }
    return valid;
}

}  // namespace

StatusCode RebuildActiveList(BR_BoundaryCollection& collection)
{
    std::vector<BR_Boundary*>& active = collection.GetActiveList();
    // Cleared before the checks, so both early returns leave an empty list and not pointers from
    // an earlier rebuild.
    active.clear();
    if (!IsCollectionValid(collection))
        return SC_FAIL;
    const auto& all = collection.GetAllBoundaries();
    // Returning before the numbering leaves the boundaries' previous indexes in place; the caller
    // sees success with an empty list.
    if (all.size() > kMostListedBoundaries)
        return SC_SUCCESS;
    // The index is the position among all boundaries, counting those still being recorded and
    // inactive headlands. With three boundaries of which the second is being recorded, the active
    // list holds indexes 0 and 2, so an index must not be used as a position in the active list.
    std::uint8_t index = 0;
    for (const auto& boundary : all)
        boundary->SetIndex(index++);
    for (const auto& boundary : all) {
        if (boundary->IsBeingRecorded())
            continue;
        const std::uint8_t type = boundary->GetBoundaryType();
        if (type == BR_Boundary::BOUNDARY_TYPE_EXTERIOR || type == BR_Boundary::BOUNDARY_TYPE_INTERIOR ||
            (boundary->IsHeadland() && IsActiveHeadland(collection, *boundary)))
            active.push_back(boundary.get());
    }
    return SC_SUCCESS;
}

bool IsCollectionValid(const BR_BoundaryCollection& collection)
{
    // Checking goes on after a violation so that one pass logs them all. A collection without any
    // exterior passes, and so does an empty one.
    bool valid = true;
    std::uint8_t exteriors = 0;
    for (const auto& boundary : collection.GetAllBoundaries()) {
        switch (boundary->GetBoundaryType()) {
        case BR_Boundary::BOUNDARY_TYPE_EXTERIOR:
            ++exteriors;
            if (boundary->IsPassable()) {
                DebugPrintf("Invalid Boundary Collection: Exterior found that was passable!\n");
                valid = false;
            }
            break;
        case BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND:
            // CheckHeadland stands left of the &&, so it runs and logs even when valid is already
            // false.
            valid = CheckHeadland(*boundary, BR_Boundary::BOUNDARY_TYPE_EXTERIOR, "Exterior") && valid;
            break;
        case BR_Boundary::BOUNDARY_TYPE_INTERIOR:
            if (boundary->GetName() == "Unknown") {
                DebugPrintf("Invalid Boundary Collection: Interior with 'unknown' name!\n");
                valid = false;
            }
            break;
        case BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND:
            valid = CheckHeadland(*boundary, BR_Boundary::BOUNDARY_TYPE_INTERIOR, "Interior") && valid;
            break;
        default:
            DebugPrintf("Invalid Boundary Collection: Invalid boundary type detected!\n");
            valid = false;
            break;
        }
    }
    if (exteriors >= 2) {
        DebugPrintf("Invalid Boundary Collection: More than one exterior!\n");
        valid = false;
    }
    return valid;
}

void RebuildBoundingRectangle(BR_BoundaryCollection& collection)
{
    BR_MinimumBoundingRectangle rectangle;
    // Starts from a fresh rectangle, so a boundary that has left the list no longer widens the
    // result; an empty list stores the rectangle as constructed.
    for (const BR_Boundary* boundary : collection.GetBoundaries())
        rectangle.Include(boundary->GetBoundingRectangle());
    collection.SetBoundingRectangle(rectangle);
}

void ComputeAreas(BR_BoundaryCollection& collection)
{
    double acres = 0.0;
    double feet = 0.0;
    for (BR_Boundary* boundary : collection.GetBoundaries()) {
        BaseNumber area;
        BaseNumber perimeter;
        if (boundary->GetMeasures(area, perimeter) != SC_SUCCESS)
            continue;
        double boundaryAcres = 0.0;
        double boundaryFeet = 0.0;
        // Both conversions come before either sum is touched, so a boundary that fails one of them
        // adds neither area nor perimeter.
        if (area.GetValueInUnit(&boundaryAcres, "ac") != SC_SUCCESS ||
            perimeter.GetValueInUnit(&boundaryFeet, "ft") != SC_SUCCESS)
            continue;
        // An exterior of 100 ac and 8000 ft with an interior of 5 ac and 2000 ft gives 95 ac and
        // 8000 ft: an interior's perimeter is not counted, and headlands change neither sum.
        if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR) {
            acres += boundaryAcres;
            feet += boundaryFeet;
        } else if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_INTERIOR) {
            acres -= boundaryAcres;
        }
    }
    BaseNumber netArea;
    BaseNumber exteriorPerimeter;
    netArea.SetValueWithUnitId(acres, "ac");
    exteriorPerimeter.SetValueWithUnitId(feet, "ft");
    collection.SetNetArea(netArea);
    collection.SetExteriorPerimeter(exteriorPerimeter);
}

void MergeHeadlandsIntoEmptyParents(BR_BoundaryCollection& collection)
{
    for (const auto& headland : collection.GetAllBoundaries()) {
        BR_Boundary* parent = headland->GetParent();
        // Only a large enough headland may replace a parent that is not. The parent's size is
        // tested anew for each headland, so once one has made the parent large enough, its further
        // headlands are passed over.
        if (!headland->IsHeadland() || parent == nullptr || parent->GetShape() == nullptr ||
            headland->GetShape() == nullptr || !headland->IsLargeEnough() || parent->IsLargeEnough())
            continue;
        // CopyShapeParts appends to its target, so the parent's old parts have to go first or they
        // would stay beside the copied ones.
        parent->GetShape()->DeleteAllParts();
        if (CopyShapeParts(*headland->GetShape(), *parent->GetShape()) == 0)
            continue;
        parent->SetSignalType(headland->GetSignalType());
        parent->SetSignalCodeFlag(headland->GetSignalCodeFlag());
        parent->SetPositiveArea(headland->HasPositiveArea());
        // Finalize comes last, when the parent already holds the new parts and the headland's
        // signal and area settings.
        parent->Finalize();
    }
}

std::uint32_t CopyShapeParts(const SpatialShape& source, SpatialShape& target)
{
    std::uint32_t copied = 0;
    for (std::uint32_t i = 0; i < source.GetPartCount(); ++i) {
        SpatialPart* from = nullptr;
        if (source.GetPart(i, from) != SC_SUCCESS)
            continue;
        PolygonGeometry::Vertices ring = from->GetVertices();
        // Works on a local copy of the vertices, so the source keeps its duplicates. Points A, A,
        // B, C are copied as A, B, C, while A, A, B shrinks to two points and is skipped. Testing
        // before AddPart keeps a rejected part from leaving an empty one in the target.
        if (PolygonGeometry::RemoveConsecutiveDuplicates(ring) != SC_SUCCESS)
            continue;
        SpatialPart* to = nullptr;
        if (target.AddPart(to) != SC_SUCCESS)
            continue;
        for (const PlanarPoint& p : ring) {
            IPoint* point = nullptr;
            if (to->AddPoint(point) == SC_SUCCESS)
                point->SetXY(p.x, p.y);
        }
        ++copied;
    }
    return copied;
}

}  // namespace BR_BoundaryCollectionUtils
