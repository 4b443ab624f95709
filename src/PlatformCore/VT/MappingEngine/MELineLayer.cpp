/*
 * Collects points into lines or closed polygons in one segment grid and draws them from there. A
 * create command makes the grid, add commands append points, and an end command makes the next
 * point start a new part. Until a grid exists, commands that need it report failure and Draw does
 * nothing.
 */
#include "MappingEngine/MELineLayer.hpp"

#include "MappingEngine/MEView.hpp"

#include <new>

void MELineLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    switch (request.command) {
    case ME_CMD_CREATE_LINE_LAYER: OnNewLineLayer(request, reply); return;
    case ME_CMD_CREATE_POLYGON_LAYER: OnNewPolygonLayer(request, reply); return;
    case ME_CMD_END_LINE: OnEndLine(reply); return;
    case ME_CMD_ADD_POINT: OnAddPoint(request, reply); return;
    case ME_CMD_MOVE_POINT:
        if (m_grid)
            m_grid->MoveLastPoint(request.F32(16), request.F32(20));
        else
            reply.status |= MEP_EC_FAILED;
        return;
    case ME_CMD_CHANGE_LINE_STYLE: {
        if (!m_grid) {
            reply.status |= MEP_EC_FAILED;
            return;
        }
        const MELineStyle line = MELineStyle::FromRequest(request, 16);
        const MELineStyle closing = MELineStyle::FromRequest(request, 28);
        m_grid->SetStyles(&line, &closing, request.U32(40));
        return;
    }
    default: MELayer::HandleMessage(request, reply); return;
    }
}

void MELineLayer::MakeGrid(const MELineStyle& line, const MELineStyle* closing, float cellSize, std::int32_t cells,
                           std::int32_t intervals, std::int32_t points, MapEngineReply& reply)
{
    auto grid = std::unique_ptr<MESegmentCellGrid>(
        new (std::nothrow) MESegmentCellGrid(&line, closing, cellSize, cells, intervals, points));
    // The new grid takes the place of the old one only once it proves usable; on failure m_grid
    // stays as it was.
    if (grid && grid->IsUsable())
        m_grid = std::move(grid);
    else
        reply.status |= MEP_EC_FAILED;
}

void MELineLayer::OnNewLineLayer(const MapEngineRequest& request, MapEngineReply& reply)
{
    m_polygon = false;
    MakeGrid(MELineStyle::FromRequest(request, 16), nullptr, request.F32(28), request.I32(32), request.I32(36),
             request.I32(40), reply);
}

void MELineLayer::OnNewPolygonLayer(const MapEngineRequest& request, MapEngineReply& reply)
{
    m_polygon = true;
    const MELineStyle closing = MELineStyle::FromRequest(request, 28);
    // The closing style takes the 12 bytes from 28, so the cell size and the three capacities lie
    // 12 further on than in the line record: 40 instead of 28 for the cell size.
    MakeGrid(MELineStyle::FromRequest(request, 16), &closing, request.F32(40), request.I32(44), request.I32(48),
             request.I32(52), reply);
}

void MELineLayer::OnEndLine(MapEngineReply& reply)
{
    // Set before the polygon test because lines and polygons alike begin a new part with the next
    // point.
    m_newPart = true;
    if (!m_polygon)
        return;
    if (!m_grid) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    // An empty outline has no first point to close on (after ClearLayer the
    // grid still remembers the last part's).
    if (m_grid->GetPointsUsed() == 0)
        return;
    const MEPoint first = m_grid->GetFirstPoint();
    // The outline is closed by repeating its first point: after (0,0), (10,0), (10,10) a fourth
    // point (0,0) is added to the same part.
    if (!m_grid->AddPoint(first.x, first.y, false, false))
        reply.status |= MEP_EC_FAILED;
}

void MELineLayer::OnAddPoint(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (!m_grid) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    const float x = request.F32(16);
    const float y = request.F32(20);
    // The extent is widened before the grid is asked, so it covers a refused point too.
    m_extent.TakeIn(x, y);
    const bool ok = m_grid->AddPoint(x, y, m_newPart, false);
    m_newPart = false;
    if (!ok)
        reply.status |= MEP_EC_FAILED;
}

void MELineLayer::OnClearLayer(const MapEngineRequest&, MapEngineReply& reply)
{
    if (!m_grid) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    // Back to the empty extent, so the next point sets all four bounds instead of widening the old
    // ones. The grid object is kept, and points can be added without a new create.
    m_extent = MEExtent{};
    m_grid->Clear();
}

void MELineLayer::Draw(MEView& view, VTGALWin32& surface)
{
    if (!m_grid)
        return;
    // A line is left out only when the view is wide and the line has many points; a polygon is
    // drawn at any width.
    if (!m_polygon && view.GetVisibleWidth() >= kLongLineWidth && m_grid->GetPointsUsed() > kLongLinePoints)
        return;
    m_grid->Draw(view, surface);
}

void MELineLayer::Dump() const
{
    MELayer::Dump();
    if (m_grid)
        m_grid->Dump();
}
