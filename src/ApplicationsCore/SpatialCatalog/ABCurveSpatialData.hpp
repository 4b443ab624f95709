#pragma once

#include <cstdint>
#include <string>

#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// An AB curve: the line is its shape file; the record keeps its end points,
// heading, shifts and the number of segments.
class ABCurveSpatialData : public RemovableMediaSpatialData {
public:
    explicit ABCurveSpatialData(std::uint8_t isModified);

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    bool CompleteValues() override;

    std::string name;
    std::uint32_t numberOfSegments = 0;
    VariableNumber eastShift;
    VariableNumber northShift;
    VariableNumber aLatitude;
    VariableNumber aLongitude;
    VariableNumber bLatitude;
    VariableNumber bLongitude;
    VariableNumber heading;

private:
    static void AddPointElement(QBXMLWRTRElement* parent, const char* name, const VariableNumber& latitude,
                                const VariableNumber& longitude);
};
