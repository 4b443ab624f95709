#pragma once

#include <string>

#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

class Representation;
class UnitOfMeasure;

// A reference layer made elsewhere (yield or soil maps shown for
// orientation). Only read from catalog files, never written.
class ReferenceSpatialData : public RemovableMediaSpatialData {
public:
    ReferenceSpatialData();

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    void ReadDataValue(const XMLPatternNode* element);

    std::string name;
    std::string dataPlaneID;
    // Owned by the unit and representation catalogues.
    UnitOfMeasure* targetUnit = nullptr;
    Representation* representation = nullptr;
};
