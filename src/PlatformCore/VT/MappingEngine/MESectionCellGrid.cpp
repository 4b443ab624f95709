/*
 * Builds a strip-shaped coverage path from successive points, keeps one value per section for each
 * strip, and draws, saves and reloads it. AddPoint turns a movement into a swath line, registers
 * the strip with the base grid's cells and stores its values; the first point of a run only sets
 * the start. Legend and section changes just set a dirty flag, and Draw and DrawRange reclassify
 * the stored values before they paint. Per-section arrays are laid out step by step, so the
 * section count fixes both their size and their indexing. Store and the Load readers walk the same
 * field order and have to change together.
 */
#include "MappingEngine/MESectionCellGrid.hpp"

#include "MappingEngine/MEArrays.hpp"
#include "MappingEngine/MEView.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The single-precision 0.001 m the stored sections may differ by.
constexpr double kSectionTolerance = 0.0010000000474974513;

// Exactly the tolerance still counts as equal: 6.0 against 6.0005 passes, 6.0 against 6.002 does
// not. Section edges are compared as fractions, so for them the tolerance is 0.001 of the swath
// width.
bool Differs(float stored, float own) { return std::fabs(static_cast<double>(stored) - own) > kSectionTolerance; }

}  // namespace

MESectionCellGrid::MESectionCellGrid(const Sections& sections, std::uint8_t coverageColour, float cellSize,
                                     std::int32_t cellCapacity, std::int32_t intervalCapacity,
                                     std::int32_t requestedPoints)
    : MECellGrid(cellSize, cellCapacity, intervalCapacity), m_sections(sections), m_coverageColour(coverageColour)
{
    const bool countOk = sections.count >= 1 && sections.count <= kMaxSections;
    // A rejected count is replaced by 1, so that CapacityFor and later index arithmetic still work
    // with a valid count although the grid stays unusable.
    if (!countOk)
        m_sections.count = 1;
    m_pointCapacity = CapacityFor(requestedPoints, m_sections.count);
    // The order matters: AllocateSteps runs only after the base grid is made and the capacity is
    // known not to be negative.
    m_usable = countOk && IsMade() && m_pointCapacity >= 0 && AllocateSteps();
    if (!m_usable)
        m_pointCapacity = 0;
}

std::int32_t MESectionCellGrid::CapacityFor(std::int32_t requested, std::int32_t sections)
{
    // From eight sections on, the per-section arrays stay near the size of
    // seven.
    if (sections < 8)
        return requested;
    // The product is formed in 64 bits because seven times a large request overflows 32 bits.
    // 10000 points with 16 sections give 70000 / 16 = 4375 steps, and 4375 * 16 is again 70000
    // values.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(requested) * 7 / sections);
}

bool MESectionCellGrid::AllocateSteps()
{
    const std::int64_t capacity = m_pointCapacity;
    const std::int64_t cells = capacity * m_sections.count;
    // A path of n steps has n + 1 swath lines, and the path may fill the whole capacity after a
    // load, so the line array is longer than the step arrays. Draw stamps start at 255, a number
    // no frame uses.
    return MEAssign(m_swathLines, capacity + 2, SwathLine{}) && MEAssign(m_values, cells, 0.0f) &&
           MEAssign(m_status, cells, std::uint8_t{0}) && MEAssign(m_drawStamps, capacity, kNoColour);
}

// Resets the path but keeps sections, legend and allocations. The arrays are not wiped; with the
// step count at zero their old contents are out of use.
void MESectionCellGrid::Clear()
{
    m_steps = 0;
    m_firstPointPending = true;
    m_allSectionsOff = true;
    m_swathLinePending = false;
    m_lastMovement = {};
    std::fill(std::begin(m_lastValues), std::end(m_lastValues), 0.0f);
    MECellGrid::Clear();
}

std::uint8_t MESectionCellGrid::GetStatus(std::int32_t step, std::int32_t section) const
{
    // One row of sections per step: with 4 sections, step 3 and section 2 are at 3 * 4 + 2 = 14.
    // Neither index is checked here, so the caller keeps them within GetSteps and GetSectionCount.
    return m_status[static_cast<std::size_t>(step) * m_sections.count + section];
}

