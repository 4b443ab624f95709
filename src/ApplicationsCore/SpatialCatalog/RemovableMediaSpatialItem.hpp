#pragma once

#include "SpatialCatalog/SpatialItem.hpp"

// The base of every item class of the catalog.
class RemovableMediaSpatialItem : public SpatialItem {
public:
    using SpatialItem::SpatialItem;
};
