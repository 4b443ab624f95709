/*
 * Draws lines, rectangle outlines, polylines and button borders in 8-bit colours. Outlines,
 * polylines and border strokes go through Line, which puts the upper end first, drops what misses
 * the clip and hands over to a horizontal, vertical or sloped routine. The pen is a square whose
 * top-left corner runs from one end to the other, both included, so width grows to the right and
 * down. Straight lines clip their whole rectangle, while sloped ones first shorten their ends with
 * ClipLine. The art mask switches stretches of the line on and off, and Rect narrows the surface's
 * clip while it draws and then puts it back.
 */
#include "VTGAL/VTGALWin32.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "VTGAL/VTGALTables.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// With every art bit set there are no gaps, so the drawing routines can skip the test for each
// pixel.
constexpr std::uint32_t kSolid = 0xFFFFFFFFu;

// The art bit for the k-th pixel (or step) of a line of that width.
bool ArtBit(std::uint32_t art, std::int64_t k, std::int32_t width)
{
    // Each bit lasts width pixels, starting from the top bit, and the pattern repeats after 32 *
    // width. With width 2, k = 5 gives bit 2, read by a shift of 29; k = 64 is back at bit 0.
    const std::int64_t bit = (k / width) % 32;
    return ((art >> (31 - bit)) & 1u) != 0;
}

// One bit per side, so that two codes can be combined: a common bit means both ends lie beyond the
// same edge.
enum : int { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };

// The edges come as top, left, right, bottom. Right and bottom are exclusive, so x == edges[2] is
// already outside.
int OutCode(std::int32_t x, std::int32_t y, const std::int32_t edges[4])
{
    int code = 0;
    if (x < edges[1])
        code |= kLeft;
    if (x >= edges[2])
        code |= kRight;
    if (y >= edges[3])
        code |= kBelow;
    if (y < edges[0])
        code |= kAbove;
    return code;
}

// Moves (x, y) along the segment towards (ox, oy) until the chosen coordinate
// reaches bound, bisecting in 16.16 fixed point; false when it does not.
bool MoveOnto(std::int32_t& x, std::int32_t& y, std::int32_t ox, std::int32_t oy, bool alongX, std::int32_t bound)
{
    std::int64_t lx = std::int64_t{x} << 16, ly = std::int64_t{y} << 16;
    std::int64_t hx = std::int64_t{ox} << 16, hy = std::int64_t{oy} << 16;
    const std::int64_t target = std::int64_t{bound} << 16;
    // Remembers on which side of the bound the moving end starts; the l end stays on that side and
    // the h end on the other.
    const bool lowBelow = (alongX ? lx : ly) < target;
    // Each round halves the segment, so 21 rounds get within the tolerance for spans up to about
    // half a million pixels.
    for (int round = 0; round < 21; ++round) {
        const std::int64_t mx = (lx + hx) / 2, my = (ly + hy) / 2;
        const std::int64_t moved = alongX ? mx : my;
        // A quarter of a pixel is close enough. The chosen coordinate is then set to bound
        // exactly, and the other is rounded to the nearest pixel. From x = -10 towards 30 with
        // bound 0, the midpoints are 10 and then 0, so y ends a quarter of the way along.
        if (std::llabs(moved - target) <= 0x4000) {
            x = alongX ? bound : static_cast<std::int32_t>((mx + 0x8000) >> 16);
            y = alongX ? static_cast<std::int32_t>((my + 0x8000) >> 16) : bound;
            return true;
        }
        if ((moved < target) == lowBelow) {
            lx = mx;
            ly = my;
        } else {
            hx = mx;
            hy = my;
        }
    }
    return false;
}

