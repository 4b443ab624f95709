#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "BoomSectionControl/BscBoundary.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"

struct BoundaryCollectionHandle;
class BR_BoundaryCollection;
class IPoint;
class LocalProjection;

// Section control's own copy of the current field's exterior and interior
// boundaries, taken from the boundary recording task's collection, with the
// collection's version at the copy so that the task can tell when the
// recorded boundaries changed under it. It also puts the field grid's origin
// where the boundaries' centre falls in the middle of the grid.
class BndSpatialInterface {
public:
    BndSpatialInterface() = default;
    virtual ~BndSpatialInterface() = default;
    BndSpatialInterface(const BndSpatialInterface&) = delete;
    BndSpatialInterface& operator=(const BndSpatialInterface&) = delete;

    void ClearBoundaries() { m_boundaries.clear(); }
    // The caller clears the old boundaries first. 81 when the collection is
    // not free or a copied boundary is not usable.
    StatusCode InitializeAndLoadBoundaries(BoundaryCollectionHandle* holder, const BDC_ERID& fieldId,
                                           LocalProjection* projection);
    // The status tells whether the last boundary copied is usable.
    StatusCode CopyBoundaries(const BR_BoundaryCollection& collection, LocalProjection* projection);
    // Sets the projection's reference latitude to the boundaries' centre and
    // the start point (in that projection, inches) to the grid origin that
    // puts the centre in the middle of the grid.
    StatusCode FindStartPointFromBoundaries(BoundaryCollectionHandle* holder, const BDC_ERID& fieldId,
                                            IPoint* startPoint, LocalProjection* projection,
                                            double& referenceLatitude);

    const BscBoundaryList& GetBoundaries() const { return m_boundaries; }
    std::uint32_t GetVersion() const { return m_version; }
    const BDC_ERID& GetFieldId() const { return m_fieldId; }

private:
    GeographicProjection m_geographic;
    BDC_ERID m_fieldId;
    BscBoundaryList m_boundaries;
    std::uint32_t m_version = 0;
};
