/*
 * Draws ellipses, arcs, segments, sections and the arched parts of meters as one-row runs passed
 * to FillRect. Ellipse() prepares an EllipseJob and has ComputeEllipseSpans record the inner edge
 * in the shared g_spans table. The fill and outline steps then read that table, so it must be
 * computed anew for each ellipse before they run. Partial shapes go through EllipseArc, which
 * works quadrant by quadrant, or EllipseSection, which cuts along a chord; both describe what
 * remains with an EllipseLimit and a narrowed clip. End lines and ticks use the same angle
 * conversion as the arcs, so that they meet.
 */
#include "VTGAL/VTGALWin32.hpp"

#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kSolid = 0xFFFFFFFFu;
// The terminal has always converted angles with this value; meters and arcs
// line up with their end lines and ticks only when every call uses it.
constexpr double kPi = 3.1415926535;
constexpr double kRadiansPerDegree = kPi / 180.0;

// Midpoint walk over one quarter of an ellipse with integer radii, from
// (a, 0) towards (0, b). The terms are wider than the 32 bits the walk needs
// for any surface, so very large boxes cannot overflow.
struct EllipseStepper {
    std::int64_t a2, b2;
    // x and y are the current point, d1 and d2 decide the next move. Two running terms save
    // multiplications: s equals 4 * a2 * y and t equals 4 * b2 * x at every point.
    std::int64_t x, y, d1, d2, s, t;
    bool secondRegion = false;

    // The starting terms use a2 and b2, which works because members are initialised in the order
    // of their declaration. For radii 2 and 1 they are d1 = 4, d2 = -4 and t = 8, and the walk
    // visits (2, 0), (1, 1) and (0, 1).
    EllipseStepper(std::int64_t a, std::int64_t b)
        : a2(a * a), b2(b * b), x(a), y(0), d1(2 * a2 - 2 * a * b2 + b2 / 2), d2(2 * b2 - 4 * a * b2 + a2 / 2),
          s(0), t(4 * a * b2)
    {
    }

    // Moves to the next point; false when the walk has ended.
    bool Next()
    {
        // In the first, steep region each step goes up one row and x follows when d1 says so. In
        // the second each step goes one column inwards and y follows. Once d2 stops being negative
        // the walk stays in the second region.
        if (!secondRegion && d2 < 0) {
            ++y;
            s += 4 * a2;
            if (d1 < 0) {
                d1 += 2 * a2 + s;
                d2 += s;
            } else {
                --x;
                t -= 4 * b2;
                d1 += 2 * a2 - t + s;
                d2 += 2 * b2 - t + s;
            }
            return true;
        }
        secondRegion = true;
        // The walk ends on the vertical axis. A radius a of zero or less ends it at once, leaving
        // the starting point as the only one.
        if (x <= 0)
            return false;
        --x;
        t -= 4 * b2;
        if (d2 < 0) {
            ++y;
            s += 4 * a2;
            d2 += 2 * b2 - t + s;
        } else {
            d2 += 2 * b2 - t;
        }
        return true;
    }
};

// Half-widths of the last inner walk, one per row offset from the centre,
// kept only for offsets that reach a row of the surface drawn on (so at most
// its height). Shared by all surfaces: ellipses are drawn on the render
// thread only.
struct SpanTable {
    std::vector<std::int32_t> halfWidths;  // offset lowest + i
    // The recorded offsets run from lowest to highest inclusive; highest below lowest means that
    // nothing is recorded.
    std::int64_t lowest = 0;
    std::int64_t highest = -1;

    bool Has(std::int64_t offset) const { return offset >= lowest && offset <= highest; }
    // Does no range check of its own, so the offset must lie within lowest and highest.
    std::int64_t HalfWidth(std::int64_t offset) const { return halfWidths[static_cast<std::size_t>(offset - lowest)]; }
};

SpanTable g_spans;

