/*
 * Copies the field's recorded boundaries for section control and derives the grid origin from
 * their extent. Both ways in reach the shared collection through an access object that lives until
 * the function returns, and both give SC_FAIL when it yields no collection. Loading notes the
 * field and the collection's version and then appends the copies, whereas finding the start point
 * reads the bounding rectangle and copies no boundary. The centre is computed in latitude and
 * longitude and then projected into the caller's local projection.
 */
#include "BoomSectionControl/BndSpatialInterface.hpp"

#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

StatusCode BndSpatialInterface::InitializeAndLoadBoundaries(BoundaryCollectionHandle* holder, const BDC_ERID& fieldId,
                                                            LocalProjection* projection)
{
    DebugHistory& log = BSC_DebugHistory();
    DebugHistoryLog(log, "BndSpatialInterface::InitializeAndLoadBoundaries - FIELD ERID 1 - 0x%08X", fieldId.GetWord(0));
    DebugHistoryLog(log, "BndSpatialInterface::InitializeAndLoadBoundaries - FIELD ERID 2 - 0x%08X", fieldId.GetWord(1));
    DebugHistoryLog(log, "BndSpatialInterface::InitializeAndLoadBoundaries - FIELD ERID 3 - 0x%08X", fieldId.GetWord(2));
    DebugHistoryLog(log, "BndSpatialInterface::InitializeAndLoadBoundaries - FIELD ERID 4 - 0x%08X", fieldId.GetWord(3));
    // Must outlive the copying below, because the collection pointer comes from this object.
    BR_BoundaryCollectionAccess access(holder, 0);
    const BR_BoundaryCollection* collection = access.GetCollection();
    // Returning before anything is assigned leaves the field, the version and the boundary list as
    // they were.
    if (collection == nullptr) {
        DebugHistoryLog(log, "BndSpatialInterface::InitializeAndLoadBoundaries - ERROR - could not find collection for field");
        return SC_FAIL;
    }
    // Set before CopyBoundaries runs, since that function gives m_fieldId to the copies it makes.
    // The version is taken under the same access as the copies, so the two belong together.
    m_fieldId = fieldId;
    m_version = collection->GetVersion();
    DebugHistoryLog(log, "Copying boundaries...\n");
    const StatusCode status = CopyBoundaries(*collection, projection);
    DebugHistoryLog(log, "BndSpatialInterface::InitializeAndLoadBoundaries - Status = retVal, %u\n", status);
    return status;
}

StatusCode BndSpatialInterface::CopyBoundaries(const BR_BoundaryCollection& collection, LocalProjection*)
{
    DebugHistory& log = BSC_DebugHistory();
    // Stays SC_FAIL when the collection holds no exterior or interior boundary with a polygon
    // part.
    StatusCode status = SC_FAIL;
    for (const BR_Boundary* boundary : collection.GetBoundaries()) {
        if (boundary == nullptr)
            continue;
        const std::uint8_t type = boundary->GetBoundaryType();
        DebugHistoryLog(log, "Found boundary of type %d", int(type));
        // Other types are skipped without touching the status.
        if (type != BR_Boundary::BOUNDARY_TYPE_EXTERIOR && type != BR_Boundary::BOUNDARY_TYPE_INTERIOR)
            continue;
        const IPolygonPart* part = boundary->GetPolygonPart();
        // Also leaves the status alone: a valid exterior boundary followed by one without a part
        // still gives SC_SUCCESS.
        if (part == nullptr) {
            DebugHistoryLog(log, "Failed to get boundary part");
            continue;
        }
        const std::uint32_t kind =
            type == BR_Boundary::BOUNDARY_TYPE_EXTERIOR ? BscBoundary::KIND_EXTERIOR : BscBoundary::KIND_INTERIOR;
        auto copy = std::make_unique<BscBoundary>(m_fieldId, kind, *part);
        const bool valid = copy->GetGrid().IsValid();
        DebugHistoryLog(log, "Grid created valid: %d", int(valid));
        // The copy joins the list even when its grid is not valid, so code that walks the list
        // cannot take validity for granted. The validity was read beforehand because the move
        // leaves the local pointer null.
        m_boundaries.push_back(std::move(copy));
        status = valid ? SC_SUCCESS : SC_FAIL;
    }
    return status;
}

StatusCode BndSpatialInterface::FindStartPointFromBoundaries(BoundaryCollectionHandle* holder, const BDC_ERID& fieldId,
                                                             IPoint* startPoint, LocalProjection* projection,
                                                             double& referenceLatitude)
{
    DebugHistory& log = BSC_DebugHistory();
    DebugHistoryLog(log, "BSC: FindStartPointFromBoundaries - Getting access to boundary data");
    StatusCode status = SC_FAIL;
    BR_BoundaryCollectionAccess access(holder, 0);
    if (const BR_BoundaryCollection* collection = access.GetCollection()) {
        DebugHistoryLog(log, "BSC: Got collection\n");
        // Changes as soon as a collection is found, even if no start point comes out of it.
        m_fieldId = fieldId;
        const BR_MinimumBoundingRectangle& rectangle = collection->GetBoundingRectangle();
        double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
        // The reads stop at the first coordinate that is not set. The variables start at 0, so
        // without this check a missing corner would pull the centre towards latitude or longitude
        // 0.
        const bool cornersSet = rectangle.GetNorthEast().GetLatitude(north) &&
                                rectangle.GetNorthEast().GetLongitude(east) &&
                                rectangle.GetSouthWest().GetLatitude(south) &&
                                rectangle.GetSouthWest().GetLongitude(west);
        if (!collection->GetBoundaries().empty() && cornersSet && startPoint != nullptr && projection != nullptr &&
            SpatialLibraryManager::IsCreated()) {
            // The midpoint of the rectangle, not of the boundary's area: north 42 and south 41
            // give 41.5.
            const double latitude = (north + south) * 0.5;
            const double longitude = (east + west) * 0.5;
            SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
            IPoint* centre = nullptr;
            status = StatusCode(library->CreatePoint(longitude, latitude, &m_geographic, centre));
            if (status == SC_SUCCESS) {
                // The caller's latitude and projection are changed only once the centre point
                // exists, so an earlier failure leaves both alone.
                referenceLatitude = latitude;
                projection->SetReferenceLatitude(latitude);
                // The start point needs the projection, with its new reference latitude, before
                // ProjectTo fills it in.
                startPoint->SetSourceProjection(projection);
                // Leaves the centre's local position in the start point, which is then moved back
                // by half the grid each way. With 10 columns that would be 5 group sizes; an odd
                // count is halved downwards.
                centre->ProjectTo(startPoint);
                // The centre goes to the middle of the grid.
                startPoint->SetXY(startPoint->GetX() - double(BSCGroupColumns >> 1) * BSC_GROUP_SIZE,
                                  startPoint->GetY() - double(BSCGroupRows >> 1) * BSC_GROUP_SIZE);
                // Only the temporary centre is released; the start point belongs to the caller.
                library->DeletePoint(centre);
            }
        }
    }
    DebugHistoryLog(log, "BSC: FindStartPointFromBoundaries End - retVal = %u", status);
    return status;
}
