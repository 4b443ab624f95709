#pragma once

#include <string>

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// A straight guidance line: its two points in degrees, heading, shifts and
// how it was defined. No layer files.
class ABLineSpatialData : public RemovableMediaSpatialData {
public:
    explicit ABLineSpatialData(std::uint8_t isModified);

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    bool CompleteValues() override;

    std::string name;
    std::uint8_t active = 1;
    double aLatitude = 0.0;
    double aLongitude = 0.0;
    double bLatitude = 0.0;
    double bLongitude = 0.0;
    VariableNumber heading;
    DefinedTypeValue saveMethod;
    VariableNumber eastShift;
    VariableNumber northShift;
};