float MESectionCellGrid::GetValue(std::int32_t step, std::int32_t section) const
{
    return m_values[static_cast<std::size_t>(step) * m_sections.count + section];
}

// The last legend entry in table order whose lower bound the value exceeds
// gives the colour; a value that exceeds none is not drawn.
std::uint8_t MESectionCellGrid::Classify(std::uint8_t status, float value) const
{
    // Bits 0 and 7 survive; bit 1 says not drawn and bits 2 to 6 hold the legend index. With an
    // empty legend the section stays not drawn.
    status = static_cast<std::uint8_t>((status & 0x81) | kNotDrawnBit);
    for (std::int32_t j = 0; j < m_legendCount; ++j) {
        // The scan ends at the first bound that is not exceeded, so the lower bounds have to
        // ascend. With bounds 0, 10 and 20 a value of 15 gets index 1, and a value of 0 is not
        // drawn. The negated test also stops on NaN. Upper bounds play no part.
        if (!(value > m_legendLower[j]))
            break;
        status = static_cast<std::uint8_t>((status & 0x81) | (j << 2));
    }
    return status;
}

void MESectionCellGrid::ClassifyAll()
{
    // Only the first m_steps rows hold path data; marks are kept because Classify carries bit 0
    // over.
    const std::size_t count = static_cast<std::size_t>(m_steps) * m_sections.count;
    for (std::size_t i = 0; i < count; ++i)
        m_status[i] = Classify(m_status[i], m_values[i]);
    m_coloursDirty = false;
}

std::uint8_t MESectionCellGrid::ColourOf(std::uint8_t status) const
{
    if (m_singleColour)
        return m_showMarks && (status & kMarkBit) != 0 ? kMarkColour : kSingleColour;
    // The index can reach 31 while the legend holds at most 16 entries, so it is checked against
    // the current count before the table is read.
    const std::int32_t index = (status >> 2) & 0x1F;
    return index < m_legendCount ? m_legendColour[index] : kNoColour;
}

void MESectionCellGrid::StoreStep(std::int32_t step, std::uint32_t mark, bool writeValues)
{
    const std::size_t base = static_cast<std::size_t>(step) * m_sections.count;
    for (std::int32_t j = 0; j < m_sections.count; ++j) {
        // The values come from the previous point, because they apply to the strip that leads away
        // from it. Without writeValues the row keeps what it held and is classified from that.
        if (writeValues)
            m_values[base + j] = m_lastValues[j];
        // Every mark except 2 sets the mark bit, 0 included, and all sections of the step get the
        // same one.
        m_status[base + j] = Classify(mark != 2 ? kMarkBit : 0, m_values[base + j]);
    }
    // Here 255 is not a colour but a stamp that differs from every frame number, so a new step
    // does not look drawn already.
    m_drawStamps[static_cast<std::size_t>(step)] = kNoColour;
}

