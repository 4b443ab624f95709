#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_HeadlandGroup.hpp"
#include "BoundaryRecording/BR_MinimumBoundingRectangle.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

class IProjection;

// The boundaries of the current field: every boundary's polygon is a shape
// of one polygon layer that the collection owns. Readers on other threads
// reach it only through BR_BoundaryCollectionAccess and work with the
// active list, the bounding rectangle and the areas that the recording task
// derives after each change (BR_BoundaryCollectionUtils).
class BR_BoundaryCollection {
public:
    BR_BoundaryCollection();
    virtual ~BR_BoundaryCollection();
    BR_BoundaryCollection(const BR_BoundaryCollection&) = delete;
    BR_BoundaryCollection& operator=(const BR_BoundaryCollection&) = delete;

    std::uint32_t GetVersion() const { return version; }
    void SetVersion(std::uint32_t value) { version = value; }
    // The boundaries readers work with; the collection owns them through the
    // list of all boundaries.
    const std::vector<BR_Boundary*>& GetBoundaries() const { return activeBoundaries; }
    std::vector<BR_Boundary*>& GetActiveList() { return activeBoundaries; }
    const std::vector<std::unique_ptr<BR_Boundary>>& GetAllBoundaries() const { return allBoundaries; }
    const std::vector<std::unique_ptr<BR_HeadlandGroup>>& GetHeadlandGroups() const { return headlandGroups; }

    const BDC_ERID& GetFieldId() const { return fieldId; }
    void SetFieldId(const BDC_ERID& value) { fieldId = value; }
    BR_HeadlandGroup* GetCurrentHeadlandGroup() const { return currentHeadlandGroup; }
    void SetCurrentHeadlandGroup(BR_HeadlandGroup* group) { currentHeadlandGroup = group; }
    const BR_MinimumBoundingRectangle& GetBoundingRectangle() const { return boundingRectangle; }
    void SetBoundingRectangle(const BR_MinimumBoundingRectangle& value) { boundingRectangle = value; }
    // Guidance's name for the bounding rectangle.
    const BR_MinimumBoundingRectangle& GetExtent() const { return boundingRectangle; }
    const BaseNumber& GetNetArea() const { return netArea; }
    void SetNetArea(const BaseNumber& value) { netArea = value; }
    const BaseNumber& GetExteriorPerimeter() const { return exteriorPerimeter; }
    void SetExteriorPerimeter(const BaseNumber& value) { exteriorPerimeter = value; }
    ISpatialShapeLayer* GetLayer() const { return layer; }
    bool IsModified() const { return modified; }
    void SetModified(bool value) { modified = value; }

    // A new empty polygon layer in the projection (kept, not owned: it must
    // outlive the collection); the layer there before is deleted.
    std::uint32_t CreateLayer(const IProjection* projection);
    // A boundary over a new shape with one empty part; none without a layer.
    BR_Boundary* CreateBoundary();
    BR_Boundary* CreateBoundaryOfType(std::uint8_t type);
    // Wraps a shape the layer already holds (a loaded one).
    BR_Boundary* AdoptShape(IShape* shape);
    BR_HeadlandGroup* CreateHeadlandGroup();

    BR_Boundary* FindExterior() const;
    BR_Boundary* FindBoundaryByShapeId(std::uint32_t id) const;
    // The headland of that group around parent, when that headland may be
    // used: an exterior's while the current group uses exterior headlands,
    // an interior's while the interior uses its driven headland.
    BR_Boundary* FindHeadland(const BR_Boundary* parent, const BR_HeadlandGroup* group) const;
    BR_HeadlandGroup* FindHeadlandGroupByTag(const BDC_ERID& tag) const;

    // Every boundary and group gone, and an empty layer in place of the old.
    void Clear();

private:
    void DeleteLayer();

    std::uint32_t version = 0;
    std::vector<BR_Boundary*> activeBoundaries;
    std::vector<std::unique_ptr<BR_Boundary>> allBoundaries;
    std::vector<std::unique_ptr<BR_HeadlandGroup>> headlandGroups;
    BDC_ERID fieldId;
    BR_HeadlandGroup* currentHeadlandGroup = nullptr;
    BR_MinimumBoundingRectangle boundingRectangle;
    BaseNumber netArea;
    BaseNumber exteriorPerimeter;
    ISpatialShapeLayer* layer = nullptr;
    const IProjection* layerProjection = nullptr;
    bool modified = false;
};