// Moves one end onto the clip edges it lies beyond, x first or y first.
bool ClipEnd(std::int32_t& x, std::int32_t& y, std::int32_t ox, std::int32_t oy, const std::int32_t edges[4],
             bool xFirst)
{
    for (int pass = 0; pass < 2; ++pass) {
        const bool alongX = (pass == 0) == xFirst;
        // Taken anew in each pass, because the first move also shifts the other coordinate and may
        // have brought it inside.
        const int code = OutCode(x, y, edges);
        if (alongX && (code & (kLeft | kRight))) {
            // The last visible column is edges[2] - 1, as the right edge is exclusive; the same
            // holds for the bottom.
            if (!MoveOnto(x, y, ox, oy, true, (code & kLeft) ? edges[1] : edges[2] - 1))
                return false;
        } else if (!alongX && (code & (kAbove | kBelow))) {
            if (!MoveOnto(x, y, ox, oy, false, (code & kAbove) ? edges[0] : edges[3] - 1))
                return false;
        }
    }
    return true;
}

}  // namespace

// Shortens the segment in place to its part inside m_clipEdges. On false the ends may already have
// been changed, so the caller must not draw with them.
bool VTGALWin32::ClipLine(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) const
{
    const int c1 = OutCode(x1, y1, m_clipEdges), c2 = OutCode(x2, y2, m_clipEdges);
    // Both ends beyond the same edge: no point between them can be visible.
    if (c1 & c2)
        return false;
    if ((c1 | c2) == 0)
        return true;
    // The axis with the longer extent is clipped first.
    const bool xFirst = std::abs(std::int64_t{y2} - y1) < std::abs(std::int64_t{x2} - x1);
    // Each end is bisected towards the other end's original position, so clipping the first does
    // not alter the slope used for the second.
    const std::int32_t ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    if (c1 != 0 && !ClipEnd(x1, y1, ox2, oy2, m_clipEdges, xFirst))
        return false;
    if (c2 != 0 && !ClipEnd(x2, y2, ox1, oy1, m_clipEdges, xFirst))
        return false;
    // A line passing outside a corner can satisfy one axis and be carried out of range by the move
    // along the other, so both ends are tested once more.
    return (OutCode(x1, y1, m_clipEdges) | OutCode(x2, y2, m_clipEdges)) == 0;
}

void VTGALWin32::Line(std::uint8_t colour, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t width, std::uint32_t art)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - Line() called on invalid surface.\n");
        return;
    }
    if (width <= 0 || art == 0)
        return;
    // The routines below rely on y1 <= y2: they step downwards and divide by the height plus one.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The box includes the pen: from x = 10 to 20 with width 3 it covers columns 10 to 22, which
    // is 13. The sums are 64 bits wide, and a box too large for VTRect is not drawn.
    const std::int64_t boxWidth = std::abs(std::int64_t{x2} - x1) + width;
    const std::int64_t boxHeight = std::int64_t{y2} - y1 + width;
    if (boxWidth > 0x7FFFFFFF || boxHeight > 0x7FFFFFFF ||
        !VTRect(std::min(x1, x2), y1, static_cast<std::int32_t>(boxWidth), static_cast<std::int32_t>(boxHeight))
             .Intersects(m_clip))
        return;
    if (y1 == y2)
        HorizontalLine(colour, std::min(x1, x2), std::max(x1, x2), y1, width, art);
    else if (x1 == x2)
        VerticalLine(colour, x1, y1, y2, width, art);
    else
        WideLine(colour, x1, y1, x2, y2, width, art);
}

void VTGALWin32::HorizontalLine(std::uint8_t colour, std::int32_t x1, std::int32_t x2, std::int32_t y,
                                std::int32_t width, std::uint32_t art)
{
    // Both ends are covered, so x1 == x2 still gives width columns. Needs x1 <= x2.
    const std::int64_t length = std::int64_t{x2} - x1 + width;
    const VTRect r = Clipped(x1, y, static_cast<std::int32_t>(std::min<std::int64_t>(length, 0x7FFFFFFF)), width);
    if (r.IsEmpty())
        return;
    if (art == kSolid) {
        FillRect(colour, r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight());
        return;
    }
    // The phase belongs to the line's own start, clipped or not.
    for (std::int32_t column = r.GetX(); column < r.GetRight(); ++column) {
        // One art bit decides a whole column of the band, so dashes are cut off vertically.
        if (!ArtBit(art, std::int64_t{column} - x1, width))
            continue;
        for (std::int32_t row = r.GetY(); row < r.GetBottom(); ++row)
            Row(row)[column] = colour;
    }
}

