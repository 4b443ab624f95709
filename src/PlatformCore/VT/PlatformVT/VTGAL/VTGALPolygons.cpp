/*
 * Fills and blends triangles, fills polygons and copies a sampled line of one surface into a row
 * of another. Triangles are sorted by height and drawn as two halves against their long edge,
 * while polygons go through a table of edges that is walked row by row. Both step x in 16.16 fixed
 * point, start at the top of the clip and leave out the row of the lowest vertex. Their right ends
 * differ: a triangle excludes the right edge's pixel and a polygon includes it. The edge table is
 * shared, so one FillPolygon must finish before another starts.
 */
#include "VTGAL/VTGALWin32.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "VTGAL/VTGALTables.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxPolygonPoints = 512;

// Edge x and slopes are 16.16 fixed point held in 64 bits, so coordinates
// beyond +-32767 (map layers) cannot overflow.
std::int64_t Slope(const VTPoint& from, const VTPoint& to)
{
    // A horizontal edge has no change per row, and dividing by its height of zero must be avoided.
    if (to.y == from.y)
        return 0;
    // From (0, 0) to (3, 2) this gives 98304, which is 1.5 pixels per row.
    return ((std::int64_t{to.x} - from.x) * 65536) / (std::int64_t{to.y} - from.y);
}

// The colour merely selects a ready-made table here; those without an entry of their own blend as
// White.
const VTGALColourTable& TriangleBlend(std::uint8_t colour)
{
    switch (colour) {
    case 10:
        return VTGALBlendTable(VTBlend::Lime);
    case 9:
        return VTGALBlendTable(VTBlend::Slate);
    case 214:
        return VTGALBlendTable(VTBlend::Pink);
    default:
        return VTGALBlendTable(VTBlend::White);
    }
}

// An edge covers rows row to last - 1. Leaving out the lower end means that a vertex where one
// edge ends and the next begins is counted once, which keeps the crossings paired.
struct PolygonEdge {
    std::int64_t row;   // the next row the edge crosses
    std::int64_t last;  // the row it leaves the table at
    // Always the position for the current value of row, so the two must be advanced together.
    std::int64_t x;     // 16.16
    std::int64_t slope;  // 16.16 per row
};

// Shared by all surfaces: polygons are drawn on the render thread only.
std::array<PolygonEdge, kMaxPolygonPoints> g_edges;

// Ordering by x within a row is what lets neighbouring edges be taken as the left and right ends
// of a span.
bool EdgeBefore(const PolygonEdge& a, const PolygonEdge& b) { return a.row < b.row || (a.row == b.row && a.x < b.x); }

// The whole table, stably (points may come in any order, so not by insertion).
void SortAllEdges(int end) { std::stable_sort(g_edges.begin(), g_edges.begin() + end, EdgeBefore); }

// Stable insertion sort of edges [first, end) by row, then x, for a table
// that is nearly in order; stops at the first edge starting after stopRow
// (those behind it are still in order).
void SortEdges(int first, int end, std::int64_t stopRow)
{
    for (int i = first + 1; i < end; ++i) {
        const PolygonEdge edge = g_edges[i];
        if (edge.row > stopRow)
            break;
        int j = i;
        // EdgeBefore is strict, so equal edges are not moved past each other and the sort stays
        // stable.
        while (j > first && EdgeBefore(edge, g_edges[j - 1])) {
            g_edges[j] = g_edges[j - 1];
            --j;
        }
        g_edges[j] = edge;
    }
}

}  // namespace

// --- Triangles ---

