#include "FDSRDataObjects/FDSRSection.hpp"

#include <algorithm>

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

FDSRSection::FDSRSection() { Width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "ft", 0.0); }

FDSRSection::FDSRSection(std::int32_t equipmentId, bool isVirtual, std::uint32_t sectionId, const VariableNumber& width,
                         const FDSROffsets& offsets, std::uint32_t recordingStateElement, bool armed)
    : EquipmentId(equipmentId),
      SectionId(sectionId),
      Virtual(isVirtual),
      Width(width),
      RecordingStateElement(recordingStateElement),
      Offsets(offsets),
      Armed(armed)
{
}

void FDSRSection::AddMeterId(std::uint32_t meterId)
{
    if (std::find(MeterIds.begin(), MeterIds.end(), meterId) == MeterIds.end())
        MeterIds.push_back(meterId);
}