// Walks the inner ellipse (radii a, b, centre row centreRow) and records the
// first x of the walk on each offset whose upper row (centreRow - offset) or
// lower row (centreRow + offset + 1) lies on the surface; offsets the walk
// does not reach up to lastOffset get 0.
void ComputeEllipseSpans(std::int64_t a, std::int64_t b, std::int64_t centreRow, std::int64_t lastOffset,
                         std::int32_t surfaceHeight)
{
    const std::int64_t h = surfaceHeight;
    std::int64_t lo = -1, hi = -2;
    // Widens lo..hi until it also covers the given range, ignoring negative offsets and empty
    // ranges. With centreRow 10 and a height of 20, the upper rows need offsets 0 to 10 and the
    // lower ones 0 to 8, so 0 to 10 are kept.
    auto join = [&](std::int64_t from, std::int64_t to) {
        from = std::max<std::int64_t>(from, 0);
        if (from > to)
            return;
        lo = lo > hi ? from : std::min(lo, from);
        hi = std::max(hi, to);
    };
    join(centreRow - h + 1, centreRow);   // centreRow - offset on the surface
    join(-centreRow - 1, h - 2 - centreRow);  // centreRow + offset + 1 on the surface
    // Set before the walk, because Has() reads these bounds to decide which offsets to store.
    g_spans.lowest = lo;
    g_spans.highest = hi;
    if (lo > hi)
        return;
    g_spans.halfWidths.assign(static_cast<std::size_t>(hi - lo + 1), 0);

    EllipseStepper walk(a, b);
    std::int64_t reached = -1;
    do {
        // x does not grow along the walk, so the first point on a row is its widest one and later
        // points on that row are skipped.
        if (walk.y != reached) {
            reached = walk.y;
            if (g_spans.Has(reached))
                g_spans.halfWidths[static_cast<std::size_t>(reached - lo)] = static_cast<std::int32_t>(walk.x);
        }
    } while (walk.Next());
    g_spans.highest = std::min(hi, std::max(reached, lastOffset));
}

// Floor division by 65536 of a 16.16 product.
std::int64_t FloorFixed(std::int64_t value)
{
    // Plain division rounds towards zero, which would turn -1 into 0; here it becomes -1.
    return value >= 0 ? value / 65536 : -((-value + 65535) / 65536);
}

// A line through the box in 16.16 fixed point: its slope (rows per column)
// and the row where it meets column 0. Pixels on it count as left of it.
struct Boundary {
    // An unused line excludes nothing; EllipseLimit leaves it out of the decision.
    bool used = false;
    std::int64_t slope = 0;
    std::int64_t rowAtZero = 0;

    static Boundary Through(std::int64_t column, std::int64_t row, std::int64_t slope)
    {
        Boundary line;
        // A slope under one row in 65536 columns cannot be told from flat.
        if (slope == 0)
            return line;
        line.used = true;
        line.slope = slope;
        // The product's whole part rounded down, also for negative slopes,
        // so the line passes through the given point.
        line.rowAtZero = row - FloorFixed(slope * column);
        return line;
    }

    // Divides by the slope, so it may be called only on a line that is in use.
    std::int64_t ColumnAt(std::int64_t row) const { return ((row - rowAtZero) * 65536) / slope; }
};

}  // namespace

// One ellipse call with its box rounded to even sizes.
struct VTGALWin32::EllipseJob {
    // cx is the first column of the right half and cy the first row of the lower half; the left
    // and upper halves end at cx - 1 and cy - 1.
    std::int32_t x, y, w, h, cx, cy;
    std::int64_t innerB;  // the last row offset the fill reaches
    std::uint8_t lineColour, fillColour;
    bool fill, outline;
    std::int32_t lineWidth;
    std::uint32_t art;
    const VTGALWin32* pattern;
};

// Which pixels of a quadrant a radius, two radii or a chord leave standing.
struct VTGALWin32::EllipseLimit {
    Boundary first, second;
    bool keepLeftOfFirst = true;
    bool keepLeftOfSecond = true;
    // Both radii in one quadrant: an arc that wraps past 0 degrees keeps what
    // either keeps, one that stays inside the quadrant what both keep.
    bool either = false;

