#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BoomSectionControl/BscSection.hpp"
#include "FDSRDataObjects/FDSRMeter.hpp"

// Section control's model of the selected sprayer: its meters and one
// section per listing of a section id under a meter. The meters are the
// model's own copies of the documentation's records: the documentation task
// reuses the configuration copy the records live in once it has published
// two more. The sections are deleted by the task (BSCTask::DeleteSections),
// never by Clear.
class BSCDataObject {
public:
    using MeterList = std::vector<FDSRMeter*>;
    using SectionList = std::vector<BscSection*>;
    using SectionMap = std::map<std::uint32_t, BscSection*>;

    BSCDataObject() { Clear(); }
    BSCDataObject(const BSCDataObject&) = delete;
    BSCDataObject& operator=(const BSCDataObject&) = delete;
    virtual ~BSCDataObject() = default;

    void Clear();
    // An id already in the map keeps its first section there.
    void AddSection(BscSection* section);
    BscSection* FindSection(std::uint32_t sectionId) const;
    // The meters become copies of these records, in order.
    void SetMeters(const std::vector<FDSRMeter*>& records);

    MeterList meters;
    SectionList sections;
    SectionMap sectionMap;
    std::uint32_t equipmentType = 0;
    std::uint32_t equipmentSubType = 0;
    BDC_ERID fieldId;
    std::uint32_t equipmentId = 0;
    double minimumSpeed = 0.0;  // miles per hour
    std::uint8_t valid = 0;
    std::uint8_t changed = 1;
    std::uint32_t lastSendTime = 0;   // milliseconds
    std::uint32_t resendPeriod = 180; // milliseconds

private:
    std::vector<std::unique_ptr<FDSRMeter>> m_meterCopies;
};