void VTGALWin32::VerticalLine(std::uint8_t colour, std::int32_t x, std::int32_t y1, std::int32_t y2,
                              std::int32_t width, std::uint32_t art)
{
    const std::int64_t length = std::int64_t{y2} - y1 + width;
    const VTRect r = Clipped(x, y1, width, static_cast<std::int32_t>(std::min<std::int64_t>(length, 0x7FFFFFFF)));
    if (r.IsEmpty())
        return;
    if (art == kSolid) {
        FillRect(colour, r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight());
        return;
    }
    for (std::int32_t row = r.GetY(); row < r.GetBottom(); ++row) {
        // Here the bit is chosen by the distance from y1, so a row is either drawn across its full
        // width or left alone.
        if (!ArtBit(art, std::int64_t{row} - y1, width))
            continue;
        std::memset(Row(row) + r.GetX(), colour, static_cast<std::size_t>(r.GetWidth()));
    }
}

// Takes lines that are neither horizontal nor vertical, upper end first. Rounding in ClipLine can
// still make the ends meet in x or y, and the divisors below allow for that.
void VTGALWin32::WideLine(std::uint8_t colour, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          std::int32_t width, std::uint32_t art)
{
    if (!ClipLine(x1, y1, x2, y2))
        return;
    auto plot = [&](std::int64_t step, std::int64_t px, std::int64_t py) {
        if (art != kSolid && !ArtBit(art, step, width))
            return;
        // A wide line is a chain of width by width squares, one for each step, with the top-left
        // corner on the ideal line.
        if (width == 1) {
            if (!Clipped(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), 1, 1).IsEmpty())
                Row(static_cast<std::int32_t>(py))[px] = colour;
        } else {
            FillRect(colour, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), width, width);
        }
    };
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    if (std::llabs(dy) < std::llabs(dx)) {
        // One column per step.
        if (x1 < x2) {
            std::int64_t row = std::int64_t{y1} * 65536;
            // Counting both ends shares the columns evenly among the rows: for x 0 to 9 and y 0 to
            // 4 the step is 5 / 10, so each row gets two columns.
            const std::int64_t step = ((dy + 1) * 65536) / (dx + 1);
            for (std::int64_t k = 0, x = x1; x <= x2; ++x, ++k, row += step)
                plot(k, x, row >> 16);
        } else {
            // This line rises to the right, so it is walked from its lower left end. Starting just
            // under the next row gives the bottom row its full share: for y 4 to 0 over ten
            // columns the rows are 4, 4, 3, 3 down to 0, 0. Starting at exactly 4 would end on row
            // -1.
            std::int64_t row = std::int64_t{y2} * 65536 + 65535;
            const std::int64_t step = ((std::int64_t{y1} - y2 - 1) * 65536) / (std::int64_t{x1} - x2 + 1);
            for (std::int64_t k = 0, x = x2; x <= x1; ++x, ++k, row += step)
                plot(k, x, row >> 16);
        }
        return;
    }
    // One row per step, from the top.
    std::int64_t column = std::int64_t{x1} * 65536 + (x1 >= x2 ? 65535 : 0);
    // The same sharing with the axes exchanged. When x1 == x2 the start just below the next column
    // and the total drift of under one pixel keep every row on x1.
    const std::int64_t step = ((dx + (x1 < x2 ? 1 : -1)) * 65536) / (dy + 1);
    for (std::int64_t k = 0, y = y1; y <= y2; ++y, ++k, column += step)
        plot(k, column >> 16, y);
}

