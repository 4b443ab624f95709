/*
 * Gives typed access to a headland record through the inherited Read and Write helpers, holding no
 * values itself. The name and flag setters return nothing, while the offset setter reports a
 * result. Geometry, extent and moniker are the empty answers of FilelessSpatialItem.
 */
#pragma once

#include <string>

#include "SpatialCatalog/FilelessSpatialItem.hpp"
#include "SpatialCatalog/HeadlandSpatialData.hpp"

// A headland of a field's boundaries.
class HeadlandSpatialItem : public FilelessSpatialItem {
public:
    using FilelessSpatialItem::FilelessSpatialItem;

    std::string GetName() const { return Read(&HeadlandSpatialData::name); }
    void SetName(const std::string& name) { Write(&HeadlandSpatialData::name, name); }
    std::uint8_t GetUseAsTurnPredictor() const { return Read(&HeadlandSpatialData::useAsTurnPredictor); }
    // The byte is passed on as given; the catalog file later tells only zero from nonzero.
    void SetUseAsTurnPredictor(std::uint8_t value) { Write(&HeadlandSpatialData::useAsTurnPredictor, value); }
    std::uint8_t GetUseDrivenExteriorHeadland() const { return Read(&HeadlandSpatialData::useDrivenExteriorHeadland); }
    void SetUseDrivenExteriorHeadland(std::uint8_t value)
    {
        Write(&HeadlandSpatialData::useDrivenExteriorHeadland, value);
    }
    VariableNumber GetHeadlandOffset() const { return Read(&HeadlandSpatialData::headlandOffset); }
    bool SetHeadlandOffset(const VariableNumber& value)
    {
        return WriteWhenValid(&HeadlandSpatialData::headlandOffset, value);
    }
};
