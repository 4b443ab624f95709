/*
 * Passes the item type and modified mark to SpatialData and defines the destructor.
 */
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

RemovableMediaSpatialData::RemovableMediaSpatialData(std::uint8_t type, std::uint8_t isModified)
    : SpatialData(type, isModified)
{
}

RemovableMediaSpatialData::~RemovableMediaSpatialData() = default;