void VTGALWin32::Rect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      std::int32_t lineWidth, std::uint32_t art, std::uint32_t suppression)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - Rect() called on invalid surface.\n");
        return;
    }
    if (width < 1 || height < 1 || lineWidth < 1)
        return;
    // A band is at most half the box, rounded up, so opposite sides meet but do not leave the box:
    // a width of 5 allows 3.
    const std::int32_t w = std::min({lineWidth, (width + 1) / 2, (height + 1) / 2});
    // A suppressed side's band is kept out of the clip, so that the other
    // lines do not reach into it.
    VTRect box(x, y, width, height);
    // The suppression bits are 1 for top, 2 for right, 4 for bottom and 8 for left.
    if (suppression & 1) {
        box.SetY(box.GetY() + w);
        box.SetHeight(box.GetHeight() - w);
    }
    if (suppression & 8) {
        box.SetX(box.GetX() + w);
        box.SetWidth(box.GetWidth() - w);
    }
    if (suppression & 2)
        box.SetWidth(box.GetWidth() - w);
    if (suppression & 4)
        box.SetHeight(box.GetHeight() - w);
    const VTRect previous = m_clip;
    // Intersecting with the caller's clip ensures that the box can narrow it but not widen it.
    box.Intersect(previous);
    SetPixelClipRect(box);
    // These are pen positions, not the last pixels: x = 10, width = 20 and w = 3 give right = 27,
    // which covers 27 to 29.
    const std::int32_t right = x + width - w, bottom = y + height - w;
    if (!(suppression & 1))
        Line(colour, x, y, right, y, w, art);
    if (!(suppression & 8))
        Line(colour, x, y, x, bottom, w, art);
    if (!(suppression & 2))
        Line(colour, right, y, right, bottom, w, art);
    if (!(suppression & 4))
        Line(colour, x, bottom, right, bottom, w, art);
    // Must be reached on every path after the clip was changed, so do not add an early return
    // above.
    SetPixelClipRect(previous);
}

void VTGALWin32::Polyline(std::uint8_t colour, std::int32_t offsetX, std::int32_t offsetY, std::int32_t count,
                          const VTPoint* points, bool closed, std::int32_t width, std::uint32_t art)
{
    const std::int16_t n = static_cast<std::int16_t>(count);
    if (n <= 0 || points == nullptr)
        return;
    // Every segment is a line of its own, so the art pattern starts afresh at each one. A single
    // point draws nothing here, but with closed set it becomes one square of the pen.
    for (std::int16_t i = 1; i < n; ++i)
        Line(colour, points[i - 1].x + offsetX, points[i - 1].y + offsetY, points[i].x + offsetX,
             points[i].y + offsetY, width, art);
    if (closed)
        Line(colour, points[0].x + offsetX, points[0].y + offsetY, points[n - 1].x + offsetX,
             points[n - 1].y + offsetY, width, art);
}

void VTGALWin32::ThinRow(std::uint8_t colour, std::int32_t y, std::int32_t x1, std::int32_t x2)
{
    // Both ends are drawn, and Line accepts them in either order.
    Line(colour, x1, y, x2, y, 1, kSolid);
}

void VTGALWin32::ThinColumn(std::uint8_t colour, std::int32_t x, std::int32_t y1, std::int32_t y2)
{
    Line(colour, x, y1, x, y2, 1, kSolid);
}

void VTGALWin32::Points(std::uint8_t colour, std::initializer_list<VTPoint> points)
{
    for (const VTPoint& p : points)
        Point(colour, p.x, p.y);
}

