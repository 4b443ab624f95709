#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "FDSRDataObjects/FDSRElement.hpp"
#include "FDSRDataObjects/FDSRFrequencyValidator.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "FDSRDataObjects/FDSRSection.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

// The live values of documentation: navigation records, the implements'
// element values and totals, meter states, the sections and when map logging
// is to log a point. Elements, totals and sections are placed in the element
// partition and owned here; map logging keeps a copy per logged point, made
// by assignment, which keeps entries whose key is unchanged.
//
// The sections are the object's own copies of the equipment's records: the
// implement data copies they come from rotate and are reused, so a pointer
// into them would dangle.
class FDSRRunTimeDataObject : public IPCCommonDataObject {
public:
    template <typename T>
    using List = std::vector<T*>;
    using MeterStateMap = std::map<std::uint32_t, DefinedTypeValue>;
    using SectionMap = std::map<std::uint32_t, FDSRSection*>;

    explicit FDSRRunTimeDataObject(MemoryPartition* partition);
    FDSRRunTimeDataObject(IPCDataObjectManager* manager, MemoryPartition* partition);
    // On the source's partition.
    FDSRRunTimeDataObject(const FDSRRunTimeDataObject& other);
    // Holds the source's lock for the whole copy; the caller holds this one's.
    FDSRRunTimeDataObject& operator=(const FDSRRunTimeDataObject& other);
    ~FDSRRunTimeDataObject() override;

    // Also puts the navigation records and the validator back to their
    // defaults; lists, maps and the publish-now flag stay.
    void PrepareUpdateMessage() override;
    std::uint32_t GetMessageType() const override { return MT_FDSR_RUNTIME_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(FDSRRunTimeDataObject); }
    std::uint32_t GetUpdateSize() const override;

    // The first entry with that key, or null.
    FDSRTargetElement* FindTargetElement(std::uint32_t number) const;
    FDSRMeasuredElement* FindMeasuredElement(std::uint32_t number) const;
    FDSRMeteredElement* FindMeteredElement(std::uint32_t number) const;
    FDSRControlElement* FindControlElement(std::uint32_t number) const;
    FDSRPresentationElement* FindPresentationElement(std::uint32_t number) const;
    FDSRRecordingStateElement* FindRecordingStateElement(std::uint32_t number) const;
    FDSRTotalRecord* FindTotalRecord(std::uint32_t totalsId) const;

    // Appended, with the retain flag set; null when the partition has no room.
    FDSRTargetElement* CreateTargetElement(std::uint32_t number);
    FDSRMeasuredElement* CreateMeasuredElement(std::uint32_t number);
    FDSRMeteredElement* CreateMeteredElement(std::uint32_t number);
    FDSRControlElement* CreateControlElement(std::uint32_t number);
    FDSRPresentationElement* CreatePresentationElement(std::uint32_t number);
    FDSRRecordingStateElement* CreateRecordingStateElement(std::uint32_t number);
    FDSRTotalRecord* CreateTotalRecord(std::uint32_t totalsId);

    void RemoveTargetElement(std::uint32_t number);
    void RemoveMeasuredElement(std::uint32_t number);
    void RemoveMeteredElement(std::uint32_t number);
    void RemoveControlElement(std::uint32_t number);
    void RemovePresentationElement(std::uint32_t number);
    void RemoveRecordingStateElement(std::uint32_t number);
    void RemoveTotalRecord(std::uint32_t totalsId);

    void AddMeterState(std::uint32_t meterId, const DefinedTypeValue& state);
    bool GetMeterState(std::uint32_t meterId, DefinedTypeValue& state) const;
    // False, and nothing inserted, for a meter that was never added.
    bool SetMeterState(std::uint32_t meterId, const DefinedTypeValue& state);
    // Keeps a copy of the record under its section id.
    void AddSection(const FDSRSection* section);
    bool GetSection(std::uint32_t sectionId, FDSRSection*& section) const;
    bool GetSectionArmed(std::uint32_t sectionId, std::uint8_t& armed) const;
    bool SetSectionArmed(std::uint32_t sectionId, std::uint8_t armed);

    // Drops what the implement data will mirror again: elements without the
    // retain flag, every totals record, the meter states and the sections
    // that are not virtual.
    void ClearImplementData();

    const List<FDSRTargetElement>& GetTargetElements() const { return m_target; }
    const List<FDSRMeasuredElement>& GetMeasuredElements() const { return m_measured; }
    const List<FDSRMeteredElement>& GetMeteredElements() const { return m_metered; }
    const List<FDSRControlElement>& GetControlElements() const { return m_control; }
    const List<FDSRPresentationElement>& GetPresentationElements() const { return m_presentation; }
    const List<FDSRRecordingStateElement>& GetRecordingStateElements() const { return m_recordingState; }
    const List<FDSRTotalRecord>& GetTotalRecords() const { return m_totals; }
    const MeterStateMap& GetMeterStates() const { return m_meterStates; }
    const SectionMap& GetSections() const { return m_sections; }
    FDSRRuntimeNavigationSet& GetNavigationSet() { return m_navigation; }
    const FDSRRuntimeNavigationSet& GetNavigationSet() const { return m_navigation; }
    const FDSRFrequencyValidator& GetFrequencyValidator() const { return m_validator; }
    void SetFrequencyValidator(const FDSRFrequencyValidator& validator) { m_validator = validator; }
    bool GetPublishNowFlag() const { return m_publishNow; }
    void SetPublishNowFlag(bool publishNow) { m_publishNow = publishNow; }
    MemoryPartition* GetPartition() const { return m_partition; }

private:
    template <typename T>
    T* Create(List<T>& list, std::uint32_t key);
    template <typename T>
    void Remove(List<T>& list, std::uint32_t key);
    template <typename T>
    void Release(List<T>& list);
    template <typename T>
    void AssignList(List<T>& list, const List<T>& source);
    FDSRSection* CopySection(const FDSRSection& section);
    void RemoveSectionAt(SectionMap::iterator it);

    MemoryPartition* m_partition;
    List<FDSRTargetElement> m_target;
    List<FDSRMeasuredElement> m_measured;
    List<FDSRMeteredElement> m_metered;
    List<FDSRControlElement> m_control;
    List<FDSRPresentationElement> m_presentation;
    List<FDSRRecordingStateElement> m_recordingState;
    List<FDSRTotalRecord> m_totals;
    FDSRRuntimeNavigationSet m_navigation;
    MeterStateMap m_meterStates;
    SectionMap m_sections;
    FDSRFrequencyValidator m_validator;
    bool m_publishNow = false;
};

class FDSRRunTimeDataObjectFactory : public IPCDataObjectFactory {
public:
    FDSRRunTimeDataObjectFactory() = default;
    explicit FDSRRunTimeDataObjectFactory(MemoryPartition* partition) : IPCDataObjectFactory(partition) {}

    // A copy placed in the factory's partition, which is also its element
    // partition; null without partition or room.
    IPCDataObject* Create(IPCDataObjectManager* manager) override;
    // Nothing without partition.
    void Destroy(IPCDataObject* copy) override;
};
