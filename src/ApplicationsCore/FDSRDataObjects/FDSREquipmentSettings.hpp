#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FDSRDataObjects/FDSRMeter.hpp"
#include "FDSRDataObjects/FDSRMeterTotalsLink.hpp"
#include "FDSRDataObjects/FDSROffsets.hpp"
#include "FDSRDataObjects/FDSRSection.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Widths, offsets, meters, sections and totals links of one documentation
// equipment. The meters, sections and links are placed in the partition and
// owned here; the lists themselves are on the heap.
class FDSREquipmentSettings {
public:
    using MeterList = std::vector<FDSRMeter*>;
    using SectionList = std::vector<FDSRSection*>;
    using TotalsLinkList = std::vector<FDSRMeterTotalsLink*>;
    using CoincidingMap = std::map<std::uint32_t, std::vector<std::uint32_t>>;

    explicit FDSREquipmentSettings(MemoryPartition* partition);
    FDSREquipmentSettings(const FDSREquipmentSettings&) = delete;
    FDSREquipmentSettings& operator=(const FDSREquipmentSettings& other);
    ~FDSREquipmentSettings();

    FDSRMeter* FindMeter(std::uint32_t meterId) const;
    FDSRSection* FindSection(std::uint32_t sectionId) const;
    FDSRMeterTotalsLink* FindTotalsLink(std::uint32_t totalsId) const;

    // Each returns the new record, or null (the list unchanged) when the
    // partition has no room.
    FDSRMeter* AddMeter();
    FDSRMeter* AddMeter(std::uint32_t equipmentId, std::uint32_t isVirtual, std::uint32_t meterId,
                        std::uint32_t meterType, std::uint32_t targetElement, std::uint32_t measuredElement,
                        std::uint32_t meteredElement, std::uint32_t controlElement, std::uint32_t presentationElement,
                        std::int32_t busType, std::int32_t representationTag, const std::string& unitDomainId,
                        std::int32_t lastValue);
    // Filed as a lead section, or under the lead section it coincides with.
    FDSRSection* AddSection(std::int32_t equipmentId, bool isVirtual, std::uint32_t sectionId,
                            const VariableNumber& width, const FDSROffsets& offsets,
                            std::uint32_t recordingStateElement, bool armed);
    // A default section, in the section list only.
    FDSRSection* AddSection();
    FDSRMeterTotalsLink* AddTotalsLink();
    FDSRMeterTotalsLink* AddTotalsLink(std::uint32_t equipmentId, std::uint32_t totalsId);

    // False when either position is outside the list.
    bool SwapMeters(std::size_t first, std::size_t second);
    // Releases the meter; false when there is none with that id.
    bool RemoveMeter(std::uint32_t meterId);
    // Releases the section; sections that coincided with it are filed again.
    void RemoveSection(std::uint32_t sectionId);

    const MeterList& GetMeterList() const { return m_meters; }
    const SectionList& GetSectionList() const { return m_sections; }
    const SectionList& GetLeadSectionList() const { return m_leadSections; }
    const CoincidingMap& GetCoincidingSections() const { return m_coinciding; }
    const TotalsLinkList& GetTotalsLinkList() const { return m_totalsLinks; }
    MemoryPartition* GetPartition() const { return m_partition; }

    VariableNumber WorkingWidth;          // representation 26, "mm"
    VariableNumber ImplementLength;       // representation 164, "mm"
    VariableNumber FirstInlineDistance;   // representation 167, "mm"
    VariableNumber SecondInlineDistance;  // representation 165, "mm": the inline front offset
    VariableNumber LateralDistance;       // representation 173, "mm": the lateral receiver offset
    VariableNumber SecondWidth;           // representation 88, "mm"
    std::int16_t Count = 0;
    FDSROffsets ImplementOffsets;
    DefinedTypeValue ConnectionType;
    DefinedTypeValue FirstInlineDistanceType;
    DefinedTypeValue SecondInlineDistanceType;
    DefinedTypeValue LateralDistanceType;
    std::uint32_t LoggingFrequency = 1;
    std::uint32_t ControlFrequency = 1;
    VariableNumber TimeValue;  // representation 15, "sec"
    bool SwathCapable = false;
    std::uint16_t ManufacturerCode = 0;

private:
    void FileSection(FDSRSection* section);
    void ReleaseSection(FDSRSection* section);

    MemoryPartition* m_partition;
    MeterList m_meters;
    SectionList m_sections;
    SectionList m_leadSections;
    CoincidingMap m_coinciding;
    TotalsLinkList m_totalsLinks;
};