bool MESectionCellGrid::AddPoint(float x, float y, std::int32_t valueCount, const float* values, bool headingGiven,
                                 float headingX, float headingY, std::uint32_t mark)
{
    if (!m_usable)
        return false;
    if (values == nullptr || valueCount < 0)
        valueCount = 0;
    // The count is capped for reading the values, while the uncapped one is still compared with
    // the section count below.
    const std::int32_t given = std::min(valueCount, kMaxSections);
    // No values at all count as all sections off.
    bool allOff = true;
    for (std::int32_t i = 0; i < given; ++i)
        allOff = allOff && values[i] == 0.0f;
    // A repeat at the same place is skipped along with its values, unless the sections went from
    // off to on or back.
    if (x == m_lastPosition.x && y == m_lastPosition.y && allOff == m_allSectionsOff)
        return true;

    // A wrong number of values makes the call return false, but the strip is still recorded and
    // the position still advances.
    bool ok = valueCount == m_sections.count;
    const float width = m_sections.swathWidth;
    if (m_firstPointPending) {
        if (!allOff) {
            // With no direction known yet, both ends of the first line lie on the point; the
            // pending flag has the next movement replace it.
            m_swathLines[static_cast<std::size_t>(m_steps)] = {x, y, x, y};
            m_swathLinePending = true;
            m_firstPointPending = false;
        }
    } else if (m_steps < m_pointCapacity - 1) {
        // One call adds at most one step, since the two branches below need opposite states of
        // m_allSectionsOff. When the capacity is used up, points still update the last and live
        // state further down.
        double dx = x - m_lastPosition.x;
        double dy = y - m_lastPosition.y;
        double length = std::hypot(dx, dy);
        if (headingGiven) {
            // A given heading is used without normalising, so it has to be a unit vector; one of
            // length 2 would double the swath width.
            dx = headingX;
            dy = headingY;
            length = 1.0;
        }
        if (length != 0.0) {
            // The offset is the direction turned left by 90 degrees, at half the width. Moving
            // from (0, 0) to (0, 10) with width 6 gives ox = -3 and oy = 0, so the new line runs
            // from (-3, 10) to (3, 10).
            const auto ox = static_cast<float>(-dy / length * width / 2.0);
            const auto oy = static_cast<float>(dx / length * width / 2.0);
            const std::size_t n = static_cast<std::size_t>(m_steps);
            m_swathLines[n + 1] = {x + ox, y + oy, x - ox, y - oy};
            // The state of the previous point decides: a strip that ends where the sections go off
            // is still recorded.
            if (!m_allSectionsOff) {
                if (m_swathLinePending) {
                    const MEPoint& last = m_lastPosition;
                    // The run's first line gets the direction of its first movement, which makes
                    // its first strip a rectangle.
                    m_swathLines[n] = {last.x + ox, last.y + oy, last.x - ox, last.y - oy};
                    m_swathLinePending = false;
                }
                const SwathLine& a = m_swathLines[n];
                const SwathLine& b = m_swathLines[n + 1];
                // Left and right of the old line, then left and right of the new one, is the
                // triangle-strip order AddQuad expects.
                const MEPoint quad[4] = {{a.leftX, a.leftY}, {a.rightX, a.rightY}, {b.leftX, b.leftY},
                                         {b.rightX, b.rightY}};
                MERasterizer rasterizer;
                // The call stands left of the && so that it runs even when ok is already false.
                ok = rasterizer.AddQuad(quad, m_cellSize, true, false) && ok;
                ok = AddStepToCells(rasterizer, m_steps, false) && ok;
                StoreStep(m_steps, mark, valueCount == m_sections.count);
                ++m_steps;
            }
        }
        // The last values are all zero while the sections are off, so with a matching count the
        // gap step is stored with zeros.
        if (!allOff && m_allSectionsOff) {
            // A run starts: a gap step that no cell indexes keeps the step
            // numbers of the run apart from what came before.
            StoreStep(m_steps, mark, valueCount == m_sections.count);
            ++m_steps;
            // Without a heading the line at the run's start still points along the approach, so
            // the next movement sets it anew.
            if (!headingGiven)
                m_swathLinePending = true;
        }
    }

    // Needs the old position, so it comes before m_lastPosition is overwritten.
    m_lastMovement = {x - m_lastPosition.x, y - m_lastPosition.y};
    m_liveHeadingGiven = headingGiven;
    m_liveHeading = {headingX, headingY};
    m_lastPosition = m_livePosition = {x, y};
    m_allSectionsOff = allOff;
    // Entries beyond the given ones are zeroed, so no value of an earlier, longer list lingers.
    for (std::int32_t i = 0; i < kMaxSections; ++i)
        m_lastValues[i] = i < given ? values[i] : 0.0f;
    return ok;
}

bool MESectionCellGrid::EndRun()
{
    // Zeros for every section at the live position close the run: the strip from the last point to
    // there is recorded with the last values, and then all sections are off. A second call at the
    // same place does nothing.
    const float zeros[kMaxSections] = {};
    return AddPoint(m_livePosition.x, m_livePosition.y, m_sections.count, zeros, false, 0.0f, 0.0f, 0);
}

bool MESectionCellGrid::SetSingleSectionWidth(float width)
{
    if (m_sections.count != 1)
        return false;
    // Strips already recorded keep their width, because their swath lines are stored as finished
    // coordinates.
    m_sections.swathWidth = width;
    m_sections.left[0] = 0.0f;
    m_sections.right[0] = 1.0f;
    return true;
}

