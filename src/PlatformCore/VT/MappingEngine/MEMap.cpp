/*
 * Draws one map onto a surface and carries out the requests that change its layers, cursors and
 * view. The map owns no layers: a reference holds an id that is looked up in the engine at each
 * use, and one count on the layer, raised when the reference is added and lowered when it goes.
 * Draw paints from back to front: background, sky band, background raster, active references in
 * list order, cursors. Nothing here takes a lock; the engine holds its semaphore around both
 * requests and drawing.
 */
#include "MappingEngine/MEMap.hpp"

#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>
#include <cmath>

MELayer* MELayerRef::GetLayer() const
{
    // Looking the id up afresh means that a deleted layer shows as null and not as a dangling
    // pointer, so callers test the result.
    MEMapEngine* engine = MEMapEngine::GetEngine();
    return engine != nullptr ? engine->FindLayer(m_layerId) : nullptr;
}

MEMap::~MEMap()
{
    // Each reference gives back its count, or DeleteLayer would go on answering that the layer is
    // in use. The lookup needs a published engine, so the engine's destructor clears its maps
    // before its layers and before g_engine.
    for (const MELayerRef& ref : m_refs)
        if (MELayer* layer = ref.GetLayer())
            layer->RemoveReference();
}

MELayerRef* MEMap::FindRef(std::int32_t layerId)
{
    // The result points into m_refs and is good only until a reference is added, removed or
    // sorted.
    for (MELayerRef& ref : m_refs)
        if (ref.GetLayerId() == layerId)
            return &ref;
    return nullptr;
}

void MEMap::Draw(VTGALWin32& surface)
{
    const std::int32_t w = surface.GetWidth();
    const std::int32_t h = surface.GetHeight();
    // The background fill has to reach the whole surface, and the view needs the current size
    // before anything is projected through it.
    surface.SetClipRect(0, 0, w, h);
    m_view.SetSurfaceSize(w, h);
    m_view.Update();
    surface.FillRect(m_backgroundColour, 0, 0, w, h);
    if (m_view.GetViewMode() == MEView::VIEW_PERSPECTIVE)
        surface.FillRect(kSkyColour, 0, 0, w, MECamera::kSkyRows);
    MEMapEngine* engine = MEMapEngine::GetEngine();
    // The raster id belongs to the view class, not to this map, so all maps share it; 0 means
    // none. It is drawn before the references and so lies beneath them.
    if (const std::int32_t raster = MEView::GetBackgroundRasterLayer(); raster != 0 && engine != nullptr)
        if (MELayer* layer = engine->FindLayer(raster))
            layer->Draw(m_view, surface);
    for (const MELayerRef& ref : m_refs) {
        MELayer* layer = ref.GetLayer();
        if (layer == nullptr || !ref.IsActive())
            continue;
        // The clip is prepared anew for each layer; the full surface is set again after the loop,
        // so no layer's clip cuts the cursors.
        layer->PrepareClip(m_view, surface);
        layer->Draw(m_view, surface);
    }
    // The cursors go on top of everything, sky band included.
    surface.SetClipRect(0, 0, w, h);
    if (m_showVehicleCursor)
        DrawCursor(surface, m_vehicleLocation, m_vehicleHeading, true);
    if (m_showImplementCursor)
        DrawCursor(surface, m_implementLocation, m_implementHeading, false);
    surface.SetClipRect(0, 0, w, h);
}

