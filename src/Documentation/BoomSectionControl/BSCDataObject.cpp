#include "BoomSectionControl/BSCDataObject.hpp"

void BSCDataObject::Clear()
{
    meters.clear();
    m_meterCopies.clear();
    sections.clear();
    sectionMap.clear();
    equipmentType = 0;
    equipmentSubType = 0;
    equipmentId = 0;
    fieldId = BDC_ERID();
    valid = 0;
    changed = 1;
    lastSendTime = 0;
    resendPeriod = 180;
}

void BSCDataObject::AddSection(BscSection* section)
{
    sections.push_back(section);
    sectionMap.emplace(section->sectionId, section);
}

BscSection* BSCDataObject::FindSection(std::uint32_t sectionId) const
{
    const auto found = sectionMap.find(sectionId);
    return found != sectionMap.end() ? found->second : nullptr;
}

void BSCDataObject::SetMeters(const std::vector<FDSRMeter*>& records)
{
    meters.clear();
    m_meterCopies.clear();
    for (const FDSRMeter* record : records) {
        if (record == nullptr)
            continue;
        m_meterCopies.push_back(std::make_unique<FDSRMeter>(*record));
        meters.push_back(m_meterCopies.back().get());
    }
}
