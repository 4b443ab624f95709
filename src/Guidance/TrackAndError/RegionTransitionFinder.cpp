/*
 * Sorts points into field regions and turns the regions on both sides of a boundary crossing into
 * one transition code. Initialize has to succeed and SetBoundaryCollection has to find an exterior
 * boundary first; until then regions are undetermined and the codes come out as 0. A query offsets
 * the crossing both ways along its heading, runs each of the two points through GetRegionKind and
 * looks the pair up in GetTransitionCode. The boundary tests share one spatial library point,
 * which GetRegionKind moves before it asks the boundaries.
 */
#include "TrackAndError/RegionTransitionFinder.hpp"

#include <cmath>

#include "BoundaryRecording/BR_Boundary.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// Far enough from the crossing to be clear of the boundary line, near
// enough to stay in the regions on either side of it (the crossing's unit:
// millimetres for path positions).
constexpr double kCheckDistance = 25.0;
constexpr double kDegreesPerRadian = 57.29577951307855;

} // namespace

RegionTransitionFinder::RegionTransitionFinder() { ClearBoundaries(); }

RegionTransitionFinder::~RegionTransitionFinder()
{
    // A library destroyed first took its points with it.
    if (m_initialized && SpatialLibraryManager::IsCreated())
        SpatialLibraryManager::GetInstance()->DeletePoint(m_checkPoint);
}

// Does nothing once it has succeeded. After a failure m_initialized stays false, so a later call
// tries again. The new point goes through a local pointer, which leaves m_checkPoint untouched
// unless creation worked.
void RegionTransitionFinder::Initialize()
{
    if (m_initialized)
        return;
    IPoint* point = nullptr;
    if (!SpatialLibraryManager::IsCreated() ||
        SpatialLibraryManager::GetInstance()->CreatePoint(0.0, 0.0, &m_projection, point) != SC_SUCCESS ||
        point == nullptr) {
        DebugHistoryLog(BoundaryRegionFinderLog(), "Error: Creating check point in Spatial Library failed");
        return;
    }
    m_checkPoint = point;
    m_initialized = true;
    DebugHistoryLog(BoundaryRegionFinderLog(), "Region Finder successfully initialized");
}

// Forgets the pointers without deleting the boundaries, which belong to whoever supplied them.
void RegionTransitionFinder::ClearBoundaries()
{
    m_exteriorBoundaries.clear();
    m_exteriorHeadlands.clear();
    m_impassableInteriors.clear();
    m_interiorHeadlands.clear();
    m_passableInteriors.clear();
    m_boundariesValid = false;
}

void RegionTransitionFinder::SetBoundaryCollection(const std::vector<BR_Boundary*>& collection)
{
    // Cleared before anything is looked at, so a collection without an exterior boundary also ends
    // the use of the previous one.
    ClearBoundaries();
    for (BR_Boundary* boundary : collection) {
        if (boundary == nullptr)
            continue;
        // A boundary without a usable ring would answer "outside" for every
        // point and make the whole field look like one.
        const IPolygonPart* part = boundary->GetPolygonPart();
        if (part == nullptr || part->GetPointCount() < 3) {
            DebugHistoryLog(BoundaryRegionFinderLog(), "SetBoundaryCollection() - Skipped boundary of type %d without polygon",
                            int(boundary->GetBoundaryType()));
            continue;
        }
        switch (boundary->GetBoundaryType()) {
        case BR_Boundary::BOUNDARY_TYPE_EXTERIOR:
            m_exteriorBoundaries.push_back(boundary);
            break;
        case BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND:
            m_exteriorHeadlands.push_back(boundary);
            break;
        // IsPassable is read here, once. A boundary whose passability changes later stays in its
        // old list until the collection is set again.
        case BR_Boundary::BOUNDARY_TYPE_INTERIOR:
            (boundary->IsPassable() ? m_passableInteriors : m_impassableInteriors).push_back(boundary);
            break;
        case BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND:
            m_interiorHeadlands.push_back(boundary);
            break;
        default:
            break;
        }
    }
    // The other lists may be filled by now, but with m_boundariesValid still false GetRegionKind
    // does not consult them.
    if (m_exteriorBoundaries.empty()) {
        DebugHistoryLog(BoundaryRegionFinderLog(), "SetBoundaryCollection() - Boundaries have been updated but are not "
                                                   "valid since there was no exterior boundary");
        return;
    }
    m_boundariesValid = true;
    DebugHistoryLog(BoundaryRegionFinderLog(),
                    "SetBoundaryCollection() - Boundaries have been updated with a valid exterior boundary");
}

