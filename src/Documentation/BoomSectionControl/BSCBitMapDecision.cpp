/*
 * Decides whether a section should apply, by testing its look-ahead line against the field
 * boundaries and the coverage grid. DecideSection places the line's ends in the projection, lets
 * ClipToBoundaries pull them onto boundary crossings, and then weighs how much of the section
 * width is left. The midpoint tests follow for lines that lost too little or crossed nothing, and
 * IsLineCovered has the last word. The point objects are members reused on each call, so their
 * contents hold only for the decision in progress.
 */
#include "BoomSectionControl/BSCBitMap.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/PolygonGeometry.hpp"

namespace {
// The grid cell of a position: inches from the start point over the cell
// size, truncated to 16 bits as the cell walk counts them.
std::uint16_t CellOf(double inches)
{
    const double cells = inches * BSC_CELLS_PER_INCH;
    // An undefined or far-off position becomes 0xFFFF. So does -13 inches, which truncates to cell
    // -1; that is group 255, beyond the 206 of the grid, and IsCellCovered reports it as covered.
    if (!(cells > -65536.0 && cells < 65536.0))
        return 0xFFFF;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(cells));
}
} // namespace

bool BSCBitMap::DecideSection(const BscSection& section, const BscBoundaryList& boundaries,
                              const IProjection* projection, const IPoint* startPoint, std::uint32_t exteriorPercent,
                              std::uint32_t interiorPercent, std::uint32_t coveragePercent, std::uint8_t& result)
{
    // Without its points or a start point nothing can be judged, and a
    // section that cannot be judged stays off.
    if (m_firstEnd == nullptr || m_secondEnd == nullptr || m_midpoint == nullptr || startPoint == nullptr) {
        result = BSC_DECISION_COVERED;
        return false;
    }
    const double startX = startPoint->GetX();
    const double startY = startPoint->GetY();
    m_firstEnd->SetSourceProjection(projection);
    // The section's points are relative to the start point, so its coordinates are added here;
    // IsLineCovered subtracts them again to get back to grid cells.
    m_firstEnd->SetXY(section.lookAheadLeft.x + startX, section.lookAheadLeft.y + startY);
    m_secondEnd->SetSourceProjection(projection);
    m_secondEnd->SetXY(section.lookAheadRight.x + startX, section.lookAheadRight.y + startY);
    LineSegment line(m_firstEnd, m_secondEnd);

    const bool exterior = ClipToBoundaries(line, BscBoundary::KIND_EXTERIOR, boundaries);
    const bool interior = ClipToBoundaries(line, BscBoundary::KIND_INTERIOR, boundaries);

    m_midpoint->SetSourceProjection(projection);
    // Computed after both clips, so it is the middle of what remains of the line rather than of
    // the full section.
    m_midpoint->SetXY((m_firstEnd->GetX() + m_secondEnd->GetX()) * 0.5,
                      (m_firstEnd->GetY() + m_secondEnd->GetY()) * 0.5);

    // The first test that holds decides. With no boundaries at all, the first four fail and
    // coverage alone settles the result.
    if (exterior && IsOutsideShareReached(line, section.width, exteriorPercent))
        result = BSC_DECISION_OUTSIDE_FIELD;
    else if (interior && IsOutsideShareReached(line, section.width, interiorPercent))
        result = BSC_DECISION_INSIDE_INTERIOR;
    else if (IsOutsideExteriorBoundaries(m_midpoint, boundaries))
        result = BSC_DECISION_OUTSIDE_FIELD;
    else if (IsInsideInteriorBoundary(m_midpoint, boundaries))
        result = BSC_DECISION_INSIDE_INTERIOR;
    else if (IsLineCovered(line, coveragePercent, startPoint))
        result = BSC_DECISION_COVERED;
    else
        result = BSC_DECISION_APPLY;
    return result == BSC_DECISION_APPLY;
}

// The share is the part of the section width that the clipped line no longer spans. With a width
// of 240 and a remaining length of 180 it is 25, which reaches a threshold of 25 but not 26. A
// line longer than the width gives a negative share, and the comparison in double keeps it below a
// threshold of 0.
bool BSCBitMap::IsOutsideShareReached(const LineSegment& line, double width, std::uint32_t threshold)
{
    if (!(width > 0.0) || line.GetPoint1() == nullptr)
        return false;
    PlanarPoint a;
    PlanarPoint b;
    if (!line.GetEnds(line.GetPoint1()->GetSourceProjection(), a, b))
        return false;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Compared as plain numbers: a threshold above 100 is never reached, so
    // a setting out of range never switches sections off.
    const double share = std::trunc(100.0 - length * 100.0 / width);
    return share >= double(threshold);
}

