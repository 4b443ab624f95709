#include "FDSRDataObjects/FDSREquipmentSettings.hpp"

#include <algorithm>
#include <utility>

#include "FDSRDataObjects/FDSRKeyedList.hpp"
#include "FDSRDataObjects/FDSRPlacement.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

namespace {

auto MeterKey = [](const FDSRMeter& meter) { return meter.MeterId; };
auto SectionKey = [](const FDSRSection& section) { return section.SectionId; };
auto TotalsKey = [](const FDSRMeterTotalsLink& link) { return link.TotalsId; };

// A section's lateral offset and width in metres; false when either is
// missing or not a length.
bool MetresOf(const FDSRSection& section, double& offset, double& width)
{
    return section.Offsets.LateralOffset.IsValid() && section.Width.IsValid() &&
           section.Offsets.LateralOffset.GetValueInUnit(&offset, "m") == SC_SUCCESS &&
           section.Width.GetValueInUnit(&width, "m") == SC_SUCCESS;
}

template <typename T>
void Append(std::vector<T*>& list, T* record)
{
    if (record != nullptr)
        list.push_back(record);
}

}  // namespace

FDSREquipmentSettings::FDSREquipmentSettings(MemoryPartition* partition) : m_partition(partition)
{
    WorkingWidth.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "mm", 0.0);
    ImplementLength.SetValueWithUnitId(FDSR_REP_IMPLEMENT_LENGTH, "mm", 0.0);
    FirstInlineDistance.SetValueWithUnitId(FDSR_REP_FIRST_INLINE_DISTANCE, "mm", 0.0);
    SecondInlineDistance.SetValueWithUnitId(FDSR_REP_INLINE_FRONT_OFFSET, "mm", 0.0);
    LateralDistance.SetValueWithUnitId(FDSR_REP_LATERAL_DISTANCE, "mm", 0.0);
    SecondWidth.SetValueWithUnitId(FDSR_REP_SECOND_WIDTH, "mm", 0.0);
    TimeValue.SetValueWithUnitId(FDSR_REP_TIME_VALUE, "sec", 0.0);
    ConnectionType.SetValue(FDSR_DT_CONNECTION_TYPE, FDSR_MEMBER_CONNECTION_DEFAULT);
    FirstInlineDistanceType.SetValue(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT);
    SecondInlineDistanceType.SetValue(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT);
    LateralDistanceType.SetValue(FDSR_DT_LATERAL_DIRECTION, FDSR_MEMBER_LATERAL_DEFAULT);
}

FDSREquipmentSettings::~FDSREquipmentSettings()
{
    for (FDSRMeter* meter : m_meters)
        FDSRPlacementDelete(meter, m_partition);
    for (FDSRSection* section : m_sections)
        FDSRPlacementDelete(section, m_partition);
    for (FDSRMeterTotalsLink* link : m_totalsLinks)
        FDSRPlacementDelete(link, m_partition);
}

FDSRMeter* FDSREquipmentSettings::FindMeter(std::uint32_t meterId) const
{
    return FDSRFindByKey(m_meters, meterId, MeterKey);
}

FDSRSection* FDSREquipmentSettings::FindSection(std::uint32_t sectionId) const
{
    return FDSRFindByKey(m_sections, sectionId, SectionKey);
}

FDSRMeterTotalsLink* FDSREquipmentSettings::FindTotalsLink(std::uint32_t totalsId) const
{
    return FDSRFindByKey(m_totalsLinks, totalsId, TotalsKey);
}

FDSRMeter* FDSREquipmentSettings::AddMeter()
{
    FDSRMeter* meter = FDSRPlacementNew<FDSRMeter>(m_partition);
    Append(m_meters, meter);
    return meter;
}

FDSRMeter* FDSREquipmentSettings::AddMeter(std::uint32_t equipmentId, std::uint32_t isVirtual, std::uint32_t meterId,
                                           std::uint32_t meterType, std::uint32_t targetElement,
                                           std::uint32_t measuredElement, std::uint32_t meteredElement,
                                           std::uint32_t controlElement, std::uint32_t presentationElement,
                                           std::int32_t busType, std::int32_t representationTag,
                                           const std::string& unitDomainId, std::int32_t lastValue)
{
    FDSRMeter* meter = FDSRPlacementNew<FDSRMeter>(
        m_partition, equipmentId, isVirtual, meterId, meterType, targetElement, measuredElement, meteredElement,
        controlElement, presentationElement, busType, representationTag, unitDomainId, lastValue);
    Append(m_meters, meter);
    return meter;
}

FDSRSection* FDSREquipmentSettings::AddSection(std::int32_t equipmentId, bool isVirtual, std::uint32_t sectionId,
                                               const VariableNumber& width, const FDSROffsets& offsets,
                                               std::uint32_t recordingStateElement, bool armed)
{
    FDSRSection* section = FDSRPlacementNew<FDSRSection>(m_partition, equipmentId, isVirtual, sectionId, width, offsets,
                                                         recordingStateElement, armed);
    if (section == nullptr)
        return nullptr;
    m_sections.push_back(section);
    FileSection(section);
    return section;
}