void VTGALWin32::Triangle(std::uint8_t colour, VTPoint a, VTPoint b, VTPoint c, bool blend)
{
    // Three exchanges leave a highest and c lowest, so that a to c is the long edge and b splits
    // the triangle into two halves.
    if (b.y < a.y)
        std::swap(a, b);
    if (c.y < b.y)
        std::swap(b, c);
    if (b.y < a.y)
        std::swap(a, b);
    const VTRect clip = Clipped(0, 0, m_width, m_height);
    if (clip.IsEmpty())
        return;
    const VTGALColourTable& table = TriangleBlend(colour);
    const std::int64_t longSlope = Slope(a, c);
    // One half: rows [top, bottom) between the edge starting at (x0, y0) and
    // the long edge from the top vertex.
    auto half = [&](std::int64_t top, std::int64_t bottom, const VTPoint& from, std::int64_t slope) {
        // A flat top or bottom leaves one half without rows. Equal slopes mean that the two edges
        // coincide, so there is nothing between them.
        if (bottom <= top || slope == longSlope)
            return;
        const std::int64_t first = std::max<std::int64_t>(top, clip.GetY());
        const std::int64_t end = std::min<std::int64_t>(bottom, clip.GetBottom());
        if (first >= end)
            return;
        // Clipped rows are skipped by multiplying, not stepping. Both x values start from the
        // upper vertex of their edge, so triangles sharing an edge compute the same border for it.
        std::int64_t edgeX = (std::int64_t{from.x} << 16) + (first - from.y) * slope;
        std::int64_t longX = (std::int64_t{a.x} << 16) + (first - a.y) * longSlope;
        for (std::int64_t row = first; row < end; ++row, edgeX += slope, longX += longSlope) {
            const std::int64_t xa = edgeX >> 16, xb = longX >> 16;
            // The middle vertex may lie on either side of the long edge, so left and right are
            // sorted out for each row.
            const std::int64_t left = std::max<std::int64_t>(std::min(xa, xb), clip.GetX());
            const std::int64_t right = std::min<std::int64_t>(std::max(xa, xb), clip.GetRight());
            // The right end is exclusive: a span from 3 to 3 is empty, and a pixel on a shared
            // edge belongs to one triangle only.
            if (right <= left)
                continue;
            std::uint8_t* out = Row(static_cast<std::int32_t>(row));
            if (!blend) {
                std::memset(out + left, colour, static_cast<std::size_t>(right - left));
                continue;
            }
            // The pixel already there is the index into the table, so drawing over the same spot
            // again would blend it again.
            for (std::int64_t x = left; x < right; ++x)
                out[x] = table[out[x]];
        }
    };
    half(a.y, b.y, a, Slope(a, b));
    half(b.y, c.y, b, Slope(b, c));
}

void VTGALWin32::FillOrAlphaBlendTriangle(std::uint8_t colour, const VTPoint& a, const VTPoint& b, const VTPoint& c)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - FillOrAlphaBlendTriangle() called on invalid surface.\n");
        return;
    }
    // Blending is off here, so this is a plain fill.
    Triangle(colour, a, b, c, false);
}

void VTGALWin32::FillOrAlphaBlendTriangle(std::uint8_t colour, std::int32_t count, const VTPoint* vertices)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - FillOrAlphaBlendTriangle() called on invalid surface.\n");
        return;
    }
    // The vertices form a strip: each one from the third on makes a triangle with the two before
    // it, so five vertices give three triangles and fewer than three give none.
    for (std::int32_t i = 0; vertices != nullptr && i + 2 < count; ++i)
        Triangle(colour, vertices[i], vertices[i + 1], vertices[i + 2], false);
}

void VTGALWin32::AlphaBlendTriangle(std::uint8_t colour, const VTPoint& a, const VTPoint& b, const VTPoint& c)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - AlphaBlendTriangle() called on invalid surface.\n");
        return;
    }
    Triangle(colour, a, b, c, true);
}

void VTGALWin32::AlphaBlendTriangle(std::uint8_t colour, std::int32_t count, const VTPoint* vertices)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - AlphaBlendTriangle() called on invalid surface.\n");
        return;
    }
    // The same strip rule as for the filled version. Neighbours share an edge whose pixels fall to
    // one side, so strips without folds show no doubly blended seams.
    for (std::int32_t i = 0; vertices != nullptr && i + 2 < count; ++i)
        Triangle(colour, vertices[i], vertices[i + 1], vertices[i + 2], true);
}

// --- Polygons ---