bool MESectionCellGrid::SetSections(float width, std::int32_t count, const SectionEdge* edges)
{
    if (count < 1 || count > kMaxSections || edges == nullptr)
        return false;
    m_sections.swathWidth = width;
    if (count != m_sections.count) {
        m_sections.count = count;
        // The swath lines and stamps need no new allocation, since CapacityFor returns no more
        // than it is given. The two arrays with a row per step depend on the count and are made
        // anew, filled with zero.
        m_pointCapacity = CapacityFor(m_pointCapacity, count);
        const std::int64_t cells = static_cast<std::int64_t>(m_pointCapacity) * count;
        if (!MEAssign(m_values, cells, 0.0f) || !MEAssign(m_status, cells, std::uint8_t{0})) {
            m_usable = false;
            m_pointCapacity = 0;
        }
    }
    for (std::int32_t j = 0; j < count; ++j) {
        // Edges arrive in metres and are kept as fractions: 3 and 6 with width 12 become 0.25 and
        // 0.5. The width therefore must not be zero.
        m_sections.left[j] = edges[j].left / width;
        m_sections.right[j] = edges[j].right / width;
    }
    m_coloursDirty = true;
    return m_usable;
}

bool MESectionCellGrid::SetLegend(const LegendEntry* entries, std::int32_t count)
{
    // Checked before anything is written, so a refused legend leaves the current one in force.
    if (entries == nullptr || count < 1 || count > kMaxLegend)
        return false;
    for (std::int32_t j = 0; j < count; ++j) {
        m_legendLower[j] = entries[j].lower;
        // The upper bound is carried for the coverage record; classification goes by the lower
        // one.
        m_legendUpper[j] = entries[j].upper;
        m_legendColour[j] = entries[j].colour;
    }
    m_legendCount = count;
    m_coloursDirty = true;
    return true;
}

void MESectionCellGrid::SetLivePosition(float x, float y, bool headingGiven, float headingX, float headingY)
{
    m_livePosition = {x, y};
    m_liveHeadingGiven = headingGiven;
    m_liveHeading = {headingX, headingY};
}

MEPoint MESectionCellGrid::Along(const SwathLine& line, float fraction)
{
    // Fraction 0 is the left end and 1 the right end: on a line from x = -3 to x = 3, fraction
    // 0.25 lies at x = -1.5.
    return {line.leftX + fraction * (line.rightX - line.leftX), line.leftY + fraction * (line.rightY - line.leftY)};
}

void MESectionCellGrid::DrawQuad(MEView& view, VTGALWin32& surface, const MEPoint quad[4], std::uint8_t colour) const
{
    // Reached when ColourOf finds no legend entry, and also for an entry whose own colour is 255.
    if (colour == kNoColour)
        return;
    VTPoint screen[5];
    const int n = view.QuadToScreen(quad, screen);
    if (n <= 0)
        return;
    if (m_singleColour)
        surface.AlphaBlendTriangle(colour, n, screen);
    else
        surface.FillOrAlphaBlendTriangle(colour, n, screen);
}

void MESectionCellGrid::DrawStep(MEView& view, VTGALWin32& surface, std::int32_t step, bool runs)
{
    const SwathLine& a = m_swathLines[static_cast<std::size_t>(step)];
    const SwathLine& b = m_swathLines[static_cast<std::size_t>(step) + 1];
    const std::int32_t count = m_sections.count;
    // A single section takes the whole swath line and does not look at the left and right
    // fractions.
    if (count == 1) {
        const std::uint8_t status = GetStatus(step, 0);
        if (IsDrawn(status)) {
            const MEPoint quad[4] = {{a.leftX, a.leftY}, {a.rightX, a.rightY}, {b.leftX, b.leftY}, {b.rightX, b.rightY}};
            DrawQuad(view, surface, quad, ColourOf(status));
        }
        return;
    }
    for (std::int32_t j = 0; j < count;) {
        const std::uint8_t status = GetStatus(step, j);
        // The not-drawn bit comes from the legend, and it applies in single-colour mode as well.
        if (!IsDrawn(status)) {
            ++j;
            continue;
        }
        std::int32_t k = j;
        // Equal neighbours become one quadrilateral: in legend mode those of
        // one colour, in single-colour mode all that are drawn.
        while (runs && k + 1 < count) {
            const std::uint8_t next = GetStatus(step, k + 1);
            // The mask compares the not-drawn bit and the legend index but ignores the mark: 0x05
            // and 0x04 join, 0x04 and 0x08 do not.
            if (m_singleColour ? !IsDrawn(next) : ((status ^ next) & 0x7E) != 0)
                break;
            ++k;
        }
        // The joined quadrilateral reaches from the left edge of the first section to the right
        // edge of the last, covering any space between them.
        const float from = m_sections.left[j];
        const float to = m_sections.right[k];
        const MEPoint quad[4] = {Along(a, from), Along(a, to), Along(b, from), Along(b, to)};
        DrawQuad(view, surface, quad, ColourOf(GetStatus(step, k)));
        j = k + 1;
    }
}

