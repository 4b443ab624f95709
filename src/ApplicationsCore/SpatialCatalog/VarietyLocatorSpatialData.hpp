#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// A variety locator map made elsewhere: its layer's codes are aliases of
// crop inputs. Only read from catalog files, never written.
class VarietyLocatorSpatialData : public RemovableMediaSpatialData {
public:
    VarietyLocatorSpatialData();

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    void ReadDataValue(const XMLPatternNode* element);
    // The first crop input read for an alias is kept.
    void ReadCropInputAlias(const XMLPatternNode* element);

    std::string dataPlaneID;
    std::map<std::uint32_t, BDC_ERID> cropInputAliases;
};
