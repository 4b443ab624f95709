#pragma once

#include <cstdint>
#include <vector>

#include "FDSRDataObjects/FDSROffsets.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// One switched and recorded unit of a documentation equipment.
struct FDSRSection {
    // Width 0 "ft", armed.
    FDSRSection();
    FDSRSection(std::int32_t equipmentId, bool isVirtual, std::uint32_t sectionId, const VariableNumber& width,
                const FDSROffsets& offsets, std::uint32_t recordingStateElement, bool armed);

    // Kept once, in the order added.
    void AddMeterId(std::uint32_t meterId);
    std::vector<std::uint32_t> GetMeterIds() const { return MeterIds; }

    std::int32_t EquipmentId = 0;
    std::uint32_t SectionId = 0;
    bool Virtual = false;
    VariableNumber Width;  // representation 26
    std::uint32_t RecordingStateElement = 0;
    FDSROffsets Offsets;
    bool Armed = true;
    std::vector<std::uint32_t> MeterIds;
};