bool MESectionCellGrid::Draw(MEView& view, VTGALWin32& surface)
{
    if (!m_usable)
        return false;
    // The frame number runs from 0 to 254 and then starts again, leaving 255 free for steps that
    // have not been drawn.
    m_frameStamp = m_frameStamp >= 254 ? 0 : static_cast<std::uint8_t>(m_frameStamp + 1);
    if (m_coloursDirty)
        ClassifyAll();
    MEPoint clip[4];
    view.GetClipQuad(clip);
    return VisitSteps(clip, m_steps, m_drawStamps, m_frameStamp,
                      [&](std::int32_t s) { DrawStep(view, surface, s, true); });
}

bool MESectionCellGrid::DrawLiveStep(MEView& view, VTGALWin32& surface)
{
    // Needs a recorded step to attach to and sections that were on at the last point.
    if (!m_usable || m_steps == 0 || m_allSectionsOff)
        return false;
    double dx;
    double dy;
    if (m_liveHeadingGiven) {
        dx = m_liveHeading.x;
        dy = m_liveHeading.y;
    } else {
        dx = m_livePosition.x - m_lastPosition.x;
        dy = m_livePosition.y - m_lastPosition.y;
    }
    // The dot product lets the live strip appear only while it leads forward. After a movement of
    // (0, 5), a direction of (1, 2) gives 10 and is drawn; (0, -1) gives -5 and is not, nor is
    // standing still with 0.
    if (!(m_lastMovement.x * dx + m_lastMovement.y * dy > 0.0))
        return false;
    // The line with index m_steps closes the last recorded step, so the live strip joins it
    // without a gap.
    const SwathLine& last = m_swathLines[static_cast<std::size_t>(m_steps)];
    double length = 1.0;
    if (m_liveHeadingGiven) {
        dx = m_liveHeading.x;
        dy = m_liveHeading.y;
    } else {
        // The strip is squared to the line from the middle of the last swath line to the live
        // position, whereas the test above measured from the last point.
        dx = m_livePosition.x - (last.leftX + last.rightX) * 0.5;
        dy = m_livePosition.y - (last.leftY + last.rightY) * 0.5;
        length = std::hypot(dx, dy);
        if (length == 0.0)
            return false;
    }
    const double half = m_sections.swathWidth / 2.0;
    const auto ox = static_cast<float>(-dy / length * half);
    const auto oy = static_cast<float>(dx / length * half);
    const SwathLine live{m_livePosition.x + ox, m_livePosition.y + oy, m_livePosition.x - ox,
                         m_livePosition.y - oy};
    for (std::int32_t j = 0; j < m_sections.count; ++j) {
        // These are the values AddPoint will store for this strip once the next point arrives.
        const float value = m_lastValues[j];
        std::uint8_t colour;
        if (m_singleColour) {
            if (value == 0.0f)
                continue;
            // The live strip has no status of its own and borrows the mark of the last recorded
            // step.
            const bool marked = (GetStatus(m_steps - 1, j) & kMarkBit) != 0;
            colour = m_showMarks && marked ? kMarkColour : kSingleColour;
        } else {
            const std::uint8_t status = Classify(0, value);
            if (!IsDrawn(status))
                continue;
            colour = ColourOf(status);
        }
        const float from = m_sections.left[j];
        const float to = m_sections.right[j];
        const MEPoint quad[4] = {Along(live, from), Along(live, to), Along(last, from), Along(last, to)};
        DrawQuad(view, surface, quad, colour);
    }
    return true;
}

