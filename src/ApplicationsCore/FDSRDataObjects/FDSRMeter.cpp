#include "FDSRDataObjects/FDSRMeter.hpp"

#include <algorithm>

FDSRMeter::FDSRMeter(std::uint32_t equipmentId, std::uint32_t isVirtual, std::uint32_t meterId, std::uint32_t meterType,
                     std::uint32_t targetElement, std::uint32_t measuredElement, std::uint32_t meteredElement,
                     std::uint32_t controlElement, std::uint32_t presentationElement, std::int32_t busType,
                     std::int32_t representationTag, const std::string& unitDomainId, std::int32_t lastValue)
    : EquipmentId(equipmentId),
      MeterId(meterId),
      Virtual(isVirtual),
      MeterType(meterType),
      TargetElement(targetElement),
      MeasuredElement(measuredElement),
      MeteredElement(meteredElement),
      ControlElement(controlElement),
      PresentationElement(presentationElement),
      BusType(busType),
      RepresentationTag(representationTag),
      UnitDomainId(unitDomainId),
      LastValue(lastValue)
{
}

void FDSRMeter::AddSectionId(std::uint32_t sectionId)
{
    if (std::find(SectionIds.begin(), SectionIds.end(), sectionId) == SectionIds.end())
        SectionIds.push_back(sectionId);
}