void VTGALWin32::BevelFrame(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height)
{
    // Each shade is made from the one before. The ring with the most shading steps lies outermost,
    // one pixel inside the box, and Rect skips rings that a small box has no room for.
    const std::uint8_t s1 = VTGALShade(colour), s2 = VTGALShade(s1), s3 = VTGALShade(s2);
    Rect(s3, x + 1, y + 1, width - 2, height - 2, 1, kSolid, 0);
    Rect(s2, x + 2, y + 2, width - 4, height - 4, 1, kSolid, 0);
    Rect(s1, x + 3, y + 3, width - 6, height - 6, 1, kSolid, 0);
}

void VTGALWin32::ButtonBorder(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height)
{
    if (width < 2 || height < 2)
        return;
    const std::uint8_t s1 = VTGALShade(colour), s2 = VTGALShade(s1), black = 0;
    // The last column and row inside the box, so insets count alike from all four sides.
    const std::int32_t r = x + width - 1, b = y + height - 1;
    // Each side has three strokes, black, s2 and s1, at insets 1 to 3. They stop four pixels short
    // of the corners, which the points below fill.
    ThinRow(black, y + 1, x + 4, r - 4);
    ThinRow(s2, y + 2, x + 4, r - 4);
    ThinRow(s1, y + 3, x + 4, r - 4);
    ThinRow(black, b - 1, x + 4, r - 4);
    ThinRow(s2, b - 2, x + 4, r - 4);
    ThinRow(s1, b - 3, x + 4, r - 4);
    ThinColumn(black, x + 1, y + 4, b - 4);
    ThinColumn(s2, x + 2, y + 4, b - 4);
    ThinColumn(s1, x + 3, y + 4, b - 4);
    ThinColumn(black, r - 1, y + 4, b - 4);
    ThinColumn(s2, r - 2, y + 4, b - 4);
    ThinColumn(s1, r - 3, y + 4, b - 4);
    // These continue the black strokes diagonally round each corner: (4,1), (3,2), (2,3), (1,4)
    // from the top left. The s2 points do the same one step further in.
    Points(black, {{x + 3, y + 2}, {x + 2, y + 3}, {r - 3, y + 2}, {r - 2, y + 3}, {x + 3, b - 2}, {x + 2, b - 3},
                   {r - 3, b - 2}, {r - 2, b - 3}});
    Points(s2, {{x + 3, y + 3}, {r - 3, y + 3}, {x + 3, b - 3}, {r - 3, b - 3}});
}

void VTGALWin32::ButtonBorderLatched(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height)
{
    if (width < 2 || height < 2)
        return;
    const std::uint8_t s1 = VTGALShade(colour), s2 = VTGALShade(s1), black = 0;
    const std::int32_t r = x + width - 1, b = y + height - 1;
    // The black top edge is three rows deep and one pixel wider at each end with every row, which
    // forms the slanted corners.
    for (std::int32_t i = 0; i < 3; ++i)
        ThinRow(black, y + 1 + i, x + 4 - i, r - 4 + i);
    ThinRow(s2, y + 4, x + 4, r - 3);
    ThinRow(s1, y + 5, x + 4, r - 3);
    ThinRow(black, b - 1, x + 4, r - 4);
    ThinRow(s2, b - 2, x + 4, r - 3);
    ThinRow(s1, b - 3, x + 4, r - 3);
    for (std::int32_t xx : {x + 1, x + 2, r - 1, r - 2})
        ThinColumn(black, xx, y + 4, b - 3);
    ThinColumn(s1, x + 3, y + 6, b - 3);
    ThinColumn(s1, r - 3, y + 6, b - 3);
    // The points must come last: several strokes above run on to r - 3 or b - 3, and these pixels
    // replace their ends with the corner colours.
    Points(black, {{x + 3, y + 4}, {r - 3, y + 4}, {x + 3, b - 2}, {x + 2, b - 3}, {r - 3, b - 2}, {r - 2, b - 3}});
    Points(s2, {{x + 3, y + 5}, {r - 3, y + 5}, {x + 3, b - 3}, {r - 3, b - 3}});
}
