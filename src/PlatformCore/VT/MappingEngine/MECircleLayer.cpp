/*
 * Keeps circle tracks around the point m_ax, m_ay in two grids: m_selected holds the chosen track
 * alone, m_allLines a run of neighbouring tracks that grows with each Draw. Create makes both
 * grids and starts the run at the selected track; modify restarts it there. m_nextInward and
 * m_nextOutward are the tracks to add next at either end of the run. Either grid can be null after
 * a failed create, so each use tests for that.
 */
#include "MappingEngine/MECircleLayer.hpp"

#include "MappingEngine/MEView.hpp"
#include "NRVUtilities/NumericHelpers.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <cmath>
#include <new>
#include <numbers>

namespace {

std::unique_ptr<MESegmentCellGrid> MakeGrid(const MELineStyle& style, float cellSize, std::int32_t cells,
                                            std::int32_t intervals, std::int32_t points)
{
    auto grid = std::unique_ptr<MESegmentCellGrid>(
        new (std::nothrow) MESegmentCellGrid(&style, nullptr, cellSize, cells, intervals, points));
    // Null stands for a failed allocation as well as for a grid that reports itself unusable, so
    // callers need one test.
    if (!grid || !grid->IsUsable())
        return nullptr;
    return grid;
}

}  // namespace

std::int32_t MECircleLayer::StepFor(float radius)
{
    // The ratio is taken in single precision: a radius of 0.1 then gives
    // acos(-1), half a turn.
    const float ratio = 0.2f / radius;
    // For radius 10 the ratio is 0.02 and acos(0.98) about 0.2003 rad, which gives a step of 114
    // tenths of a degree.
    const double angle = std::acos(1.0 - static_cast<double>(ratio)) / std::numbers::pi * 1800.0;
    // Below 0.1 the cosine leaves [-1, 1]; such a small circle gets the
    // finest step the rule allows.
    std::int32_t step = angle >= 1.0 && angle < 3600.0 ? static_cast<std::int32_t>(angle) : 1;
    // The step is at least 1 here, as a NaN angle fails the test above, so the division holds.
    // 3600 / 8 is 450 but 3600 / 7 is 514: steps 1 to 7 all end as 7.
    if (3600 / step >= 501)
        step = 7;
    return step;
}

void MECircleLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    switch (request.command) {
    case ME_CMD_CREATE_CIRCLE_LAYER: OnCreate(request, reply); return;
    case ME_CMD_MODIFY_CIRCLE_LAYER: OnModify(request); return;
    case ME_CMD_SELECT_LINE: OnSelectLine(request.I32(16)); return;
    default: MELayer::HandleMessage(request, reply); return;
    }
}

void MECircleLayer::ComputeLastLine()
{
    // Outer radius 100 with spacing 12 gives 8.33 and so track 8. A spacing of 0 gives infinity or
    // NaN, which ends as 0 like a negative quotient. The upper limit leaves room for m_lastLine +
    // 1 in GenerateLazily.
    const double last = static_cast<double>(m_outerRadius) / m_spacing;
    m_lastLine = last >= 0.0 && last < 2147483647.0 ? static_cast<std::int32_t>(last) : 0;
}

void MECircleLayer::RestartAt(std::int32_t line)
{
    if (m_allLines)
        m_allLines->Clear();
    // The line itself belongs to the inward side: from 5, inward takes 5, 4, 3 and outward 6, 7,
    // 8, so none is built twice. INT32_MAX stays as it is because adding 1 would overflow.
    m_nextInward = line;
    m_nextOutward = line == INT32_MAX ? line : line + 1;
}

void MECircleLayer::OnCreate(const MapEngineRequest& request, MapEngineReply& reply)
{
    m_ax = request.F32(16);
    m_ay = request.F32(20);
    m_bx = request.F32(24);
    m_by = request.F32(28);
    m_stored = request.F32(32);
    m_spacing = request.F32(36);
    m_innerRadius = request.F32(40);
    m_outerRadius = request.F32(44);
    m_selectedStyle = MELineStyle::FromRequest(request, 48);
    m_otherStyle = MELineStyle::FromRequest(request, 60);
    m_xFactor = request.F32(72);
    m_yFactor = request.F32(76);
    ComputeLastLine();
    m_allLines = MakeGrid(m_otherStyle, request.F32(80), request.I32(84), request.I32(88), request.I32(92));
    m_selected = MakeGrid(m_selectedStyle, request.F32(80), kSelectedCells, kSelectedIntervals, kSelectedPoints);
    if (!m_allLines || !m_selected)
        reply.status |= MEP_EC_FAILED;
    RestartAt(m_selectedLine);
    BuildSelectedLine();
}