    // Compares the pixel's column with the column where each line crosses that row. The thin flag
    // is for one-pixel outlines, where the line further right no longer counts its own pixels as
    // left of it.
    bool Keeps(std::int64_t column, std::int64_t row, bool thin) const
    {
        if (!first.used && !second.used)
            return true;
        bool firstStrict = false, secondStrict = false;
        std::int64_t firstColumn = 0, secondColumn = 0;
        if (first.used)
            firstColumn = first.ColumnAt(row);
        if (second.used)
            secondColumn = second.ColumnAt(row);
        // A one-pixel outline on the right-hand radius belongs right of it,
        // so the arc does not draw a stray pixel where it leaves the quadrant.
        if (first.used && second.used && thin) {
            if (firstColumn >= secondColumn)
                firstStrict = true;
            else
                secondStrict = true;
        }
        const bool leftOfFirst = firstStrict ? column < firstColumn : column <= firstColumn;
        const bool leftOfSecond = secondStrict ? column < secondColumn : column <= secondColumn;
        // An unused line always agrees, so with one line in use the result depends on that line
        // alone.
        const bool keepsFirst = !first.used || leftOfFirst == keepLeftOfFirst;
        const bool keepsSecond = !second.used || leftOfSecond == keepLeftOfSecond;
        if (first.used && second.used && either)
            return keepsFirst || keepsSecond;
        return keepsFirst && keepsSecond;
    }
};

// --- Angles ---

double VTGALWin32::ToEllipseAngle(std::int32_t width, std::int32_t height, double angle)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and the loop below lifts it to 330.
    double theta = std::fmod(angle, 360.0);
    while (theta < 0)
        theta += 360.0;
    // The axes keep their angle whatever the proportions, a circle needs no conversion, and a size
    // of zero or less must not reach the divisions below.
    if (theta == 0 || theta == 90 || theta == 180 || theta == 270 || width == height || width <= 0 || height <= 0)
        return theta;
    const double w = width, h = height;
    const double r = theta * kRadiansPerDegree;
    double t;
    // Finds the ellipse parameter whose point lies in the wanted direction from the centre. For a
    // box of 200 by 100 and 45 degrees it is about 63.4 degrees, whose point is about 44.7 columns
    // and 44.7 rows from the centre. Each quadrant measures from its own starting axis, which
    // keeps the tangent's argument between 0 and 90 degrees.
    if (theta < 90)
        t = std::atan(w * std::tan(r) / h);
    else if (theta < 180)
        t = kPi / 2 + std::atan(h * std::tan(r - kPi / 2) / w);
    else if (theta < 270)
        t = kPi + std::atan(w * std::tan(r - kPi) / h);
    else
        t = 3 * kPi / 2 + std::atan(h * std::tan(r - 3 * kPi / 2) / w);
    return t * (180.0 / kPi);
}

VTPoint VTGALWin32::GetEllipsePoint(std::int32_t centreX, std::int32_t centreY, std::int32_t width,
                                    std::int32_t height, double angle)
{
    // Expects an angle already converted by ToEllipseAngle. Rows grow downwards, so the sine is
    // subtracted. Truncation makes the tiny cosine left over at 90 degrees exactly 0, which
    // EllipseArc needs in order to recognise an end on an axis.
    const double r = angle * kRadiansPerDegree;
    return {centreX + static_cast<std::int32_t>(std::trunc((width / 2) * std::cos(r))),
            centreY - static_cast<std::int32_t>(std::trunc((height / 2) * std::sin(r)))};
}

VTPoint VTGALWin32::GetEllipsePointAtAngle(std::int32_t centreX, std::int32_t centreY, std::int32_t width,
                                           std::int32_t height, double angle)
{
    return GetEllipsePoint(centreX, centreY, width, height, ToEllipseAngle(width, height, angle));
}

// --- Drawing ---

