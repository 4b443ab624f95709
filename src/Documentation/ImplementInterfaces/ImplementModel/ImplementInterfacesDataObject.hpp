#pragma once

#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRElement.hpp"
#include "FDSRDataObjects/FDSREquipmentConfiguration.hpp"
#include "FDSRDataObjects/FDSRSection.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

#include <cstdint>
#include <map>
#include <vector>

// What the implement interfaces tell field documentation in one publication:
// an equipment record per implement and the documentation elements, totals,
// meter states and sections of all of them, filed under the model objects'
// ids. Every record is placed in the object's partition and lives until the
// copy is handed out for writing again, so each publication starts empty and
// a reader copies what it keeps.
class ImplementInterfacesDataObject : public IPCCommonDataObject {
public:
    template <typename T> using List = std::vector<T*>;
    using MeterStateMap = std::map<std::uint32_t, DefinedTypeValue>;
    // Not owning: the sections belong to their equipment record.
    using SectionMap = std::map<std::uint32_t, FDSRSection*>;

    ImplementInterfacesDataObject(IPCDataObjectManager* manager, MemoryPartition* partition);
    ~ImplementInterfacesDataObject() override;
    ImplementInterfacesDataObject(const ImplementInterfacesDataObject&) = delete;
    ImplementInterfacesDataObject& operator=(const ImplementInterfacesDataObject&) = delete;

    // Also destroys every record and clears the change code and the revision.
    void PrepareUpdateMessage() override;
    std::uint32_t GetMessageType() const override { return MT_IMPLEMENT_DATA_OBJECT; }
    std::uint32_t GetObjectSize() const override { return sizeof(ImplementInterfacesDataObject); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }

    MemoryPartition* GetPartition() const { return m_partition; }
    const List<FDSREquipmentConfiguration>& GetEquipmentList() const { return m_equipment; }
    const List<FDSRTargetElement>& GetTargetElements() const { return m_target; }
    const List<FDSRControlElement>& GetControlElements() const { return m_control; }
    const List<FDSRMeteredElement>& GetMeteredElements() const { return m_metered; }
    const List<FDSRMeasuredElement>& GetMeasuredElements() const { return m_measured; }
    const List<FDSRPresentationElement>& GetPresentationElements() const { return m_presentation; }
    const List<FDSRRecordingStateElement>& GetRecordingStateElements() const { return m_recordingState; }
    const List<FDSRTotalRecord>& GetTotalRecords() const { return m_totals; }
    const MeterStateMap& GetMeterStates() const { return m_meterStates; }
    const SectionMap& GetSections() const { return m_sections; }
    const FDSRConfigChangeCode& GetChangeCode() const { return m_changeCode; }
    std::int32_t GetRevision() const { return m_revision; }

private:
    friend class ImplementInterfacesDataObjectWriter;

    void DestroyAllRecords();
    template <typename T> void DestroyList(List<T>& list);

    MemoryPartition* m_partition;
    List<FDSREquipmentConfiguration> m_equipment;
    List<FDSRTargetElement> m_target;
    List<FDSRControlElement> m_control;
    List<FDSRMeteredElement> m_metered;
    List<FDSRMeasuredElement> m_measured;
    List<FDSRPresentationElement> m_presentation;
    List<FDSRRecordingStateElement> m_recordingState;
    List<FDSRTotalRecord> m_totals;
    MeterStateMap m_meterStates;
    SectionMap m_sections;
    FDSRConfigChangeCode m_changeCode;
    std::int32_t m_revision = 0;
};
static_assert(sizeof(ImplementInterfacesDataObject) <= IMPLEMENT_DATA_OBJECT_PARTITION_SIZE,
              "one implement data copy fits a block of its partition");

class ImplementInterfacesDataObjectFactory : public IPCDataObjectFactory {
public:
    ImplementInterfacesDataObjectFactory() = default;
    explicit ImplementInterfacesDataObjectFactory(MemoryPartition* partition)
        : IPCDataObjectFactory(partition)
    {
    }

    // Null without partition or room.
    IPCDataObject* Create(IPCDataObjectManager* manager) override;
    // Nothing without partition.
    void Destroy(IPCDataObject* copy) override;
};
