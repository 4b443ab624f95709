#pragma once

#include <cstdint>
#include <vector>

#include "FDSRDataObjects/FDSRCFFAssociation.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSREquipmentConfiguration.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRLogTask.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "OSWrapper/MemoryPartition.hpp"

class FDSRRunTimeDataObject;
class FDSRContextData;

// What field documentation documents: the client, farm and field, the log
// task, the documentation equipment and what changed since the previous
// publication. Equipment records and the log task's groups are placed in the
// object's partition; map logging keeps a copy of the object per point, and
// copies are made by assignment, which reuses records by id.
class FDSRConfigDataObject : public IPCCommonDataObject {
public:
    using EquipmentList = std::vector<FDSREquipmentConfiguration*>;

    FDSRConfigDataObject(IPCDataObjectManager* manager, MemoryPartition* partition);
    explicit FDSRConfigDataObject(MemoryPartition* partition);
    // On the source's partition.
    FDSRConfigDataObject(const FDSRConfigDataObject& other);
    // Holds the source's lock for the whole copy; the caller holds this one's.
    FDSRConfigDataObject& operator=(const FDSRConfigDataObject& other);
    ~FDSRConfigDataObject() override;

    // Also clears the change code and the documentation-ready flag: a new
    // working copy collects the changes of one publication cycle.
    void PrepareUpdateMessage() override;
    std::uint32_t GetMessageType() const override { return MT_FDSR_CONFIGURATION_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(FDSRConfigDataObject); }
    std::uint32_t GetUpdateSize() const override;

    FDSREquipmentConfiguration* FindEquipment(std::uint32_t equipmentId) const;
    // A default record (id 0, virtual, class 0) appended; null when the
    // partition has no room.
    FDSREquipmentConfiguration* AddEquipment();
    // Equipment 1 goes first, the record that was first moves to the end.
    FDSREquipmentConfiguration* AddEquipment(std::uint32_t isVirtual, std::uint32_t equipmentId,
                                             std::int32_t equipmentClass, std::int32_t implementType,
                                             std::int32_t controllerModel);
    // Takes the pointer out of the list; the caller has released the record.
    void RemoveEquipmentAt(std::size_t position);
    // Releases the record at that position and takes it out of the list.
    void DestroyEquipmentAt(std::size_t position);

    bool GetConfigurationNumber(std::uint32_t& value) const
    {
        value = m_configurationNumber;
        return true;
    }
    bool SetConfigurationNumber(std::uint32_t value)
    {
        m_configurationNumber = value;
        return true;
    }

    // The members below are reached by the configuration reader and writer.
    MemoryPartition* GetPartition() const { return m_partition; }
    std::int32_t GetImplementDataRevision() const { return m_implementDataRevision; }
    void SetImplementDataRevision(std::int32_t revision) { m_implementDataRevision = revision; }
    FDSRConfigChangeCode& GetChangeCode() { return m_changeCode; }
    const FDSRConfigChangeCode& GetChangeCode() const { return m_changeCode; }
    FDSRClientAssociation& GetClientAssociation() { return m_clientAssociation; }
    const FDSRClientAssociation& GetClientAssociation() const { return m_clientAssociation; }
    FDSRFarmAssociation& GetFarmAssociation() { return m_farmAssociation; }
    const FDSRFarmAssociation& GetFarmAssociation() const { return m_farmAssociation; }
    FDSRFieldAssociation& GetFieldAssociation() { return m_fieldAssociation; }
    const FDSRFieldAssociation& GetFieldAssociation() const { return m_fieldAssociation; }
    FDSRLogTask& GetLogTask() { return m_logTask; }
    const FDSRLogTask& GetLogTask() const { return m_logTask; }
    bool IsDocumentationReady() const { return m_documentationReady; }
    void SetDocumentationReady(bool ready) { m_documentationReady = ready; }
    const EquipmentList& GetEquipmentList() const { return m_equipmentList; }
    FDSRRunTimeDataObject* GetRunTimeDataObject() const { return m_runTimeDataObject; }
    void SetRunTimeDataObject(FDSRRunTimeDataObject* object) { m_runTimeDataObject = object; }
    FDSRContextData* GetContextData() const { return m_contextData; }
    void SetContextData(FDSRContextData* context) { m_contextData = context; }

private:
    MemoryPartition* m_partition;
    std::uint32_t m_configurationNumber = 0;
    std::int32_t m_implementDataRevision = -1;
    FDSRConfigChangeCode m_changeCode;
    FDSRClientAssociation m_clientAssociation;
    FDSRFarmAssociation m_farmAssociation;
    FDSRFieldAssociation m_fieldAssociation;
    FDSRLogTask m_logTask;
    bool m_documentationReady = false;
    EquipmentList m_equipmentList;
    FDSRRunTimeDataObject* m_runTimeDataObject = nullptr;
    FDSRContextData* m_contextData = nullptr;
};

class FDSRConfigDataObjectFactory : public IPCDataObjectFactory {
public:
    FDSRConfigDataObjectFactory() = default;
    explicit FDSRConfigDataObjectFactory(MemoryPartition* partition) : IPCDataObjectFactory(partition) {}

    // A copy placed in the factory's partition (its records go there too);
    // null without partition or room.
    IPCDataObject* Create(IPCDataObjectManager* manager) override;
    // Nothing without partition.
    void Destroy(IPCDataObject* copy) override;
};
