#pragma once

#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// An item without layer files (AB lines, circle tracks, headlands): no
// geometry, no extent and no moniker to lend.
class FilelessSpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    std::int32_t GetGeometryType() const override { return 0; }
    Extent GetExtent() const override { return Extent(); }
    std::uint32_t SetExtent(const Extent&) override { return 0; }
    LayerMoniker* GetLayerMoniker() override { return nullptr; }
    bool ReleaseLayerMoniker(LayerMoniker*&) override { return false; }
};