bool MESectionCellGrid::DrawRange(MEView& view, VTGALWin32& surface, std::int32_t firstStep, std::int32_t endStep)
{
    // The range excludes endStep; an empty range is valid and returns true.
    if (!m_usable || firstStep < 0 || endStep > m_steps || firstStep > endStep)
        return false;
    if (m_coloursDirty)
        ClassifyAll();
    for (std::int32_t s = firstStep; s < endStep; ++s) {
        // A swath line at the largest float marks a step that has no place.
        if (m_swathLines[static_cast<std::size_t>(s)].leftX == FLT_MAX ||
            m_swathLines[static_cast<std::size_t>(s) + 1].leftX == FLT_MAX)
            continue;
        // Sections are drawn one by one here, and neither the cell index nor the frame stamp is
        // involved.
        DrawStep(view, surface, s, false);
    }
    return true;
}

MEExtent MESectionCellGrid::GetExtent() const
{
    MEExtent extent;
    if (!m_usable)
        return extent;
    // Runs up to and including m_steps, because n steps lie between n + 1 lines.
    for (std::int32_t k = 0; k <= m_steps; ++k) {
        const SwathLine& line = m_swathLines[static_cast<std::size_t>(k)];
        extent.TakeIn(line.leftX, line.leftY);
        extent.TakeIn(line.rightX, line.rightY);
    }
    return extent;
}

// --- The coverage record ---

bool MESectionCellGrid::Store(MEByteSink& sink) const
{
    DebugPrintf("ME::Store\n");
    if (!sink.WriteI32(kVersion)) {
        DebugPrintf("MESectionCellGrid::Store Failed to write Version\n");
        return false;
    }
    if (!sink.WriteU8(m_coverageColour)) {
        DebugPrintf("MESectionCellGrid::WriteCoverageColorIndex failed\n");
        return false;
    }
    DebugPrintf("ME: NumPts=%d\n", m_steps);
    if (!sink.WriteI32(m_steps)) {
        DebugPrintf("MESectionCellGrid::WriteNumberOfPoints failed\n");
        return false;
    }
    bool ok = sink.WriteI32(m_legendCount);
    // The upper bound goes before the lower one, as ReadLegend expects; the section edges below
    // likewise go right before left.
    for (std::int32_t j = 0; ok && j < m_legendCount; ++j)
        ok = sink.WriteF32(m_legendUpper[j]) && sink.WriteF32(m_legendLower[j]) && sink.WriteU8(m_legendColour[j]);
    if (!ok) {
        DebugPrintf("MESectionCellGrid::WriteLegend failed\n");
        return false;
    }
    for (std::int32_t k = 0; ok && k <= m_steps; ++k) {
        const SwathLine& line = m_swathLines[static_cast<std::size_t>(k)];
        ok = sink.WriteF32(line.leftX) && sink.WriteF32(line.leftY) && sink.WriteF32(line.rightX) &&
             sink.WriteF32(line.rightY);
    }
    ok = ok && sink.WriteF32(m_lastPosition.x) && sink.WriteF32(m_lastPosition.y);
    if (!ok) {
        DebugPrintf("MESectionCellGrid::WritePoints failed\n");
        return false;
    }
    ok = sink.WriteI32(m_sections.count) && sink.WriteF32(m_sections.swathWidth);
    for (std::int32_t j = 0; ok && j < m_sections.count; ++j)
        ok = sink.WriteF32(m_sections.right[j]) && sink.WriteF32(m_sections.left[j]);
    if (!ok) {
        DebugPrintf("MESectionCellGrid::WriteSectionInterval failed\n");
        return false;
    }
    const std::size_t cells = static_cast<std::size_t>(m_steps) * m_sections.count;
    for (std::size_t i = 0; ok && i < cells; ++i)
        ok = sink.WriteF32(m_values[i]);
    if (!ok) {
        DebugPrintf("MESectionCellGrid::WriteValues failed\n");
        return false;
    }
    // The status bytes go out as they are, which makes their bit layout part of the record format.
    if (cells != 0 && !sink.Write(m_status.data(), cells)) {
        DebugPrintf("MESectionCellGrid::WriteColorInfo failed\n");
        return false;
    }
    return MECellGrid::Store(sink);
}