void VTGALWin32::FillPolygon(std::uint8_t colour, std::int32_t offsetX, std::int32_t offsetY, std::int16_t count,
                             const VTPoint* points, std::int32_t leftInset, const VTGALWin32* pattern)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - FillPolygon() called on invalid surface.\n");
        return;
    }
    // Each point adds at most one edge, so this check keeps the writes inside the fixed table.
    if (count > kMaxPolygonPoints) {
        DebugPrintf("VTGAL: ERROR - Polygon too complex in FillPolygon().\n");
        return;
    }
    if (count <= 0 || points == nullptr)
        return;
    int edges = 0;
    for (int i = 0; i < count; ++i) {
        // The remainder joins the last point to the first, so the outline need not repeat its
        // start.
        VTPoint upper = points[i], lower = points[(i + 1) % count];
        // Horizontal edges cross no row between their ends; the edges beside them delimit the
        // spans.
        if (upper.y == lower.y)
            continue;
        if (lower.y < upper.y)
            std::swap(upper, lower);
        g_edges[edges++] = {std::int64_t{offsetY} + upper.y, std::int64_t{offsetY} + lower.y,
                            (std::int64_t{offsetX} + upper.x) * 65536, Slope(upper, lower)};
    }
    SortAllEdges(edges);
    const VTRect clip = Clipped(0, 0, m_width, m_height);
    if (clip.IsEmpty())
        return;
    // Start every edge at the clip top at the earliest.
    int kept = 0;
    for (int i = 0; i < edges; ++i) {
        PolygonEdge edge = g_edges[i];
        // The last row is exclusive, so an edge ending exactly at the clip top has no visible row
        // either.
        if (edge.last <= clip.GetY())
            continue;
        if (edge.row < clip.GetY()) {
            // Moves x along by the rows skipped: an edge starting three rows above the clip with a
            // slope of half a pixel moves by 1.5.
            edge.x += (clip.GetY() - edge.row) * edge.slope;
            edge.row = clip.GetY();
        }
        g_edges[kept++] = edge;
    }
    edges = kept;
    // Edges that began at different rows may now all begin at the clip top and have to be ordered
    // by x instead.
    SortAllEdges(edges);
    std::int64_t lastRow = 0;
    for (int i = 0; i < edges; ++i)
        lastRow = std::max(lastRow, g_edges[i].last);
    // The clip's bottom is exclusive, hence the minus one.
    const std::int64_t endRow = std::min<std::int64_t>(lastRow, clip.GetBottom() - 1);
    // The table is [first, edges): the active edges lead it, and edges that
    // leave are dropped from its front, so a row costs only its active edges.
    int first = 0;
    for (std::int64_t row = edges > 0 ? g_edges[0].row : 0; first < edges && row <= endRow; ++row) {
        // The sort has put every edge crossing this row at the front, so the block ends at the
        // first edge with a later row.
        int active = first;
        while (active < edges && g_edges[active].row == row)
            ++active;
        // Even-odd rule: the area between the first and second crossing is filled, the area up to
        // the third is not, and so on.
        for (int i = first; i + 1 < active; i += 2) {
            // The inset moves the left end of every span and not the right one. Both ends are
            // inclusive, so 2 to 5 fills four pixels, and an inset larger than the span leaves it
            // empty.
            const std::int64_t from = std::max<std::int64_t>((g_edges[i].x >> 16) + leftInset, clip.GetX());
            const std::int64_t to = std::min<std::int64_t>(g_edges[i + 1].x >> 16, clip.GetRight() - 1);
            if (to >= from)
                FillRect(colour, static_cast<std::int32_t>(from), static_cast<std::int32_t>(row),
                         static_cast<std::int32_t>(to - from + 1), 1, pattern);
        }
        // Advance the active edges, keeping the survivors in order at the
        // back of the active block.
        int kept = active;
        // Going backwards never overwrites an edge still to be read. With edges 0 to 3 active and
        // edge 1 finished, 3 and 2 stay, 0 moves to slot 1, and first becomes 1.
        for (int i = active - 1; i >= first; --i) {
            PolygonEdge edge = g_edges[i];
            ++edge.row;
            edge.x += edge.slope;
            if (edge.row < edge.last)
                g_edges[--kept] = edge;
        }
        first = kept;
        // The survivors may have crossed each other, and edges starting on the next row have to be
        // merged among them by x.
        SortEdges(first, edges, row + 1);
        // Skip the rows between separate parts of the polygon.
        if (first < edges && g_edges[first].row > row + 1)
            row = g_edges[first].row - 1;
    }
}

// --- Line sampling ---