void VTGALWin32::EllipseRun(std::uint8_t colour, const VTGALWin32* pattern, std::int32_t row, std::int64_t from,
                            std::int64_t to, const EllipseLimit* limit, bool thin)
{
    const VTRect clip = Clipped(0, 0, m_width, m_height);
    if (row < clip.GetY() || row >= clip.GetBottom())
        return;
    // Trimming the 64-bit ends to the clip first keeps the per-pixel tests below to visible
    // columns and lets the values fit the 32-bit arguments of FillRect.
    from = std::max<std::int64_t>(from, clip.GetX());
    to = std::min<std::int64_t>(to, clip.GetRight() - 1);
    // Joins neighbouring pixels that the limit keeps into one FillRect call and steps over the
    // others. Without a limit the whole row is a single run.
    while (from <= to) {
        if (limit != nullptr && !limit->Keeps(from, row, thin)) {
            ++from;
            continue;
        }
        std::int64_t end = from;
        while (end < to && (limit == nullptr || limit->Keeps(end + 1, row, thin)))
            ++end;
        FillRect(colour, static_cast<std::int32_t>(from), row, static_cast<std::int32_t>(end - from + 1), 1,
                 pattern);
        from = end + 1;
    }
}

void VTGALWin32::EllipseSectorFill(const EllipseJob& job, int quadrant, const EllipseLimit* limit)
{
    // Quadrants are numbered counterclockwise from the upper right: 0 upper right, 1 upper left, 2
    // lower left, 3 lower right.
    const bool upper = quadrant < 2, right = quadrant == 0 || quadrant == 3;
    // The span table may reach beyond the inner ellipse, into rows that belong to the outline;
    // innerB stops the fill before them.
    for (std::int64_t i = std::max<std::int64_t>(g_spans.lowest, 0); i <= std::min(g_spans.highest, job.innerB);
         ++i) {
        const std::int64_t hw = g_spans.HalfWidth(i);
        const std::int64_t row = upper ? job.cy - 1 - i : job.cy + i;
        if (row < 0 || row >= m_height)
            continue;
        // The halves mirror each other about the line between cx - 1 and cx. With cx 50 and a
        // half-width of 10, the right run is 50 to 60 and the left one 39 to 49.
        if (right)
            EllipseRun(job.fillColour, job.pattern, static_cast<std::int32_t>(row), job.cx, job.cx + hw, limit,
                       false);
        else
            EllipseRun(job.fillColour, job.pattern, static_cast<std::int32_t>(row), job.cx - 1 - hw, job.cx - 1,
                       limit, false);
    }
}