// A bar as wide as the implement across the direction of travel and an
// eighth of that deep, ahead of the location; the vehicle's has an arrowhead.
void MEMap::DrawCursor(VTGALWin32& surface, MEPoint p, double heading, bool arrow)
{
    // Both cursors are sized by the implement width. With width 8, heading 0 and the location at
    // the origin, the bar's corners are (1,-4), (1,4), (0,-4) and (0,4), and the arrowhead runs
    // from x = 1 to its tip at (2,0).
    const double w = m_implementWidth;
    const double ux = std::cos(heading);
    const double uy = std::sin(heading);
    const double nx = uy;  // the right-hand normal
    const double ny = -ux;
    auto at = [&](double along, double across) {
        return MEPoint{static_cast<float>(p.x + along * ux + across * nx),
                       static_cast<float>(p.y + along * uy + across * ny)};
    };
    // Corners go front right, front left, back right, back left, so that neighbouring triples form
    // the two triangles of the bar.
    const MEPoint bar[4] = {at(w / 8, w / 2), at(w / 8, -w / 2), at(0, w / 2), at(0, -w / 2)};
    VTPoint screen[5];
    const int n = m_view.QuadToScreen(bar, screen);
    const std::int32_t h = surface.GetHeight();
    // One corner in rows 0 to h - 1 is enough to draw; with h = 480, row 479 counts and 480 does
    // not. Columns are not tested. When no corner qualifies, the arrowhead is left out too.
    bool rowVisible = false;
    for (int i = 0; i < n; ++i)
        rowVisible = rowVisible || (screen[i].y >= 0 && screen[i].y <= h - 1);
    if (!rowVisible)
        return;
    surface.AlphaBlendTriangle(kCursorColour, n, screen);
    // Walks round the edge of the bar; joining the corners in index order would draw the diagonal
    // from 1 to 2.
    static constexpr int kOutline[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& edge : kOutline)
        surface.Line(kCursorColour, screen[edge[0]].x, screen[edge[0]].y, screen[edge[1]].x, screen[edge[1]].y, 1,
                     0xFFFFFFFFu);
    if (!arrow)
        return;
    VTPoint tip{}, left{}, right{};
    // The arrowhead is drawn whole or not at all: one point without a screen position drops it,
    // while the bar stays.
    if (!m_view.WorldToScreen(at(w / 4, 0), tip) || !m_view.WorldToScreen(at(w / 8, w / 16), left) ||
        !m_view.WorldToScreen(at(w / 8, -w / 16), right))
        return;
    surface.AlphaBlendTriangle(kCursorColour, tip, left, right);
    surface.Line(kCursorColour, tip.x, tip.y, left.x, left.y, 1, 0xFFFFFFFFu);
    surface.Line(kCursorColour, tip.x, tip.y, right.x, right.y, 1, 0xFFFFFFFFu);
}

void MEMap::SetVehicleLocation(float x, float y)
{
    m_vehicleLocation = {x, y};
    // CenterOnMapExtent falls back on this point when no layer has an extent.
    m_view.SetPointOfInterest(x, y);
}

void MEMap::SetVehicleHeading(double heading)
{
    // Radians, counted from the +x axis towards +y, as the cosine and sine in DrawCursor need
    // them.
    m_vehicleHeading = heading;
    m_view.SetHeading(heading);
}

void MEMap::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    // Arguments start at byte 16 of the request, and the accessors take byte offsets: two floats
    // sit at 16 and 20, two flags at 16 and 17. Status bits are or-ed in, so one error does not
    // wipe out another.
    switch (request.command) {
    case ME_CMD_SET_VIEW_MODE: m_view.SetViewMode(request.I32(16)); break;
    case ME_CMD_SET_SCREEN_WIDTH: m_view.SetScreenWidth(request.F32(16)); break;
    case ME_CMD_SET_ZOOM: m_view.SetZoom(request.F32(16)); break;
    case ME_CMD_SET_CURSOR_VISIBILITY:
        m_showVehicleCursor = request.U8(16) != 0;
        m_showImplementCursor = request.U8(17) != 0;
        break;
    case ME_CMD_SET_VEHICLE_LOCATION: SetVehicleLocation(request.F32(16), request.F32(20)); break;
    case ME_CMD_SET_MAP_CURSOR_TYPE: m_mapCursorType = request.I16(16); break;
    case ME_CMD_SET_VEHICLE_POSITION: SetVehiclePosition(request); break;
    case ME_CMD_SET_VEHICLE_AND_IMPLEMENT_POSITION: SetVehicleAndImplementPosition(request); break;
    case ME_CMD_PAN: m_view.Pan(request.F32(16), request.F32(20)); break;
    case ME_CMD_SET_OFFSETS: m_view.SetOffsets(request.F32(16), request.F32(20)); break;
    case ME_CMD_ADD_LAYER_TO_MAP: AddLayerToMap(request.layerId, request.I32(16), reply); break;
    case ME_CMD_REMOVE_LAYER_FROM_MAP: RemoveLayerFromMap(request.layerId); break;
    case ME_CMD_SET_LAYER_ACTIVE: SetLayerActive(request.layerId, request.U8(16) != 0); break;
    case ME_CMD_SET_LAYER_ORDER: SetLayerOrder(request.layerId, request.I32(16)); break;
    case ME_CMD_RESET_BACKGROUND_COLOR: m_backgroundColour = kBackgroundColour; break;
    case ME_CMD_GET_MAP_EXTENT: {
        MEExtent extent;
        // The result is not tested: without a usable layer the reply carries the empty extent, and
        // no status bit is set.
        GetExtent(extent);
        reply.extent[0] = extent.minX;
        reply.extent[1] = extent.minY;
        reply.extent[2] = extent.maxX;
        reply.extent[3] = extent.maxY;
        break;
    }
    case ME_CMD_CENTER_ON_MAP_EXTENT: CenterOnMapExtent(); break;
    default: reply.status |= MEP_EC_UNKNOWN_COMMAND; break;
    }
}

