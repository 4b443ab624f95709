#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "SpatialLibrary/IProjection.hpp"
#include "SpatialLibrary/PolygonPartGrid.hpp"

class SpatialPart;

// One exterior or interior boundary of the field, held by section control.
// The boundary recording task may replace its collection at any time, so a
// boundary owns everything its grid refers to: the ring and the projection
// are copies, never the collection's.
class BscBoundary {
public:
    static constexpr std::uint32_t KIND_EXTERIOR = 1;
    static constexpr std::uint32_t KIND_INTERIOR = 2;

    // A grid over a copy of the part's ring in a copy of its projection; an
    // invalid grid when the part's own grid is invalid or its projection is
    // of a kind that cannot be copied.
    BscBoundary(const BDC_ERID& fieldId, std::uint32_t kind, const SpatialPart& part);
    virtual ~BscBoundary() = default;
    BscBoundary(const BscBoundary&) = delete;
    BscBoundary& operator=(const BscBoundary&) = delete;

    const BDC_ERID& GetFieldId() const { return m_fieldId; }
    std::uint32_t GetKind() const { return m_kind; }
    const PolygonPartGrid& GetGrid() const { return m_grid; }
    std::uint32_t GetPointCount() const { return m_pointCount; }

    // A copy of a projection of the library's kinds; none for another kind.
    static std::unique_ptr<IProjection> CopyProjection(const IProjection* projection);

private:
    BDC_ERID m_fieldId;
    std::uint32_t m_kind;
    std::unique_ptr<IProjection> m_projection;
    PolygonPartGrid m_grid;
    std::uint32_t m_pointCount;
};

using BscBoundaryList = std::vector<std::unique_ptr<BscBoundary>>;