// Shortens the line in place and returns whether a boundary of the given kind was crossed, which
// DecideSection requires before it looks at the lost share.
bool BSCBitMap::ClipToBoundaries(LineSegment& line, std::uint32_t kind, const BscBoundaryList& boundaries)
{
    bool crossed = false;
    std::vector<PolygonCrossing> crossings;
    for (const auto& boundary : boundaries) {
        if (boundary == nullptr || boundary->GetKind() != kind)
            continue;
        const PolygonPartGrid& grid = boundary->GetGrid();
        if (!grid.GetSegmentCrossings(line, crossings))
            continue;
        crossed = true;
        for (const PolygonCrossing& crossing : crossings) {
            // The end outside the field, or the end inside the obstacle,
            // moves onto the crossing.
            const bool firstInside = grid.IsPointInside(line.GetPoint1());
            IPoint* end = nullptr;
            // For an exterior boundary the end that is inside stays; for an interior one the end
            // that is outside stays. If neither end is inside an obstacle, the second end moves.
            // The inside test is repeated for each crossing because an earlier one may have moved
            // an end.
            if (kind == BscBoundary::KIND_EXTERIOR)
                end = firstInside ? line.GetPoint2() : line.GetPoint1();
            else
                end = firstInside ? line.GetPoint1() : line.GetPoint2();
            const PlanarPoint& at =
                crossing.kind == PolygonCrossing::RunAlongEdge ? crossing.second : crossing.first;
            if (m_crossingPoint == nullptr)
                continue;
            // The crossing is given in the grid's projection, so the helper point takes that
            // projection before it is projected onto the line's end.
            m_crossingPoint->SetSourceProjection(grid.GetProjection());
            m_crossingPoint->SetXY(at.x, at.y);
            m_crossingPoint->ProjectTo(end);
        }
    }
    return crossed;
}

// Being inside one exterior boundary is enough for a field made of several. Without any exterior
// boundary the answer is false, so a field with none does not hold its sections off.
bool BSCBitMap::IsOutsideExteriorBoundaries(const IPoint* point, const BscBoundaryList& boundaries) const
{
    bool anyExterior = false;
    for (const auto& boundary : boundaries) {
        if (boundary == nullptr || boundary->GetKind() != BscBoundary::KIND_EXTERIOR)
            continue;
        if (boundary->GetGrid().IsPointInside(point))
            return false;
        anyExterior = true;
    }
    return anyExterior;
}

bool BSCBitMap::IsInsideInteriorBoundary(const IPoint* point, const BscBoundaryList& boundaries) const
{
    for (const auto& boundary : boundaries)
        if (boundary != nullptr && boundary->GetKind() == BscBoundary::KIND_INTERIOR &&
            boundary->GetGrid().IsPointInside(point))
            return true;
    return false;
}

bool BSCBitMap::IsLineCovered(const LineSegment& line, std::uint32_t coveragePercent, const IPoint* startPoint)
{
    if (line.GetPoint1() == nullptr || line.GetPoint2() == nullptr || startPoint == nullptr)
        return true;
    const IProjection* projection = startPoint->GetSourceProjection();
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    // Both ends are read in the start point's projection, as the differences below make sense only
    // within one projection.
    line.GetPoint1()->GetXYIn(projection, x1, y1);
    line.GetPoint2()->GetXYIn(projection, x2, y2);
    const std::int32_t cx1 = CellOf(x1 - startPoint->GetX());
    const std::int32_t cy1 = CellOf(y1 - startPoint->GetY());
    const std::int32_t cx2 = CellOf(x2 - startPoint->GetX());
    const std::int32_t cy2 = CellOf(y2 - startPoint->GetY());
    const std::int32_t dx = cx2 - cx1;
    const std::int32_t dy = cy2 - cy1;
    // Stepping along the longer axis visits one cell per step without gaps.
    const bool alongX = std::abs(dx) > std::abs(dy);
    const std::int32_t from = alongX ? std::min(cx1, cx2) : std::min(cy1, cy2);
    const std::int32_t to = alongX ? std::max(cx1, cx2) : std::max(cy1, cy2);
    // Counted in 32 bits: a threshold above 100 asks for more covered cells
    // than the line has, and the first uncovered cell decides.
    const std::int64_t cells = std::int64_t(to) - from + 1;
    // A line from cell 10 to cell 19 has 10 cells; at 70 percent, needed is 7 and allowed is 3.
    // Whichever count fills first ends the walk. At 100 percent allowed is 0, so a single
    // uncovered cell answers false.
    const std::int64_t needed = std::int64_t(coveragePercent) * cells / 100;
    const std::int64_t allowed = cells - needed;
    std::int64_t covered = 0;
    std::int64_t uncovered = 0;
    for (std::int32_t v = from; v <= to; ++v) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        if (alongX) {
            x = v;
            // From cell (10, 4) to (20, 9), v = 13 gives y = 4 + 3 * 5 / 10 = 5. The product is
            // taken in 64 bits because two 16-bit spans multiplied can exceed 32 bits.
            y = dx != 0 ? std::int32_t(cy1 + (std::int64_t(v - cx1) * dy) / dx) : cy1;
        } else {
            y = v;
            x = dy != 0 ? std::int32_t(cx1 + (std::int64_t(v - cy1) * dx) / dy) : cx1;
        }
        if (IsCellCovered(std::uint32_t(x), std::uint32_t(y))) {
            if (++covered >= needed)
                return true;
        } else if (++uncovered >= allowed) {
            return false;
        }
    }
    // Up to 100 percent, needed and allowed add up to the number of cells, so one of the returns
    // above is taken. This one is left for a higher threshold on a line whose cells are all
    // covered.
    return true;
}