void VTGALWin32::EllipseOutline(const EllipseJob& job, unsigned quadrants, const EllipseLimit* limit)
{
    // One less than half the box, so that the outermost pixels stay inside it: a box 20 wide at x
    // 0 has cx 10 and a 9, and its outline touches columns 0 and 19.
    const std::int64_t a = job.w / 2 - 1, b = job.h / 2 - 1;
    const std::int32_t lw = job.lineWidth;
    const std::int64_t cx = job.cx, cy = job.cy;
    // The right quadrants read the art from bit 0 and the left ones from the
    // bit the walk reaches at the top, so dashes meet across the axes.
    const int top = static_cast<int>(((2 * b) % 32 + 32) % 32);
    int bit[4] = {0, top, top, 0};
    // Direction in which each quadrant steps through the art bits. The walk always runs from the
    // horizontal axis to the vertical one, so neighbouring quadrants have to count in opposite
    // directions for the pattern to run on around the ellipse.
    const int move[4] = {1, -1, 1, -1};
    // Each art bit lasts for lw steps of the walk, the first one for about half of that. With a
    // width of 4 the bit changes after two steps and then after every four.
    std::int32_t counter = lw / 2;
    EllipseStepper walk(a, b);
    do {
        const std::int64_t px = walk.x, py = walk.y;
        for (int q = 0; q < 4; ++q) {
            if ((quadrants & (1u << q)) == 0 || ((job.art >> bit[q]) & 1u) == 0)
                continue;
            const bool upper = q < 2, right = q == 0 || q == 3;
            if (lw == 1) {
                const std::int64_t column = right ? cx + px : cx - 1 - px;
                const std::int64_t row = upper ? cy - 1 - py : cy + py;
                if (row >= INT32_MIN && row <= INT32_MAX)
                    EllipseRun(job.lineColour, nullptr, static_cast<std::int32_t>(row), column, column, limit, true);
                continue;
            }
            // A thick line is painted from the walk point towards the horizontal axis, at most lw
            // rows deep and no further than offset 0.
            const std::int64_t rows = std::min<std::int64_t>(lw, py + 1);
            for (std::int64_t o = py; o > py - rows; --o) {
                if (!g_spans.Has(o))
                    continue;
                const std::int64_t hw = g_spans.HalfWidth(o);
                const std::int64_t row = upper ? cy - 1 - o : cy + o;
                if (row < 0 || row >= m_height)
                    continue;
                std::int64_t from, to;
                if (right) {
                    // The run reaches at most lw columns inwards and stops at the recorded inner
                    // edge, so it does not cover the interior. The left side below mirrors this.
                    from = std::max(cx + std::max<std::int64_t>(px - lw, 0), cx + hw);
                    to = cx + px;
                } else {
                    from = cx - 1 - px;
                    to = std::min(cx - 1 - px + std::min<std::int64_t>(lw, px), cx - 1 - hw);
                }
                EllipseRun(job.lineColour, nullptr, static_cast<std::int32_t>(row), from, to, limit, false);
            }
        }
        if (++counter >= lw) {
            counter = 0;
            for (int q = 0; q < 4; ++q)
                bit[q] = (bit[q] + move[q] + 32) % 32;
        }
    } while (walk.Next());
}

void VTGALWin32::Ellipse(std::uint8_t lineColour, std::uint8_t fillColour, std::int32_t x, std::int32_t y,
                         std::int32_t width, std::int32_t height, double startAngle, double endAngle, int type,
                         std::uint32_t options, std::int32_t lineWidth, std::uint32_t art, const VTGALWin32* pattern)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - Ellipse() called on invalid surface.\n");
        return;
    }
    // Type 0 is the whole ellipse, 1 an open arc, 2 a segment joined to the centre by two radii,
    // and 3 a section closed by a chord.
    if (width <= 0 || height <= 0 || type < 0 || type > 3)
        return;
    // Clearing the lowest bit gives both halves the same size. A width of 1 becomes 0.
    width &= ~1;
    height &= ~1;
    // Bit 0 of the options asks for an outline and bit 1 for a fill. An outline that would not
    // show, with empty art or no width, counts as none, so the fill then uses the whole box.
    const bool outline = (options & 1u) != 0 && art != 0 && lineWidth > 0;
    const std::int32_t lw = outline ? lineWidth : 0;
    EllipseJob job{x,
                   y,
                   width,
                   height,
                   x + width / 2,
                   y + height / 2,
                   height / 2 - lw,
                   lineColour,
                   fillColour,
                   (options & 2u) != 0 && type != 1,
                   outline,
                   lineWidth,
                   art,
                   pattern};
    // The inner ellipse: inside the outline, or the whole box without one.
    const std::int64_t innerA = width / 2 - lw, innerB = job.innerB;
    const std::int64_t innerHeight = std::max<std::int64_t>(std::int64_t{height} + 2 - 2 * std::int64_t{lw}, 0);
    ComputeEllipseSpans(innerA, innerB, std::int64_t{y} + lw + innerHeight / 2, height / 2 - 1, m_height);

    const double sweep = std::fmod(std::fabs(endAngle - startAngle), 360.0);
    // A sweep under half a degree is drawn as a whole ellipse. This also covers 0 to 360, where
    // the remainder is 0.
    if (type == 0 || sweep < 0.5) {
        if (job.fill) {
            for (std::int64_t i = std::max<std::int64_t>(g_spans.lowest, 0); i <= std::min(g_spans.highest, innerB);
                 ++i) {
                const std::int64_t hw = g_spans.HalfWidth(i);
                for (const std::int64_t row : {job.cy - 1 - i, job.cy + i})
                    if (row >= 0 && row < m_height)
                        FillRect(fillColour, static_cast<std::int32_t>(job.cx - hw), static_cast<std::int32_t>(row),
                                 static_cast<std::int32_t>(2 * hw), 1, pattern);
            }
        }
        // Drawn after the fill, so the outline covers the edge of the filled area.
        if (job.outline)
            EllipseOutline(job, 0xFu, nullptr);
        // A whole ellipse of type 2 still shows one radius, at its start angle.
        if (type == 2 && job.outline) {
            const VTPoint p = GetEllipsePointAtAngle(job.cx, job.cy, width, height, startAngle);
            Line(lineColour, job.cx, job.cy, p.x, p.y, lineWidth, art);
        }
        return;
    }
    double start = ToEllipseAngle(width, height, startAngle);
    double end = ToEllipseAngle(width, height, endAngle);
    // Puts the end after the start by at most one full turn, as EllipseArc and EllipseSection
    // require: 300 to 30 becomes 300 to 390.
    while (end <= start)
        end += 360.0;
    if (type == 3)
        EllipseSection(job, start, end);
    else
        EllipseArc(job, start, end, type);
}

