#pragma once

#include <string>

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// A circle track (centre pivot): its centre in degrees, the driven radius
// offset, the radial heading and shift and how it was defined. No layer files.
class CircleTrackSpatialData : public RemovableMediaSpatialData {
public:
    explicit CircleTrackSpatialData(std::uint8_t isModified);

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    bool CompleteValues() override;

    double centerLatitude = 0.0;
    double centerLongitude = 0.0;
    VariableNumber radiusOffset;
    VariableNumber radialHeading;
    VariableNumber radialShift;
    DefinedTypeValue saveMethod;
    std::string name;
    std::uint8_t active = 1;
};
