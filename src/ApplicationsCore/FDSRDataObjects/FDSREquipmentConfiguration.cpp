#include "FDSRDataObjects/FDSREquipmentConfiguration.hpp"

FDSREquipmentConfiguration::FDSREquipmentConfiguration(MemoryPartition* partition)
    : m_partition(partition), Settings(partition)
{
}

FDSREquipmentConfiguration::FDSREquipmentConfiguration(MemoryPartition* partition, std::uint32_t equipmentId,
                                                       std::uint32_t isVirtual, std::int32_t equipmentClass,
                                                       std::int32_t implementType, std::int32_t controllerModel)
    : m_partition(partition),
      EquipmentId(equipmentId),
      Virtual(isVirtual),
      Settings(partition),
      EquipmentClass(equipmentClass),
      ImplementType(implementType),
      ControllerModel(controllerModel)
{
}

FDSREquipmentConfiguration& FDSREquipmentConfiguration::operator=(const FDSREquipmentConfiguration& other)
{
    if (this == &other)
        return *this;
    EquipmentId = other.EquipmentId;
    Virtual = other.Virtual;
    Settings = other.Settings;
    EquipmentClass = other.EquipmentClass;
    ImplementType = other.ImplementType;
    ControllerModel = other.ControllerModel;
    return *this;
}
