#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "GPSDataObject/GPSPosition.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

// One recorded boundary of a field. Its shape is one polygon part that the
// boundary does not own: whoever builds the boundary keeps the part alive
// for as long as the boundary is in a collection.
class BR_Boundary {
public:
    static constexpr std::uint32_t EXTERIOR = 0;
    static constexpr std::uint32_t EXTERIOR_HEADLAND = 1;
    static constexpr std::uint32_t INTERIOR = 2;
    static constexpr std::uint32_t INTERIOR_HEADLAND = 3;

    BR_Boundary(std::uint32_t type, bool passable, const IPolygonPart* part = nullptr);

    std::uint32_t GetBoundaryType() const { return m_boundaryType; }
    bool IsPassable() const { return m_passable; }
    // None for a boundary without a shape.
    const IPolygonPart* GetPolygonPart() const { return m_part; }
    bool ContainsPoint(const IPoint* point) const;
    // The ring runs counter-clockwise.
    bool HasPositiveArea() const { return m_positiveArea; }

private:
    std::uint32_t m_boundaryType;
    bool m_passable;
    const IPolygonPart* m_part;
    bool m_positiveArea = false;
};

// The bounding rectangle of a collection: its south-west and north-east corners.
struct BR_MinimumBoundingRectangle {
    GPSPosition lowerLeft;
    GPSPosition upperRight;
};

// One set of headland boundaries of a field. Guidance reads whether the
// operator asked to be alerted when the machine nears it.
class BR_HeadlandGroup {
public:
    std::uint8_t GetHeadlandAlert() const { return m_headlandAlert; }
    void SetHeadlandAlert(std::uint8_t alert) { m_headlandAlert = alert; }

private:
    std::uint8_t m_headlandAlert = 0;  // 1 = alert set
};

// A field's boundaries with the counter that changes with every edit.
class BR_BoundaryCollection {
public:
    const std::vector<BR_Boundary*>& GetBoundaries() const { return m_boundaries; }
    std::int32_t GetVersion() const { return m_version; }
    const BR_MinimumBoundingRectangle& GetExtent() const { return m_extent; }

    // The boundary list does not own its boundaries.
    void Add(BR_Boundary* boundary)
    {
        m_boundaries.push_back(boundary);
        ++m_version;
    }
    void SetExtent(const BR_MinimumBoundingRectangle& rectangle) { m_extent = rectangle; }

    // The collection owns its headland groups; none is current until one is chosen.
    BR_HeadlandGroup* CreateHeadlandGroup()
    {
        m_headlandGroups.push_back(std::make_unique<BR_HeadlandGroup>());
        return m_headlandGroups.back().get();
    }
    // None when the field has no headland.
    const BR_HeadlandGroup* GetCurrentHeadlandGroup() const { return m_currentHeadlandGroup; }
    void SetCurrentHeadlandGroup(BR_HeadlandGroup* group) { m_currentHeadlandGroup = group; }

private:
    std::vector<BR_Boundary*> m_boundaries;
    std::int32_t m_version = 0;
    BR_MinimumBoundingRectangle m_extent;
    std::vector<std::unique_ptr<BR_HeadlandGroup>> m_headlandGroups;
    BR_HeadlandGroup* m_currentHeadlandGroup = nullptr;
};

// What MT_BOUNDARY_DATA_CHANGED points at: the recording task's current
// collection, null while the field has none.
struct BR_BoundaryCollectionHolder {
    BR_BoundaryCollection* collection = nullptr;
};

// Scoped read access to the holder's collection. The recording task is the
// only writer and runs no edits yet, so access is never refused.
class BR_BoundaryCollectionAccess {
public:
    BR_BoundaryCollectionAccess(const BR_BoundaryCollectionHolder* holder, bool /*force*/)
        : m_collection(holder != nullptr ? holder->collection : nullptr)
    {
    }
    BR_BoundaryCollectionAccess(const BR_BoundaryCollectionAccess&) = delete;
    BR_BoundaryCollectionAccess& operator=(const BR_BoundaryCollectionAccess&) = delete;

    const BR_BoundaryCollection* GetCollection() const { return m_collection; }

private:
    const BR_BoundaryCollection* m_collection;
};

// Sent to the boundary recording task's subscribers when the collection
// changed: the holder's address at byte 24 (every task shares one address
// space; pointer-wide, laid out as a data-object update).
constexpr std::uint32_t MT_BOUNDARY_DATA_CHANGED = 0x0201004C;
