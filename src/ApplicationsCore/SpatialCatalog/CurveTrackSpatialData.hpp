#pragma once

#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// A recorded curved track: the line is its shape file, the record keeps the
// shifts and the reference point of the recording.
class CurveTrackSpatialData : public RemovableMediaSpatialData {
public:
    explicit CurveTrackSpatialData(std::uint8_t isModified);

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    bool CompleteValues() override;

    VariableNumber eastShift;
    VariableNumber northShift;
    VariableNumber referenceLatitude;
    VariableNumber referenceLongitude;
};