void VTGALWin32::SampleLine(const VTGALWin32& source, float x1, float y1, float x2, float y2, std::int32_t row)
{
    // This routine writes straight into the row, limited by the surface's bounds and not by its
    // clip rectangle.
    if (!IsValid() || !source.IsValid() || m_width == 0 || row < 0 || row >= m_height)
        return;
    // End points beyond what 32-bit sub-units can hold are not sampled.
    constexpr double kLimit = 1 << 20;
    for (const float v : {x1, y1, x2, y2})
        if (!std::isfinite(v) || std::fabs(v) > kLimit)
            return;
    // The length is taken along the longer axis in whole pixels; a line shorter than one pixel is
    // not sampled.
    const std::int64_t span =
        static_cast<std::int64_t>(std::trunc(std::max(std::fabs(double{x2} - x1), std::fabs(double{y2} - y1))));
    if (span == 0)
        return;
    // Finds a scale with at least two sub-units for each destination column. For a span of 100 and
    // a width of 640 the shift becomes 4, giving 1600 sub-units.
    int shift = 1;
    while ((span << (shift - 1)) < m_width)
        ++shift;
    const double scale = std::ldexp(1.0, shift);
    if ((std::int64_t{source.m_width} << shift) > INT32_MAX || (std::int64_t{source.m_height} << shift) > INT32_MAX)
        return;

    // A source position in sub-units together with the destination column it belongs to. Clipping
    // moves all three, so the part of the row whose samples would lie outside the source keeps its
    // pixels.
    struct End {
        std::int64_t x, y, column;
    };
    End from{static_cast<std::int64_t>(std::trunc(x1 * scale)), static_cast<std::int64_t>(std::trunc(y1 * scale)), 0};
    End to{static_cast<std::int64_t>(std::trunc(x2 * scale)), static_cast<std::int64_t>(std::trunc(y2 * scale)),
           m_width};
    // The last sub-unit that still falls on the source's last pixel.
    const std::int64_t maxX = (std::int64_t{source.m_width} << shift) - 1;
    const std::int64_t maxY = (std::int64_t{source.m_height} << shift) - 1;

    // Moves an end lying beyond a bound onto it, bisecting towards the other
    // end (which lies inside) together with its destination column.
    auto moveOnto = [](End& end, End other, bool alongX, bool low, std::int64_t bound) {
        auto coordinate = [alongX](const End& e) { return alongX ? e.x : e.y; };
        auto beyond = [&](const End& e) { return low ? coordinate(e) < bound : coordinate(e) > bound; };
        if (!beyond(end))
            return true;
        // With both ends beyond the bound, or the other one just touching it, no stretch is left
        // to draw.
        if (beyond(other) || coordinate(other) == bound)
            return false;
        End outside = end;
        for (int round = 0; round < 80; ++round) {
            // The two ends stay on opposite sides of the bound and at least two units apart, so
            // the midpoint lies strictly between them and the halving lands on the bound well
            // within 80 rounds.
            const End mid{(outside.x + other.x) >> 1, (outside.y + other.y) >> 1,
                          (outside.column + other.column) >> 1};
            if (coordinate(mid) == bound) {
                end = mid;
                return true;
            }
            if (beyond(mid))
                outside = mid;
            else
                other = mid;
        }
        return false;
    };
    struct Test {
        bool alongX, low, start;
    };
    // The order is top, left, bottom, right, with the starting end first each time. Later tests
    // work on ends already moved by earlier ones.
    static constexpr Test kTests[] = {{false, true, true},  {false, true, false},  {true, true, true},
                                      {true, true, false},  {false, false, true}, {false, false, false},
                                      {true, false, true},  {true, false, false}};
    for (const Test& test : kTests) {
        const std::int64_t bound = test.low ? 0 : (test.alongX ? maxX : maxY);
        End& end = test.start ? from : to;
        const End& other = test.start ? to : from;
        if (!moveOnto(end, other, test.alongX, test.low, bound))
            return;
    }

    const std::int64_t columns = to.column - from.column;
    // Also keeps the divisions by columns below from dividing by zero.
    if (columns <= 0)
        return;
    const bool alongX = std::llabs(to.x - from.x) >= std::llabs(to.y - from.y);
    const std::int64_t major = alongX ? to.x - from.x : to.y - from.y;
    const std::int64_t minor = alongX ? to.y - from.y : to.x - from.x;
    const std::int64_t majorLength = std::llabs(major), minorLength = std::llabs(minor);
    const std::int64_t majorStep = major < 0 ? -1 : 1, minorStep = minor < 0 ? -1 : 1;
    std::uint8_t* out = Row(row);
    for (std::int64_t j = 0; j < columns; ++j) {
        // Spreads the columns over the longer axis, rounding up: 4 columns over 10 units take
        // units 0, 3, 5 and 8.
        const std::int64_t n = (j * majorLength + columns - 1) / columns;
        // The shorter axis follows in proportion, also rounded up. The length is zero when
        // clipping has brought both ends to one point.
        const std::int64_t m = majorLength == 0 ? 0 : (n * minorLength + majorLength - 1) / majorLength;
        // The shift turns sub-units back into whole source pixels, so the nearest pixel below is
        // copied without any mixing.
        const std::int64_t sx = (alongX ? from.x + majorStep * n : from.x + minorStep * m) >> shift;
        const std::int64_t sy = (alongX ? from.y + minorStep * m : from.y + majorStep * n) >> shift;
        const std::int64_t column = from.column + j;
        if (sx < 0 || sy < 0 || sx >= source.m_width || sy >= source.m_height || column < 0 || column >= m_width)
            continue;
        out[column] = source.Row(static_cast<std::int32_t>(sy))[sx];
    }
}
