#include "SpatialCatalog/FlagSessionSpatialItem.hpp"

LayerMoniker* FlagSessionSpatialItem::GetLayerMoniker()
{
    LayerMoniker* moniker = SpatialItem::GetLayerMoniker();
    if (moniker == nullptr || GetFlagMode() != FLAG_MODE_AREA)
        return moniker;
    moniker->SetFilesMask(LayerMoniker::kShapeFile | LayerMoniker::kDataFile);
    // One width column: the unit is listed once, however often the layer is lent.
    if (m_columnUnits.empty())
        m_columnUnits.push_back(SpatialData::FindUnit("m"));
    moniker->SetColumnUnits(&m_columnUnits);
    return moniker;
}
