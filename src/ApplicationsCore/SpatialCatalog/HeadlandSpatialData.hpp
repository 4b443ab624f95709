#pragma once

#include <string>

#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// A headland of a field's boundaries: its offset and how guidance uses it.
// No layer files.
class HeadlandSpatialData : public RemovableMediaSpatialData {
public:
    explicit HeadlandSpatialData(std::uint8_t isModified);

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    bool CompleteValues() override;

    std::string name;
    std::uint8_t useAsTurnPredictor = 0;
    std::uint8_t useDrivenExteriorHeadland = 0;
    VariableNumber headlandOffset;
};
