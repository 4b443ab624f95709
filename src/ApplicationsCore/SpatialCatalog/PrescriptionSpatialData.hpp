#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

class Representation;
class UnitOfMeasure;

// A prescription map made elsewhere: the rates are in its layer's columns;
// the record keeps what the codes mean, the units and the fallback rates.
// Only read from catalog files, never written.
class PrescriptionSpatialData : public RemovableMediaSpatialData {
public:
    PrescriptionSpatialData();

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    bool CompleteValues() override;
    void ReadDataValue(const XMLPatternNode* element);
    void ReadCropInputRef(const XMLPatternNode* element);
    // The first value read for an encoded value is kept.
    void ReadValueLookup(const XMLPatternNode* element);

    std::string dataPlaneID;
    std::string name;
    // Owned by the unit and representation catalogues.
    UnitOfMeasure* sourceUnit = nullptr;
    UnitOfMeasure* targetUnit = nullptr;
    Representation* representation = nullptr;
    VariableNumber outOfFieldRate;
    VariableNumber lossOfGPSRate;
    VariableNumber minimumRate;
    VariableNumber maximumRate;
    std::map<std::uint8_t, double> valueLookup;
    BDC_ERID cropInputRef;
};
