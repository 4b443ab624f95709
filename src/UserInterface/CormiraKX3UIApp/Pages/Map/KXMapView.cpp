#include "CormiraKX3UIApp/Pages/Map/KXMapView.hpp"

#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"

namespace {

struct LayerRow {
    std::uint32_t bit;
    const char* name;
    std::int32_t argument;
};

// In the order the layers are added to the map.
constexpr LayerRow kLayers[] = {
    {0x0001, "GuidanceGridLayer", 3},
    {0x0002, "ExteriorBoundaryLayer", 7},
    {0x0004, "InteriorPassableBoundaryLayer", 7},
    {0x2000, "InteriorImpassableBoundaryLayer", 7},
    {0x0008, "CoverageLayer", 0},
    {0x0010, "GuidanceABLineLayer", 4},
    {0x0020, "GuidanceCircleLayer", 4},
    {0x0040, "GuidanceRecordedLineLayer", 5},
    {0x0080, "GuidancePredictedLineLayer", 6},
    {0x0100, "GuidanceExtensionLineLayer", 4},
    {0x0200, "Vehicle", 10},
    {0x0400, "ExteriorBoundaryPreviewLayer", 7},
    {0x0800, "InteriorPassableBoundaryPreviewLayer", 7},
    {0x4000, "InteriorImpassableBoundaryPreviewLayer", 7},
    {0x1000, "GuidanceIcon", 10},
};

struct Pair {
    std::uint32_t base;
    std::uint32_t preview;
};
constexpr Pair kPairs[] = {{0x0002, 0x0400}, {0x0004, 0x0800}, {0x2000, 0x4000}};

const char* LayerName(std::uint32_t bit)
{
    for (const LayerRow& row : kLayers)
        if (row.bit == bit)
            return row.name;
    return nullptr;
}

}  // namespace

KXMapView::KXMapView(const std::string& mapName, std::uint32_t visibleMask, std::uint32_t wantedMask)
    : m_mapName(mapName), m_proxy(MappingEngineProxyAPI::GetInstance()), m_wanted(wantedMask), m_visible(visibleMask)
{
    if (m_proxy != nullptr) {
        m_map = m_proxy->CreateMap(kMapWidth, kMapHeight, m_mapName.c_str());
        if (m_map != nullptr) {
            m_mapId = m_map->GetMapId();
            m_map->SetCursorVisibility(false, false);
        }
    }
    // A wanted preview layer means its base layer.
    for (const Pair& pair : kPairs)
        if ((m_wanted & pair.preview) != 0)
            m_wanted = (m_wanted & ~pair.preview) | pair.base;
}

KXMapView::~KXMapView()
{
    if (m_proxy != nullptr && m_map != nullptr)
        m_proxy->DeleteMap(m_map);
}

void KXMapView::ShowLayers(std::uint32_t bits)
{
    m_visible |= bits;
    Update();
}

void KXMapView::HideLayers(std::uint32_t bits)
{
    m_visible &= ~bits;
    Update();
}

Layer* KXMapView::FindLayer(const char* name) const
{
    return m_proxy != nullptr ? m_proxy->FindLayerByName(name) : nullptr;
}

bool KXMapView::SetLayerVisible(const char* name, bool on)
{
    if (m_map == nullptr)
        return false;
    Layer* layer = FindLayer(name);
    return layer != nullptr && m_map->SetLayerActive(*layer, on);
}

void KXMapView::Update()
{
    if (m_map == nullptr)
        return;
    ApplyPairs();
    if (m_created != m_wanted)
        AddLayers();
    if (m_visible != m_applied)
        ApplyVisibility();
    if (!m_positioned)
        Position();
}

void KXMapView::ApplyPairs()
{
    for (const Pair& pair : kPairs) {
        const std::uint32_t both = pair.base | pair.preview;
        const std::uint32_t applied = m_applied & both;
        const std::uint32_t visible = m_visible & both;
        if (applied < visible) {
            m_applied = pair.preview | (m_applied & ~pair.base);
            m_visible |= both;
        } else if (visible < applied) {
            m_visible &= ~both;
            m_applied = (m_applied | pair.base) & ~pair.preview;
        }
    }
}

void KXMapView::AddLayers()
{
    for (const LayerRow& row : kLayers) {
        if ((m_wanted & row.bit) == 0 || (m_created & row.bit) != 0)
            continue;
        Layer* layer = FindLayer(row.name);
        if (layer != nullptr && m_map->AddLayerToMap(*layer, row.argument)) {
            m_created |= row.bit;
            m_applied |= row.bit;
        }
    }
}

void KXMapView::ApplyVisibility()
{
    for (std::uint32_t bit = 0x0001; bit <= 0x4000; bit <<= 1) {
        if (((m_visible ^ m_applied) & bit) == 0)
            continue;
        const char* name = LayerName(bit);
        const bool on = (m_visible & bit) != 0;
        if (name != nullptr && SetLayerVisible(name, on))
            m_applied = on ? (m_applied | bit) : (m_applied & ~bit);
    }
}

void KXMapView::Position()
{
    auto* vehicle = dynamic_cast<MovingIconLayer*>(FindLayer("Vehicle"));
    if (vehicle == nullptr)
        return;
    if (vehicle->FollowIconPosition(m_mapId, 1) && vehicle->FollowIconHeading(m_mapId, 0))
        m_positioned = true;
}
