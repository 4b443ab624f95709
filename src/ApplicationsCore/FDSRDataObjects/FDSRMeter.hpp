#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One product channel of a documentation equipment, tied to its run-time
// elements by element numbers (0 where the meter has no such element).
struct FDSRMeter {
    FDSRMeter() = default;
    FDSRMeter(std::uint32_t equipmentId, std::uint32_t isVirtual, std::uint32_t meterId, std::uint32_t meterType,
              std::uint32_t targetElement, std::uint32_t measuredElement, std::uint32_t meteredElement,
              std::uint32_t controlElement, std::uint32_t presentationElement, std::int32_t busType,
              std::int32_t representationTag, const std::string& unitDomainId, std::int32_t lastValue);

    // Kept once, in the order added.
    void AddSectionId(std::uint32_t sectionId);

    std::uint32_t EquipmentId = 0;
    std::uint32_t MeterId = 0;
    std::uint32_t Virtual = 0;
    std::uint32_t MeterType = 0;
    std::vector<std::uint32_t> SectionIds;
    std::uint32_t TargetElement = 0;
    std::uint32_t MeasuredElement = 0;
    std::uint32_t MeteredElement = 0;
    std::uint32_t ControlElement = 0;
    std::uint32_t PresentationElement = 0;
    std::int32_t BusType = 3;
    std::int32_t RepresentationTag = 0;
    std::string UnitDomainId;
    std::int32_t LastValue = 0;
};