void VTGALWin32::EllipseArc(const EllipseJob& job, double start, double end, int type)
{
    const int startQuadrant = static_cast<int>(start / 90) % 4;
    int endIndex = static_cast<int>(end / 90);
    // An end exactly on an axis belongs to the quadrant before it. An end of 180 gives index 2,
    // which becomes 1, so the lower left quadrant is not entered.
    if (end == endIndex * 90.0)
        --endIndex;
    const int endQuadrant = ((endIndex % 4) + 4) % 4;
    unsigned quadrants = 0;
    // Collects the quadrants that the arc passes through. From 300 to 390 the indices are 3 and 4,
    // which set the bits for quadrants 3 and 0.
    for (int q = static_cast<int>(start / 90); q <= endIndex && q < static_cast<int>(start / 90) + 5; ++q)
        quadrants |= 1u << (q % 4);

    const VTPoint ps = GetEllipsePoint(0, 0, job.w, job.h, start);
    const VTPoint pe = GetEllipsePoint(0, 0, job.w, job.h, end);
    // An end on an axis needs no line, because the quarter's clip already cuts there. Returning
    // early also avoids dividing by an x of 0.
    auto radius = [&](const VTPoint& p) {
        if (p.x == 0 || p.y == 0)
            return Boundary();
        return Boundary::Through(std::int64_t{job.cx} + p.x, std::int64_t{job.cy} + p.y,
                                 (std::int64_t{p.y} * 65536) / p.x);
    };
    const Boundary startRadius = radius(ps), endRadius = radius(pe);
    // An end lying on an axis leaves nothing of the quadrant it rounds into.
    if ((ps.x == 0 && ps.y != 0 && startQuadrant % 2 == 0) || (ps.y == 0 && ps.x != 0 && startQuadrant % 2 == 1))
        quadrants &= ~(1u << startQuadrant);
    if ((pe.y == 0 && pe.x != 0 && endQuadrant % 2 == 0) || (pe.x == 0 && pe.y != 0 && endQuadrant % 2 == 1))
        quadrants &= ~(1u << endQuadrant);
    // The test above may have removed a quadrant that the arc also starts in. From 45 to just past
    // 360 the end rounds onto the axis and clears quadrant 0, yet the part from 45 to 90 still has
    // to be drawn.
    if (!endRadius.used && (startRadius.used || (startQuadrant == endQuadrant && end - start > 315)))
        quadrants |= 1u << startQuadrant;

    const std::int32_t hw = job.w / 2, hh = job.h / 2;
    const VTRect quarters[4] = {{job.cx, job.y, hw, hh},
                                {job.x, job.y, hw, hh},
                                {job.x, job.cy, hw, hh},
                                {job.cx, job.cy, hw, hh}};
    const VTRect saved = m_clip;
    for (int q = 0; q < 4; ++q) {
        if ((quadrants & (1u << q)) == 0)
            continue;
        EllipseLimit limit;
        if (q == startQuadrant && startRadius.used) {
            limit.first = startRadius;
            // The arc runs counterclockwise, which is leftwards in the upper half and rightwards
            // in the lower half. What follows the start radius is therefore on its left in
            // quadrants 0 and 1; for the end radius the sides are reversed.
            limit.keepLeftOfFirst = q < 2;
        }
        if (q == endQuadrant && endRadius.used) {
            limit.second = endRadius;
            limit.keepLeftOfSecond = q >= 2;
        }
        // From 60 to 390 both radii lie in quadrant 0, and pixels beyond either one belong to the
        // arc. From 30 to 60 a pixel has to lie between the two.
        limit.either = end >= 360;
        IntersectPixelClipRect(quarters[q].GetX(), quarters[q].GetY(), quarters[q].GetWidth(),
                               quarters[q].GetHeight());
        if (job.fill)
            EllipseSectorFill(job, q, &limit);
        if (job.outline)
            EllipseOutline(job, 1u << q, &limit);
        // Restored after each quadrant, since the next quarter is intersected with the current
        // clip and would otherwise come out empty.
        SetPixelClipRect(saved);
    }
    if (type == 2 && job.outline) {
        Line(job.lineColour, job.cx, job.cy, job.cx + ps.x, job.cy + ps.y, job.lineWidth, job.art);
        Line(job.lineColour, job.cx, job.cy, job.cx + pe.x, job.cy + pe.y, job.lineWidth, job.art);
    }
}

