#pragma once

#include <string>

#include "SpatialCatalog/FlagSessionSpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// The flags of one flag type set in one session, read only. Area flags
// (mode 2) have a data file whose one column is the width in metres.
class FlagSessionSpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    LayerMoniker* GetLayerMoniker() override;

    void GetFlagTypeRef(BDC_ERID& erid) const { erid = Read(&FlagSessionSpatialData::flagTypeRef); }
    std::int32_t GetFlagMode() const { return Read(&FlagSessionSpatialData::flagMode); }
    void GetSession(BDC_ERID& erid) const { erid = Read(&FlagSessionSpatialData::session); }
    std::string GetWidthDataPlaneID() const { return Read(&FlagSessionSpatialData::widthDataPlaneID); }

private:
    LayerMoniker::ColumnUnits m_columnUnits;
};