bool MESectionCellGrid::Load(MEByteSource& source)
{
    Clear();
    // Right after Clear this adds no step, because the sections are off and the first point is
    // pending; it just brings the last position to the live one.
    EndRun();
    DebugPrintf("ME::Load\n");
    std::int32_t version;
    bool ok = false;
    if (source.ReadI32(version)) {
        if (version == 1) {
            ok = LoadVersion1(source);
        } else if (version == 2) {
            ok = LoadVersion2(source);
        } else {
            DebugPrintf("MESectionCellGrid::Incompatible File\n");
        }
    }
    if (!ok) {
        Clear();
        return false;
    }
    // The statuses are worked out again from the loaded values and legend at the next draw. With
    // no first point pending, a new run continues after the loaded steps, behind a gap step.
    m_coloursDirty = true;
    m_firstPointPending = false;
    return true;
}

bool MESectionCellGrid::LoadVersion2(MEByteSource& source)
{
    // The chain stops at the first reader that fails. The point count comes early because the
    // later readers take their lengths from m_steps, and the base grid is handed it too.
    const bool ok = ReadCoverageColorIndex(source) && ReadNumberOfPoints(source) && ReadLegend(source) &&
                    ReadPoints(source) && ReadSectionInterval(source) && ReadValues(source) &&
                    ReadColorInfo(source) && MECellGrid::Load(source, m_steps);
    if (!ok)
        DebugPrintf("MESectionCellGrid::LoadVersion2 failed\n");
    return ok;
}

bool MESectionCellGrid::LoadVersion1(MEByteSource& source)
{
    const bool ok = ReadCoverageColorIndex(source) && ReadNumberOfPoints(source) && Read2DummyBools(source) &&
                    ReadLegend(source) && ReadPoints(source) && ReadSectionInterval(source) &&
                    ReadValues(source) && MECellGrid::Load(source, m_steps);
    // The first version kept no marks.
    const std::size_t cells = static_cast<std::size_t>(m_steps) * m_sections.count;
    // Classify keeps bit 0, so marks left in the array from earlier use would otherwise show on
    // the loaded steps. This is within bounds after a failed read too, as m_steps takes just
    // counts that passed the capacity check.
    for (std::size_t i = 0; i < cells; ++i)
        m_status[i] = static_cast<std::uint8_t>(m_status[i] & ~kMarkBit);
    if (!ok)
        DebugPrintf("MESectionCellGrid::LoadVersion1 failed\n");
    return ok;
}

bool MESectionCellGrid::ReadCoverageColorIndex(MEByteSource& source)
{
    if (source.ReadU8(m_coverageColour))
        return true;
    DebugPrintf("MESectionCellGrid::ReadCoverageColorIndex failed\n");
    return false;
}

bool MESectionCellGrid::ReadNumberOfPoints(MEByteSource& source)
{
    std::int32_t points;
    if (!source.ReadI32(points)) {
        DebugPrintf("MESectionCellGrid::ReadNumberOfPoints failed\n");
        return false;
    }
    DebugPrintf("ME: NumPts=%d MaxPts=%d\n", points, m_pointCapacity);
    // Checked before m_steps changes, since that count bounds all later writes into the arrays.
    if (points < 0 || points > m_pointCapacity) {
        DebugPrintf("MESectionCellGrid::ReadNumberOfPoints too many points\n");
        return false;
    }
    m_steps = points;
    return true;
}

bool MESectionCellGrid::Read2DummyBools(MEByteSource& source)
{
    std::uint8_t dummy[2];
    // Version 1 has two extra bytes between the point count and the legend; they are read to reach
    // the legend and then dropped.
    if (source.Read(dummy, sizeof dummy))
        return true;
    DebugPrintf("MESectionCellGrid::Read2DummyBools failed\n");
    return false;
}