void VTGALWin32::EllipseSection(const EllipseJob& job, double start, double end)
{
    const VTPoint ps = GetEllipsePoint(0, 0, job.w, job.h, start);
    const VTPoint pe = GetEllipsePoint(0, 0, job.w, job.h, end);
    const VTRect saved = m_clip;
    EllipseLimit limit;
    // A vertical chord has no finite slope, so the clip does the cutting. An arc that starts in
    // the upper half runs over the left side to reach the same column again; one that starts in
    // the lower half runs over the right.
    if (ps.x == pe.x) {
        const std::int32_t column = job.cx + ps.x;
        if (start < 180)
            IntersectPixelClipRect(job.x, job.y, column - job.x, job.h);
        else
            IntersectPixelClipRect(column, job.y, job.x + job.w - column, job.h);
    } else if (ps.y == pe.y) {
        const std::int32_t row = job.cy + ps.y;
        // The arc lies above a level chord when it passes the top, which is 90 degrees or, after a
        // full turn, 450. A slope of 0 would give an unused Boundary that cuts nothing, so this
        // case uses the clip as well.
        const bool arcAbove = (start <= 90 && end >= 90) || (start <= 450 && end >= 450);
        if (arcAbove)
            IntersectPixelClipRect(job.x, job.y, job.w, row - job.y);
        else
            IntersectPixelClipRect(job.x, row, job.w, job.y + job.h - row);
    } else {
        const std::int64_t slope = ((std::int64_t{pe.y} - ps.y) * 65536) / (std::int64_t{pe.x} - ps.x);
        const bool wide = end - start >= 180;
        // side is 1 when the part below the chord is kept and 0 when the part above it is.
        int side;
        if (start < 90)
            side = wide ? slope >= 0 : 0;
        else if (start < 180)
            side = wide ? 1 : slope >= 0;
        else if (start < 270)
            side = wide ? slope < 0 : 1;
        else
            side = wide ? 0 : slope < 0;
        // Turns above or below into left or right, which depends on the way the chord leans. On a
        // circle from 30 to 120 degrees the slope is positive and side is 0, so right becomes 1
        // and the pixels right of the chord, towards the arc, remain.
        const int right = slope <= 0 ? side : 1 - side;
        limit.first = Boundary::Through(std::int64_t{job.cx} + pe.x, std::int64_t{job.cy} + pe.y, slope);
        limit.keepLeftOfFirst = right == 0;
    }
    for (int q = 0; q < 4; ++q)
        if (job.fill)
            EllipseSectorFill(job, q, &limit);
    if (job.outline)
        EllipseOutline(job, 0xFu, &limit);
    // The clip goes back before the chord is drawn, because the narrowed clip of a vertical or
    // level chord may leave out the chord's own column or row.
    SetPixelClipRect(saved);
    if (job.outline)
        Line(job.lineColour, job.cx + ps.x, job.cy + ps.y, job.cx + pe.x, job.cy + pe.y, job.lineWidth, job.art);
}

