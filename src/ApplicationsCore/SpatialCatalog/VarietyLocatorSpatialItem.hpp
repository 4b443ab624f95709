#pragma once

#include <string>

#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"
#include "SpatialCatalog/VarietyLocatorSpatialData.hpp"

// A variety locator map: its layer's codes are aliases of crop inputs.
class VarietyLocatorSpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    // 1 and the crop input of the alias, or 0 when the alias is unknown.
    std::uint32_t GetCropInput(std::uint8_t alias, BDC_ERID& cropInput) const
    {
        Hold held(m_catalog);
        const auto& aliases = static_cast<const VarietyLocatorSpatialData*>(m_record)->cropInputAliases;
        const auto found = aliases.find(alias);
        if (found == aliases.end())
            return 0;
        cropInput = found->second;
        return 1;
    }
    std::string GetDataPlaneID() const { return Read(&VarietyLocatorSpatialData::dataPlaneID); }
};
