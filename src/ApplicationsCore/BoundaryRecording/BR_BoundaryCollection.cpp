/*
 * Owns the boundaries, the headland groups and the polygon layer whose shapes the boundaries point
 * at. CreateBoundary adds a shape to the layer and passes it to AdoptShape, which also takes
 * loaded shapes; neither puts the boundary on the active list. The lookups scan in creation order
 * and return the first match or null. Boundaries must be dropped before their layer is deleted,
 * since they hold plain pointers to its shapes.
 */
#include "BoundaryRecording/BR_BoundaryCollection.hpp"

#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

BR_BoundaryCollection::BR_BoundaryCollection() = default;

BR_BoundaryCollection::~BR_BoundaryCollection()
{
    // The active list holds plain pointers to what allBoundaries owns, so it is emptied first; the
    // layer goes last.
    activeBoundaries.clear();
    allBoundaries.clear();
    headlandGroups.clear();
    DeleteLayer();
}

void BR_BoundaryCollection::DeleteLayer()
{
    // Once the manager is gone there is nobody to delete the layer through, and only the pointer
    // is forgotten.
    if (layer != nullptr && SpatialLibraryManager::IsCreated())
        SpatialLibraryManager::GetInstance()->DeleteLayer(layer);
    layer = nullptr;
}

std::uint32_t BR_BoundaryCollection::CreateLayer(const IProjection* projection)
{
    if (!SpatialLibraryManager::IsCreated())
        return SC_FAIL;
    ISpatialShapeLayer* created = nullptr;
    if (SpatialLibraryManager::GetInstance()->CreatePolygonShapeLayer(projection, created) != SC_SUCCESS ||
        created == nullptr)
        return SC_FAIL;
    // The old layer goes only after the new one exists, so a failure leaves it in use. Boundaries
    // that point into it would dangle from here on; Clear drops them before its call.
    DeleteLayer();
    layer = created;
    layerProjection = projection;
    return SC_SUCCESS;
}

BR_Boundary* BR_BoundaryCollection::CreateBoundary()
{
    IShape* shape = nullptr;
    IPart* part = nullptr;
    if (layer == nullptr || layer->AddShape(shape) != SC_SUCCESS || shape->AddPart(part) != SC_SUCCESS)
        return nullptr;
    return AdoptShape(shape);
}

BR_Boundary* BR_BoundaryCollection::CreateBoundaryOfType(std::uint8_t type)
{
    BR_Boundary* boundary = CreateBoundary();
    if (boundary != nullptr)
        boundary->SetBoundaryType(type);
    return boundary;
}

BR_Boundary* BR_BoundaryCollection::AdoptShape(IShape* shape)
{
    allBoundaries.push_back(std::make_unique<BR_Boundary>(shape));
    // The vector holds pointers to the boundaries, so the address returned stays good while the
    // list grows.
    return allBoundaries.back().get();
}

BR_HeadlandGroup* BR_BoundaryCollection::CreateHeadlandGroup()
{
    headlandGroups.push_back(std::make_unique<BR_HeadlandGroup>());
    return headlandGroups.back().get();
}

BR_Boundary* BR_BoundaryCollection::FindExterior() const
{
    // A boundary starts out as exterior, so one whose type has not been set yet matches too.
    for (const auto& boundary : allBoundaries)
        if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR)
            return boundary.get();
    return nullptr;
}

BR_Boundary* BR_BoundaryCollection::FindBoundaryByShapeId(std::uint32_t id) const
{
    for (const auto& boundary : allBoundaries)
        if (boundary->GetShape() != nullptr && boundary->GetShape()->GetId() == id)
            return boundary.get();
    return nullptr;
}

BR_Boundary* BR_BoundaryCollection::FindHeadland(const BR_Boundary* parent, const BR_HeadlandGroup* group) const
{
    if (parent == nullptr || group == nullptr)
        return nullptr;
    const bool exteriorInUse = parent->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR &&
                               currentHeadlandGroup != nullptr && currentHeadlandGroup->UsesExteriorHeadland();
    const bool interiorInUse =
        parent->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_INTERIOR && parent->GetUseDrivenHeadland();
    if (!exteriorInUse && !interiorInUse)
        return nullptr;
    for (const auto& boundary : allBoundaries)
        if (boundary->GetParent() == parent && boundary->GetHeadlandGroup() == group)
            return boundary.get();
    return nullptr;
}

BR_HeadlandGroup* BR_BoundaryCollection::FindHeadlandGroupByTag(const BDC_ERID& tag) const
{
    for (const auto& group : headlandGroups)
        if (group->GetTag() == tag)
            return group.get();
    return nullptr;
}

void BR_BoundaryCollection::Clear()
{
    activeBoundaries.clear();
    allBoundaries.clear();
    headlandGroups.clear();
    currentHeadlandGroup = nullptr;
    // Should no new layer be had, the old one is emptied instead: no shape
    // may outlive its boundary.
    if (layer != nullptr && CreateLayer(layerProjection) != SC_SUCCESS)
        layer->DeleteAllShapes();
}