bool MESectionCellGrid::ReadLegend(MEByteSource& source)
{
    std::int32_t count;
    // Zero entries are accepted, unlike in SetLegend, because a grid that was given no legend
    // stores a count of 0.
    bool ok = source.ReadI32(count) && count >= 0 && count <= kMaxLegend;
    for (std::int32_t j = 0; ok && j < count; ++j)
        ok = source.ReadF32(m_legendUpper[j]) && source.ReadF32(m_legendLower[j]) && source.ReadU8(m_legendColour[j]);
    if (!ok) {
        DebugPrintf("MESectionCellGrid::ReadLegend failed\n");
        return false;
    }
    m_legendCount = count;
    return true;
}

bool MESectionCellGrid::ReadPoints(MEByteSource& source)
{
    bool ok = true;
    for (std::int32_t k = 0; ok && k <= m_steps; ++k) {
        SwathLine& line = m_swathLines[static_cast<std::size_t>(k)];
        ok = source.ReadF32(line.leftX) && source.ReadF32(line.leftY) && source.ReadF32(line.rightX) &&
             source.ReadF32(line.rightY);
    }
    MEPoint last;
    ok = ok && source.ReadF32(last.x) && source.ReadF32(last.y);
    if (!ok) {
        DebugPrintf("MESectionCellGrid::ReadPoints failed\n");
        return false;
    }
    // Taken over after the whole block has been read. With the live position on the last point, no
    // live strip appears until one of them moves or a heading is given.
    m_lastPosition = m_livePosition = last;
    return true;
}

bool MESectionCellGrid::ReadSectionInterval(MEByteSource& source)
{
    std::int32_t count;
    float width;
    bool ok = source.ReadI32(count) && source.ReadF32(width);
    // The count has to match, as the value and status arrays are already sized for the grid's own
    // sections.
    if (ok && count != m_sections.count) {
        DebugPrintf("MESectionCellGrid::ReadSectionInterval Number of sections do not match\n");
        ok = false;
    }
    // With one section the stored width may differ; the grid keeps its own width, and the loaded
    // strips keep their stored lines.
    if (ok && count > 1 && Differs(width, m_sections.swathWidth)) {
        DebugPrintf("MESectionCellGrid::ReadSectionInterval swath width does not match\n");
        ok = false;
    }
    for (std::int32_t j = 0; ok && j < count; ++j) {
        float right;
        float left;
        ok = source.ReadF32(right) && source.ReadF32(left) && !Differs(right, m_sections.right[j]) &&
             !Differs(left, m_sections.left[j]);
    }
    if (!ok)
        DebugPrintf("MESectionCellGrid::ReadSectionInterval failed\n");
    return ok;
}

bool MESectionCellGrid::ReadValues(MEByteSource& source)
{
    const std::size_t cells = static_cast<std::size_t>(m_steps) * m_sections.count;
    bool ok = true;
    for (std::size_t i = 0; ok && i < cells; ++i)
        ok = source.ReadF32(m_values[i]);
    if (!ok)
        DebugPrintf("MESectionCellGrid::ReadValues failed\n");
    return ok;
}

bool MESectionCellGrid::ReadColorInfo(MEByteSource& source)
{
    const std::size_t cells = static_cast<std::size_t>(m_steps) * m_sections.count;
    // Of these bytes the mark and bit 7 last; the legend index and the not-drawn bit are replaced
    // at the next reclassification.
    if (cells == 0 || source.Read(m_status.data(), cells))
        return true;
    DebugPrintf("MESectionCellGrid::ReadColorInfo failed\n");
    return false;
}

void MESectionCellGrid::Dump() const
{
    MECellGrid::Dump();
    DebugPrintf("Number Of Sections:%d\n", m_sections.count);
    DebugPrintf("Points start at %p\n", static_cast<const void*>(m_swathLines.data()));
    DebugPrintf("Values start at %p\n", static_cast<const void*>(m_values.data()));
    // The 64-bit product keeps large step counts from overflowing, and an unusable grid with
    // capacity 0 reports 0 percent. 875 of 4375 steps give 20.
    const int percent =
        m_pointCapacity > 0 ? static_cast<int>(static_cast<std::int64_t>(m_steps) * 100 / m_pointCapacity) : 0;
    DebugPrintf("Points %d of %d %d%%\n", m_steps, m_pointCapacity, percent);
}
