#pragma once

#include <cstdint>

#include "FDSRDataObjects/FDSREquipmentSettings.hpp"
#include "OSWrapper/MemoryPartition.hpp"

// One documentation equipment: an implement reported by the implement
// interfaces (class 1) or the documentation's own virtual equipment 1 and 2
// (classes 3 and 2). Its sub-records live in the partition.
class FDSREquipmentConfiguration {
public:
    static constexpr std::uint32_t VIRTUAL_EQUIPMENT_1 = 1;
    static constexpr std::uint32_t VIRTUAL_EQUIPMENT_2 = 2;

    explicit FDSREquipmentConfiguration(MemoryPartition* partition);
    FDSREquipmentConfiguration(MemoryPartition* partition, std::uint32_t equipmentId, std::uint32_t isVirtual,
                               std::int32_t equipmentClass, std::int32_t implementType, std::int32_t controllerModel);
    FDSREquipmentConfiguration(const FDSREquipmentConfiguration&) = delete;
    // Everything but the partition; sub-records are matched by id.
    FDSREquipmentConfiguration& operator=(const FDSREquipmentConfiguration& other);
    ~FDSREquipmentConfiguration() = default;

    const FDSREquipmentSettings::SectionList& GetSectionList() const { return Settings.GetSectionList(); }
    const FDSREquipmentSettings::MeterList& GetMeterList() const { return Settings.GetMeterList(); }
    MemoryPartition* GetPartition() const { return m_partition; }

private:
    MemoryPartition* m_partition;

public:
    std::uint32_t EquipmentId = 0;
    std::uint32_t Virtual = 1;
    FDSREquipmentSettings Settings;
    std::int32_t EquipmentClass = 0;
    std::int32_t ImplementType = 0;
    std::int32_t ControllerModel = 0;
};
