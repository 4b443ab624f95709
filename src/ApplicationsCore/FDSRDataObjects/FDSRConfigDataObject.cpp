#include "FDSRDataObjects/FDSRConfigDataObject.hpp"

#include <utility>

#include "FDSRDataObjects/FDSRPlacement.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCMessage.hpp"

FDSRConfigDataObject::FDSRConfigDataObject(IPCDataObjectManager* manager, MemoryPartition* partition)
    : IPCCommonDataObject(manager), m_partition(partition), m_logTask(partition)
{
}

FDSRConfigDataObject::FDSRConfigDataObject(MemoryPartition* partition) : FDSRConfigDataObject(nullptr, partition) {}

FDSRConfigDataObject::FDSRConfigDataObject(const FDSRConfigDataObject& other)
    : FDSRConfigDataObject(nullptr, other.m_partition)
{
    *this = other;
}

FDSRConfigDataObject::~FDSRConfigDataObject()
{
    for (FDSREquipmentConfiguration* equipment : m_equipmentList)
        FDSRPlacementDelete(equipment, m_partition);
}

std::uint32_t FDSRConfigDataObject::GetUpdateSize() const { return sizeof(IPCDataObjectUpdateMessage); }

void FDSRConfigDataObject::PrepareUpdateMessage()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    m_documentationReady = false;
    m_changeCode.Clear();
}

FDSREquipmentConfiguration* FDSRConfigDataObject::FindEquipment(std::uint32_t equipmentId) const
{
    for (FDSREquipmentConfiguration* equipment : m_equipmentList) {
        if (equipment->EquipmentId == equipmentId)
            return equipment;
    }
    return nullptr;
}

FDSREquipmentConfiguration* FDSRConfigDataObject::AddEquipment()
{
    FDSREquipmentConfiguration* equipment = FDSRPlacementNew<FDSREquipmentConfiguration>(m_partition, m_partition);
    if (equipment != nullptr)
        m_equipmentList.push_back(equipment);
    return equipment;
}

FDSREquipmentConfiguration* FDSRConfigDataObject::AddEquipment(std::uint32_t isVirtual, std::uint32_t equipmentId,
                                                               std::int32_t equipmentClass, std::int32_t implementType,
                                                               std::int32_t controllerModel)
{
    FDSREquipmentConfiguration* equipment = FDSRPlacementNew<FDSREquipmentConfiguration>(
        m_partition, m_partition, equipmentId, isVirtual, equipmentClass, implementType, controllerModel);
    if (equipment == nullptr)
        return nullptr;
    m_equipmentList.push_back(equipment);
    // The documentation's own equipment stands first for every reader.
    if (equipmentId == FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1 && m_equipmentList.size() > 1)
        std::swap(m_equipmentList.front(), m_equipmentList.back());
    return equipment;
}

void FDSRConfigDataObject::RemoveEquipmentAt(std::size_t position)
{
    if (position < m_equipmentList.size())
        m_equipmentList.erase(m_equipmentList.begin() + static_cast<std::ptrdiff_t>(position));
}

void FDSRConfigDataObject::DestroyEquipmentAt(std::size_t position)
{
    if (position >= m_equipmentList.size())
        return;
    FDSRPlacementDelete(m_equipmentList[position], m_partition);
    RemoveEquipmentAt(position);
}

FDSRConfigDataObject& FDSRConfigDataObject::operator=(const FDSRConfigDataObject& other)
{
    if (this == &other)
        return *this;
    IPCDataObjectAccessor source(const_cast<FDSRConfigDataObject*>(&other));
    m_configurationNumber = other.m_configurationNumber;
    m_implementDataRevision = other.m_implementDataRevision;
    m_changeCode = other.m_changeCode;
    m_clientAssociation = other.m_clientAssociation;
    m_farmAssociation = other.m_farmAssociation;
    m_fieldAssociation = other.m_fieldAssociation;
    m_logTask = other.m_logTask;
    m_documentationReady = other.m_documentationReady;

    // Records keep their place in memory where their id is still there, so a
    // reader's pointers and the partition both survive a copy of an
    // unchanged configuration.
    for (std::size_t i = 0; i < other.m_equipmentList.size(); ++i) {
        const std::uint32_t id = other.m_equipmentList[i]->EquipmentId;
        FDSREquipmentConfiguration* target = nullptr;
        if (i < m_equipmentList.size() && m_equipmentList[i]->EquipmentId == id) {
            target = m_equipmentList[i];
        } else {
            for (std::size_t j = i + 1; j < m_equipmentList.size(); ++j) {
                if (m_equipmentList[j]->EquipmentId == id) {
                    std::swap(m_equipmentList[i], m_equipmentList[j]);
                    target = m_equipmentList[i];
                    break;
                }
            }
        }
        if (target == nullptr) {
            target = AddEquipment();
            if (target == nullptr)
                break;
            if (i < m_equipmentList.size() - 1)
                std::swap(m_equipmentList[i], m_equipmentList.back());
        }
        *target = *other.m_equipmentList[i];
    }
    while (m_equipmentList.size() > other.m_equipmentList.size())
        DestroyEquipmentAt(m_equipmentList.size() - 1);

    m_runTimeDataObject = other.m_runTimeDataObject;
    m_contextData = other.m_contextData;
    return *this;
}

IPCDataObject* FDSRConfigDataObjectFactory::Create(IPCDataObjectManager* manager)
{
    if (m_partition == nullptr)
        return nullptr;
    return new (*m_partition) FDSRConfigDataObject(manager, m_partition);
}

void FDSRConfigDataObjectFactory::Destroy(IPCDataObject* copy)
{
    if (m_partition == nullptr || copy == nullptr)
        return;
    FDSRPlacementDelete(copy, m_partition);
}