void MEMap::SetVehiclePosition(const MapEngineRequest& request)
{
    // The width is taken even when the flag at 36 is set; that flag leaves heading and location as
    // they were.
    m_implementWidth = request.F32(32);
    if (request.U8(36) != 0)
        return;
    // The request carries a direction, x at 24 and y at 28, which need not have unit length: (0,
    // 2) gives pi/2, straight along +y.
    SetVehicleHeading(std::atan2(static_cast<double>(request.F32(28)), static_cast<double>(request.F32(24))));
    m_vehicleLocation = {request.F32(16), request.F32(20)};
}

void MEMap::SetVehicleAndImplementPosition(const MapEngineRequest& request)
{
    const float implementWidth = request.F32(52);
    m_implementWidth = implementWidth;
    if (request.U8(56) != 0)
        return;
    SetVehicleHeading(std::atan2(static_cast<double>(request.F32(28)), static_cast<double>(request.F32(24))));
    m_vehicleLocation = {request.F32(16), request.F32(20)};
    m_vehicleWidth = request.F32(32);
    // Width 0 leaves the implement's last heading and location in place.
    if (implementWidth != 0.0f) {
        m_implementHeading = std::atan2(static_cast<double>(request.F32(48)), static_cast<double>(request.F32(44)));
        m_implementLocation = {request.F32(36), request.F32(40)};
        m_implementWidth = implementWidth;
    }
}

void MEMap::AddLayerToMap(std::int32_t layerId, std::int32_t order, MapEngineReply& reply)
{
    MEMapEngine* engine = MEMapEngine::GetEngine();
    MELayer* layer = engine != nullptr ? engine->FindLayer(layerId) : nullptr;
    // One reference per layer and map: FindRef and RemoveLayerFromMap rely on an id appearing
    // once.
    if (layer != nullptr && FindRef(layerId) != nullptr) {
        reply.status |= MEP_EC_ALREADY_IN_MAP;
        return;
    }
    if (layer == nullptr) {
        reply.status |= MEP_EC_NOT_FOUND;
        return;
    }
    if (layer->GetLayerType() == ME_LAYER_RASTER_IMAGE) {
        // A raster gets no reference and no count; it replaces whichever raster was the
        // background.
        MEView::SetBackgroundRasterLayer(layerId);
    } else {
        m_refs.emplace_back(order, layerId);
        layer->AddReference();
        // Later entries are drawn over earlier ones. The stable sort keeps equal orders as they
        // stood: A at 5, B at 5, then C at 3 gives C, A, B.
        std::stable_sort(m_refs.begin(), m_refs.end(),
                         [](const MELayerRef& a, const MELayerRef& b) { return a.GetOrder() < b.GetOrder(); });
        if (layer->GetLayerType() != ME_LAYER_PATH)
            return;
    }
    // Reached for path and raster layers only. The engine is not null here, since the layer was
    // found through it.
    engine->UpdateActivePathLayers();
}

void MEMap::RemoveLayerFromMap(std::int32_t layerId)
{
    MEMapEngine* engine = MEMapEngine::GetEngine();
    MELayer* layer = engine != nullptr ? engine->FindLayer(layerId) : nullptr;
    if (layer == nullptr)
        return;
    if (layer->GetLayerType() == ME_LAYER_RASTER_IMAGE) {
        MEView::SetBackgroundRasterLayer(0);
    } else {
        const MELayerRef* ref = FindRef(layerId);
        if (ref == nullptr)
            return;
        layer->RemoveReference();
        // A copy is needed because ref points into m_refs: erase shifts elements while it
        // compares, and the value compared with would change under it.
        const MELayerRef removed = *ref;
        std::erase(m_refs, removed);
        if (layer->GetLayerType() != ME_LAYER_PATH)
            return;
    }
    engine->UpdateActivePathLayers();
}