void MECircleLayer::OnModify(const MapEngineRequest& request)
{
    m_ax = request.F32(16);
    m_ay = request.F32(20);
    m_bx = request.F32(24);
    m_by = request.F32(28);
    // This record has no m_stored value and no styles, so the spacing is at 32, not at 36 as in
    // the create record.
    m_spacing = request.F32(32);
    m_innerRadius = request.F32(36);
    m_outerRadius = request.F32(40);
    m_xFactor = request.F32(44);
    m_yFactor = request.F32(48);
    ComputeLastLine();
    RestartAt(m_selectedLine);
}

void MECircleLayer::OnSelectLine(std::int32_t line)
{
    // The run grows only at its ends. With tracks 3 to 8 built these are 2 and 9: selecting 5
    // keeps the run, selecting 12 clears it and starts again at 12.
    if (line < m_nextInward || line > m_nextOutward)
        RestartAt(line);
    m_selectedLine = line;
    BuildSelectedLine();
}

void MECircleLayer::BuildSelectedLine()
{
    if (!m_selected)
        return;
    m_selected->Clear();
    BuildLine(*m_selected, m_selectedLine);
}

bool MECircleLayer::BuildLine(MESegmentCellGrid& grid, std::int32_t line) const
{
    const float r = m_innerRadius + static_cast<float>(line) * m_spacing;
    const std::int32_t step = StepFor(r);
    const double rx = static_cast<double>(m_xFactor) * r;
    const double ry = static_cast<double>(m_yFactor) * r;
    for (std::int32_t a = 0; a < 3600; a += step) {
        const double c = SinCosTenthDegree(a, 1) / 1024.0;
        const double s = SinCosTenthDegree(a, 0) / 1024.0;
        if (!grid.AddPoint(static_cast<float>(m_ax + c * rx), static_cast<float>(m_ay + s * ry), a == 0, true))
            return false;
    }
    // The step need not divide 3600: with 114 the loop ends at 3534, so the ring is closed by a
    // point at angle 0.
    return grid.AddPoint(static_cast<float>(m_ax + rx), m_ay, false, true);
}

void MECircleLayer::GenerateLazily()
{
    if (!m_allLines)
        return;
    // A refused line means the grid is full: that direction is done rather
    // than retried (and half added again) every frame.
    for (std::int32_t n = 0; n < kLinesPerFrame && m_nextInward >= 0; ++n) {
        if (!BuildLine(*m_allLines, m_nextInward)) {
            m_nextInward = -1;
            break;
        }
        --m_nextInward;
    }
    // Each direction has its own allowance, so one frame can add twice kLinesPerFrame tracks.
    for (std::int32_t n = 0; n < kLinesPerFrame && m_nextOutward <= m_lastLine; ++n) {
        if (!BuildLine(*m_allLines, m_nextOutward)) {
            m_nextOutward = m_lastLine + 1;
            break;
        }
        ++m_nextOutward;
    }
}

void MECircleLayer::Draw(MEView& view, VTGALWin32& surface)
{
    GenerateLazily();
    // At width 200 and spacing 20 the quotient is 10 and the other tracks are left out, though
    // their generation goes on. The selected track is drawn last and so lies on top.
    if (m_allLines && view.GetVisibleWidth() / m_spacing < kMaxSpacings)
        m_allLines->Draw(view, surface);
    if (m_selected)
        m_selected->Draw(view, surface);
}

void MECircleLayer::Dump() const
{
    MELayer::Dump();
    DebugPrintf("A(%0.2f,%0.2f)\n", static_cast<double>(m_ax), static_cast<double>(m_ay));
    DebugPrintf("B(%0.2f,%0.2f)\n", static_cast<double>(m_bx), static_cast<double>(m_by));
    DebugPrintf("Spacing %0.2f\n", static_cast<double>(m_spacing));
    DebugPrintf("InnerRadius %0.2f\n", static_cast<double>(m_innerRadius));
    DebugPrintf("OuterRadius %0.2f\n", static_cast<double>(m_outerRadius));
    DebugPrintf("Selected Line %d\n", m_selectedLine);
    DebugPrintf("XFactor %f\n", static_cast<double>(m_xFactor));
    DebugPrintf("YFactor %f\n", static_cast<double>(m_yFactor));
    if (m_allLines)
        m_allLines->Dump();
    if (m_selected)
        m_selected->Dump();
}