// Tests wherever m_checkPoint was last placed, so the caller has to move it first. An empty list
// gives false.
bool RegionTransitionFinder::AnyContains(const std::vector<BR_Boundary*>& boundaries) const
{
    for (const BR_Boundary* boundary : boundaries)
        if (boundary->ContainsPoint(m_checkPoint))
            return true;
    return false;
}

// The tests run in order of precedence: outside, headland, passable, and FIELD for what is left. A
// region whose flag is missing is not reported but falls through to the next one: with
// TEST_EXTERIOR alone, a point inside a passable interior counts as FIELD.
int RegionTransitionFinder::GetRegionKind(const GPSPosition& position, std::uint8_t flags)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (!m_initialized || !m_boundariesValid || !position.GetLatitude(latitude) || !position.GetLongitude(longitude))
        return UNDETERMINED;
    // The library's x is the longitude and its y the latitude.
    m_checkPoint->SetXY(longitude, latitude);
    if (((flags & TEST_EXTERIOR) != 0 && !AnyContains(m_exteriorBoundaries)) ||
        ((flags & TEST_IMPASSABLE) != 0 && AnyContains(m_impassableInteriors)))
        return OUTSIDE;
    // With no exterior headland recorded, AnyContains is false everywhere; the check for an empty
    // list keeps the whole field from being taken for the strip.
    if ((flags & TEST_HEADLAND) != 0) {
        // Exterior headlands are the inner edge of the strip along the field
        // edge: the strip is what lies outside all of them.
        const bool inStrip = !m_exteriorHeadlands.empty() && !AnyContains(m_exteriorHeadlands);
        if (inStrip || AnyContains(m_interiorHeadlands))
            return HEADLAND;
    }
    if ((flags & TEST_PASSABLE) != 0 && AnyContains(m_passableInteriors))
        return PASSABLE;
    return FIELD;
}

std::uint32_t RegionTransitionFinder::GetTransitionCode(int behind, int ahead)
{
    if (behind == UNDETERMINED || ahead == UNDETERMINED)
        return 0;
    // No change of region has a code of its own, distinct from the 0 for an undetermined side.
    if (behind == ahead)
        return 0x001;
    struct Change {
        int behind, ahead;
        std::uint32_t code;
    };
    // Each code is a single bit and direction counts: FIELD to HEADLAND is 0x004, HEADLAND to
    // FIELD 0x010. A pair not listed, such as HEADLAND to OUTSIDE, gives 0.
    static constexpr Change kChanges[] = {
        {FIELD, OUTSIDE, 0x002},     {FIELD, HEADLAND, 0x004},    {FIELD, PASSABLE, 0x008},
        {HEADLAND, FIELD, 0x010},    {HEADLAND, PASSABLE, 0x020}, {PASSABLE, FIELD, 0x040},
        {PASSABLE, HEADLAND, 0x080}, {OUTSIDE, FIELD, 0x100},
    };
    for (const Change& c : kChanges)
        if (c.behind == behind && c.ahead == ahead)
            return c.code;
    return 0;
}

bool RegionTransitionFinder::GetAheadBehindPoints(const GPSPosition& position, GPSPosition& ahead,
                                                  GPSPosition& behind) const
{
    float heading = 0.0f;
    if (!position.GetHeading(heading))
        return false;
    // Headings run clockwise from north, hence cosine for north and sine for east. At heading 90
    // the point ahead lies 25 to the east and the one behind 25 to the west.
    const float theta = float(heading / kDegreesPerRadian);
    const double north = kCheckDistance * std::cos(theta);
    const double east = kCheckDistance * std::sin(theta);
    return position.OffsetBy(ahead, north, east) && position.OffsetBy(behind, -north, -east);
}

std::uint32_t RegionTransitionFinder::GetTransitionAt(const GPSPosition& position, std::uint8_t flags)
{
    GPSPosition ahead(position.GetUnits());
    GPSPosition behind(position.GetUnits());
    if (!GetAheadBehindPoints(position, ahead, behind))
        return 0;
    // Stored before the second call, because both calls move the same check point.
    const int from = GetRegionKind(behind, flags);
    return GetTransitionCode(from, GetRegionKind(ahead, flags));
}

std::uint32_t RegionTransitionFinder::GetTransitionAtHeading(const GPSPosition& position, double heading,
                                                             bool forward, std::uint8_t flags)
{
    // Driving backwards swaps the sides: heading 270 becomes 450, wrapped to 90, so the point
    // ahead lies where the vehicle is really going.
    if (!forward) {
        heading += 180.0;
        WrapDoubleIntoRange(heading, 0.0, 360.0);
    }
    // The heading is set on a copy; the caller's position keeps its own.
    GPSPosition copy = position;
    if (!copy.SetHeading(float(heading)))
        return 0;
    return GetTransitionAt(copy, flags);
}
