/*
 * Collects points into polylines and draws them in one line style, with an optional closing line.
 * A segment enters the cell index one AddPoint late, when a further point has fixed its end, so
 * the newest point can be moved without touching the index. Draw therefore works in two passes:
 * VisitSteps hands over indexed segments for the clip quad, then the segment that ends in the
 * newest point is drawn from m_previous and m_newest.
 */
#include "MappingEngine/MESegmentCellGrid.hpp"

#include "MappingEngine/MEArrays.hpp"
#include "MappingEngine/MEView.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTGAL/VTGALWin32.hpp"

MESegmentCellGrid::MESegmentCellGrid(const MELineStyle* lineStyle, const MELineStyle* closingStyle, float cellSize,
                                     std::int32_t cellCapacity, std::int32_t intervalCapacity,
                                     std::int32_t pointCapacity)
    : MECellGrid(cellSize, cellCapacity, intervalCapacity)
{
    // The chain stops at the first failed allocation. On failure m_pointCapacity stays 0, so
    // AddPoint refuses every point and Draw returns false.
    m_usable = IsMade() && MEReserve(m_points, pointCapacity) &&
               MEAssign(m_drawStamps, pointCapacity, std::uint8_t{0});
    if (m_usable) {
        m_pointCapacity = pointCapacity;
    } else {
        m_points.clear();
        m_drawStamps.clear();
    }
    SetStyles(lineStyle, closingStyle, STYLE_LINE | STYLE_CLOSING);
}

void MESegmentCellGrid::SetStyles(const MELineStyle* lineStyle, const MELineStyle* closingStyle, std::uint32_t which)
{
    // A style left out, by a null pointer or a missing bit, goes back to the default solid line of
    // width 1 instead of keeping its former value.
    m_lineStyle = lineStyle != nullptr && (which & STYLE_LINE) != 0 ? *lineStyle : MELineStyle{};
    m_closingEnabled = closingStyle != nullptr && (which & STYLE_CLOSING) != 0;
    m_closingStyle = m_closingEnabled ? *closingStyle : MELineStyle{};
}

void MESegmentCellGrid::Clear()
{
    // m_previous and m_newest may keep their old values, because AddPoint reads them only after
    // new points have overwritten them.
    m_points.clear();
    m_lastStartsPart = false;
    MECellGrid::Clear();
}

bool MESegmentCellGrid::AddPoint(float x, float y, bool startsNewPart, bool singleCellOnly)
{
    if (GetPointsUsed() >= m_pointCapacity)
        return false;
    bool ok = true;
    if (GetPointsUsed() == 0) {
        m_firstOfPart = {x, y};
    } else if (GetPointsUsed() >= 2) {
        if (m_lastStartsPart) {
            // The jump to the part's first point is never drawn.
            m_firstOfPart = m_newest;
        } else {
            MERasterizer rasterizer;
            ok = singleCellOnly ? rasterizer.AddPoint(m_newest.x, m_newest.y, m_cellSize, true)
                                : rasterizer.AddEdge(m_previous.x, m_previous.y, m_newest.x, m_newest.y, m_cellSize,
                                                     true, false);
            // The number is that of the segment just completed: with 4 points stored, the fifth
            // one indexes segment 2, from point 2 to point 3, and segment 3 stays live.
            ok = ok && AddStepToCells(rasterizer, GetPointsUsed() - 2, false);
        }
    }
    // m_previous has to take the old newest point before m_newest is overwritten, or the live
    // segment would have no length.
    if (GetPointsUsed() > 0)
        m_previous = m_newest;
    m_newest = {x, y};
    m_lastStartsPart = startsNewPart;
    m_points.push_back(m_newest);
    return ok;
}

void MESegmentCellGrid::MoveLastPoint(float x, float y)
{
    if (GetPointsUsed() == 0)
        return;
    m_newest = {x, y};
    m_points[static_cast<std::size_t>(GetPointsUsed() - 1)] = m_newest;
}

void MESegmentCellGrid::DrawSegment(MEView& view, VTGALWin32& surface, const MEPoint& a, const MEPoint& b,
                                    const MELineStyle& style) const
{
    const MEPoint world[2] = {a, b};
    VTPoint screen[2];
    if (view.SegmentToScreen(world, screen))
        surface.Line(static_cast<std::uint8_t>(style.colour), screen[0].x, screen[0].y, screen[1].x, screen[1].y,
                     style.width, style.pattern);
}

bool MESegmentCellGrid::Draw(MEView& view, VTGALWin32& surface)
{
    if (!m_usable)
        return false;
    m_frameStamp = static_cast<std::uint8_t>(m_frameStamp + 1);
    MEPoint clip[4];
    view.GetClipQuad(clip);
    // Segment k joins points k and k + 1; the newest one is never indexed.
    const bool visited = VisitSteps(clip, GetPointsUsed() - 1, m_drawStamps, m_frameStamp, [&](std::int32_t s) {
        DrawSegment(view, surface, GetPoint(s), GetPoint(s + 1), m_lineStyle);
    });
    if (!visited)
        return false;
    // A newest point that starts a part has no segment yet; the line back to m_previous would be
    // the jump between two parts.
    if (GetPointsUsed() > 1 && !m_lastStartsPart) {
        DrawSegment(view, surface, m_newest, m_previous, m_lineStyle);
        if (m_closingEnabled)
            DrawSegment(view, surface, m_newest, m_firstOfPart, m_closingStyle);
    }
    return true;
}

void MESegmentCellGrid::Dump() const
{
    MECellGrid::Dump();
    // Formed in 64 bits because points times 100 leaves the 32-bit range above 21474836 points.
    // The division drops the fraction, so 2 of 3 gives 66.
    const int percent =
        m_pointCapacity > 0 ? static_cast<int>(static_cast<std::int64_t>(GetPointsUsed()) * 100 / m_pointCapacity) : 0;
    DebugPrintf("Points %d of %d %d%%\n", GetPointsUsed(), m_pointCapacity, percent);
}