void MEMap::SetLayerActive(std::int32_t layerId, bool active)
{
    MEMapEngine* engine = MEMapEngine::GetEngine();
    MELayer* layer = engine != nullptr ? engine->FindLayer(layerId) : nullptr;
    if (layer == nullptr)
        return;
    if (layer->GetLayerType() == ME_LAYER_RASTER_IMAGE) {
        MEView::SetBackgroundRasterLayer(active ? layerId : 0);
    } else {
        MELayerRef* ref = FindRef(layerId);
        if (ref == nullptr)
            return;
        ref->SetActive(active);
        if (layer->GetLayerType() != ME_LAYER_PATH)
            return;
    }
    engine->UpdateActivePathLayers();
}

void MEMap::SetLayerOrder(std::int32_t layerId, std::int32_t order)
{
    if (MELayerRef* ref = FindRef(layerId))
        ref->SetOrder(order);
}

bool MEMap::GetExtent(MEExtent& extent) const
{
    extent = MEExtent{};
    bool taken = false;
    for (const MELayerRef& ref : m_refs) {
        const MELayer* layer = ref.GetLayer();
        if (layer == nullptr || !ref.IsActive())
            continue;
        const MEExtent& e = layer->GetExtent();
        const float width = e.maxX - e.minX;
        const float height = e.maxY - e.minY;
        // One side above zero is enough, so a level line from (10,5) to (30,5) counts while a
        // single point does not. The upper bounds keep out extents that were never filled.
        if ((width > 0.0f || height > 0.0f) && width < MEExtent::kEmpty && height < MEExtent::kEmpty) {
            extent.TakeIn(e.minX, e.minY);
            extent.TakeIn(e.maxX, e.maxY);
            taken = true;
        }
    }
    return taken;
}

void MEMap::CenterOnMapExtent()
{
    MEExtent extent;
    if (GetExtent(extent)) {
        // The middle of the box: (10,20) to (30,60) gives (20,40).
        m_view.SetCenter((extent.minX + extent.maxX) * 0.5f, (extent.minY + extent.maxY) * 0.5f);
    } else {
        const MEPoint& poi = m_view.GetParams().pointOfInterest;
        m_view.SetCenter(poi.x, poi.y);
    }
}

void MEMap::UpdateActivePathLayer()
{
    // The loop does not stop at the first match: a later path layer replaces an earlier one, and
    // each active one has its thumbnail invalidated.
    std::int32_t active = 0;
    for (const MELayerRef& ref : m_refs) {
        MELayer* layer = ref.GetLayer();
        if (layer == nullptr || !ref.IsActive() || layer->GetLayerType() != ME_LAYER_PATH)
            continue;
        active = ref.GetLayerId();
        layer->InvalidateThumbnail();
    }
    m_view.SetActivePathLayer(active);
}

void MEMap::Dump() const
{
    DebugPrintf("\nMap\n-----------------------------\n");
    DebugPrintf("ShowVehicleCursor %s\n", m_showVehicleCursor ? "True" : "False");
    DebugPrintf("ShowImplementCursor %s\n", m_showImplementCursor ? "True" : "False");
    DebugPrintf("ImplementWidth %0.2f\n", static_cast<double>(m_implementWidth));
    DebugPrintf("MapCursorType %d\n", m_mapCursorType);
    DebugPrintf("Vehicle Location (%0.2f,%0.2f)\n", static_cast<double>(m_vehicleLocation.x),
                static_cast<double>(m_vehicleLocation.y));
    // The factor is 180 / pi, so a heading of 1.5708 prints as 90.00.
    DebugPrintf("Vehicle Heading %0.2f degrees\n", m_vehicleHeading * 57.29577951308232);
    DebugPrintf("BackgroundColor %d\n", m_backgroundColour);
    DebugPrintf("RasterLayerId %d\n", m_rasterLayerId);
    DebugPrintf("MapCursorType %d\n", m_mapCursorType);
    DebugPrintf("View\n-----------------------------\n");
    m_view.Dump();
    DebugPrintf("Layers\n-----------------------------\n");
    for (const MELayerRef& ref : m_refs)
        if (const MELayer* layer = ref.GetLayer())
            DebugPrintf("   %s %s\n", layer->GetName(), ref.IsActive() ? "(Active)" : "");
}