// --- Meters and bar graphs ---

void VTGALWin32::ArcEndLine(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, double angle, std::int32_t borderWidth)
{
    if (borderWidth <= 0)
        return;
    width &= ~1;
    height &= ~1;
    // Limits the border to half the smaller side, so that the inner box below does not become
    // negative.
    borderWidth = std::min(borderWidth, std::min(width, height) / 2);
    const std::int32_t cx = x + width / 2, cy = y + height / 2;
    // Moves the inner point borderWidth - 1 pixels inwards on each side, matching the inner arc of
    // ArchedBarGraphBorder: a border of 5 in a box 100 wide gives an inner box 92 wide. Each point
    // converts the angle for its own box, so both lie in the same direction from the centre.
    const std::int32_t inset = 2 * borderWidth - 2;
    const VTPoint outer = GetEllipsePointAtAngle(cx, cy, width, height, angle);
    const VTPoint inner = GetEllipsePointAtAngle(cx, cy, width - inset, height - inset, angle);
    Line(colour, outer.x, outer.y, inner.x, inner.y, 1, kSolid);
}

void VTGALWin32::ArchedBarGraphBorder(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height, double startAngle, double endAngle,
                                      std::int32_t borderWidth)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - ArchedBarGraphBorder() called on invalid surface.\n");
        return;
    }
    if (width <= 0 || height <= 0)
        return;
    width &= ~1;
    height &= ~1;
    Ellipse(colour, colour, x, y, width, height, startAngle, endAngle, 1, 1, 1, kSolid);
    // With a border of one pixel the inner arc would fall on the outer one, so there are no end
    // lines to draw either.
    if (borderWidth < 2)
        return;
    Ellipse(colour, colour, x + borderWidth - 1, y + borderWidth - 1, width - 2 * borderWidth + 2,
            height - 2 * borderWidth + 2, startAngle, endAngle, 1, 1, 1, kSolid);
    ArcEndLine(colour, x, y, width, height, startAngle, borderWidth);
    ArcEndLine(colour, x, y, width, height, endAngle, borderWidth);
}

void VTGALWin32::RadialTicks(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::int32_t count, std::int32_t length, double startAngle,
                             double endAngle)
{
    if (count <= 0 || width <= 1 || height <= 1)
        return;
    width &= ~1;
    height &= ~1;
    double start = std::fmod(startAngle, 360.0);
    const double end = std::fmod(endAngle, 360.0);
    // Lets the scale run across 0 degrees: 315 to 45 becomes -45 to 45, and three ticks then fall
    // at -45, 0 and 45.
    if (start > end)
        start -= 360.0;
    const std::int32_t cx = x + width / 2, cy = y + height / 2;
    for (std::int32_t i = 0; i < count; ++i) {
        // The ticks include both ends of the range. A single tick goes in the middle, which also
        // avoids dividing by count - 1 when that is 0.
        const double angle = count == 1 ? start + (end - start) / 2 : start + i * (end - start) / (count - 1);
        const VTPoint outer = GetEllipsePointAtAngle(cx, cy, width, height, angle);
        const VTPoint inner = GetEllipsePointAtAngle(cx, cy, width - 2 * length, height - 2 * length, angle);
        Line(colour, outer.x, outer.y, inner.x, inner.y, 1, kSolid);
    }
}