FDSRSection* FDSREquipmentSettings::AddSection()
{
    FDSRSection* section = FDSRPlacementNew<FDSRSection>(m_partition);
    Append(m_sections, section);
    return section;
}

FDSRMeterTotalsLink* FDSREquipmentSettings::AddTotalsLink() { return AddTotalsLink(0, 0); }

FDSRMeterTotalsLink* FDSREquipmentSettings::AddTotalsLink(std::uint32_t equipmentId, std::uint32_t totalsId)
{
    FDSRMeterTotalsLink* link = FDSRPlacementNew<FDSRMeterTotalsLink>(m_partition);
    if (link == nullptr)
        return nullptr;
    link->EquipmentId = equipmentId;
    link->TotalsId = totalsId;
    m_totalsLinks.push_back(link);
    return link;
}

bool FDSREquipmentSettings::SwapMeters(std::size_t first, std::size_t second)
{
    if (first >= m_meters.size() || second >= m_meters.size())
        return false;
    std::swap(m_meters[first], m_meters[second]);
    return true;
}

// Sections that lie on top of each other (same lateral offset and width) are
// recorded once: the first is the lead, the others are listed under it.
bool FDSREquipmentSettings::RemoveMeter(std::uint32_t meterId)
{
    auto it = std::find_if(m_meters.begin(), m_meters.end(),
                           [meterId](const FDSRMeter* meter) { return meter->MeterId == meterId; });
    if (it == m_meters.end())
        return false;
    FDSRPlacementDelete(*it, m_partition);
    m_meters.erase(it);
    return true;
}

void FDSREquipmentSettings::FileSection(FDSRSection* section)
{
    double offset = 0.0;
    double width = 0.0;
    if (MetresOf(*section, offset, width)) {
        for (FDSRSection* lead : m_leadSections) {
            double leadOffset = 0.0;
            double leadWidth = 0.0;
            if (MetresOf(*lead, leadOffset, leadWidth) && leadOffset == offset && leadWidth == width) {
                m_coinciding[lead->SectionId].push_back(section->SectionId);
                return;
            }
        }
    }
    m_leadSections.push_back(section);
    m_coinciding[section->SectionId];
}

void FDSREquipmentSettings::ReleaseSection(FDSRSection* section) { FDSRPlacementDelete(section, m_partition); }

void FDSREquipmentSettings::RemoveSection(std::uint32_t sectionId)
{
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [sectionId](const FDSRSection* s) { return s->SectionId == sectionId; });
    if (it == m_sections.end())
        return;
    FDSRSection* section = *it;
    m_sections.erase(it);

    auto lead = std::find(m_leadSections.begin(), m_leadSections.end(), section);
    if (lead != m_leadSections.end()) {
        m_leadSections.erase(lead);
        std::vector<std::uint32_t> followers;
        auto entry = m_coinciding.find(sectionId);
        if (entry != m_coinciding.end()) {
            followers = std::move(entry->second);
            m_coinciding.erase(entry);
        }
        for (std::uint32_t follower : followers) {
            if (FDSRSection* next = FindSection(follower))
                FileSection(next);
        }
    } else {
        for (auto& [leadId, ids] : m_coinciding)
            ids.erase(std::remove(ids.begin(), ids.end(), sectionId), ids.end());
    }
    ReleaseSection(section);
}

FDSREquipmentSettings& FDSREquipmentSettings::operator=(const FDSREquipmentSettings& other)
{
    if (this == &other)
        return *this;
    WorkingWidth = other.WorkingWidth;
    ImplementLength = other.ImplementLength;
    SecondWidth = other.SecondWidth;
    Count = other.Count;
    ImplementOffsets = other.ImplementOffsets;
    LoggingFrequency = other.LoggingFrequency;
    ControlFrequency = other.ControlFrequency;
    TimeValue = other.TimeValue;
    ConnectionType = other.ConnectionType;
    SwathCapable = other.SwathCapable;
    ManufacturerCode = other.ManufacturerCode;
    FirstInlineDistance = other.FirstInlineDistance;
    FirstInlineDistanceType = other.FirstInlineDistanceType;
    SecondInlineDistance = other.SecondInlineDistance;
    SecondInlineDistanceType = other.SecondInlineDistanceType;
    LateralDistance = other.LateralDistance;
    LateralDistanceType = other.LateralDistanceType;

    FDSRAssignByKey(
        m_meters, other.m_meters, MeterKey, [this](std::uint32_t) { return AddMeter(); },
        [this](FDSRMeter* meter) { FDSRPlacementDelete(meter, m_partition); });
    FDSRAssignByKey(
        m_sections, other.m_sections, SectionKey, [this](std::uint32_t) { return AddSection(); },
        [this](FDSRSection* section) { ReleaseSection(section); });
    m_leadSections.clear();
    for (const FDSRSection* lead : other.m_leadSections) {
        if (FDSRSection* own = FindSection(lead->SectionId))
            m_leadSections.push_back(own);
    }
    m_coinciding = other.m_coinciding;
    FDSRAssignByKey(
        m_totalsLinks, other.m_totalsLinks, TotalsKey, [this](std::uint32_t) { return AddTotalsLink(); },
        [this](FDSRMeterTotalsLink* link) { FDSRPlacementDelete(link, m_partition); });
    return *this;
}
