#pragma once

#include <cstdint>
#include <vector>

#include "GPSDataObject/GPSPosition.hpp"

// One recorded boundary of a field.
class BR_Boundary {
public:
    static constexpr std::uint32_t EXTERIOR = 0;
    static constexpr std::uint32_t EXTERIOR_HEADLAND = 1;
    static constexpr std::uint32_t INTERIOR = 2;
    static constexpr std::uint32_t INTERIOR_HEADLAND = 3;

    BR_Boundary(std::uint32_t type, bool passable) : m_boundaryType(type), m_passable(passable) {}

    std::uint32_t GetBoundaryType() const { return m_boundaryType; }
    bool IsPassable() const { return m_passable; }

private:
    std::uint32_t m_boundaryType;
    bool m_passable;
};

// The bounding rectangle of a collection: its south-west and north-east corners.
struct BR_MinimumBoundingRectangle {
    GPSPosition lowerLeft;
    GPSPosition upperRight;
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

private:
    std::vector<BR_Boundary*> m_boundaries;
    std::int32_t m_version = 0;
    BR_MinimumBoundingRectangle m_extent;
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
