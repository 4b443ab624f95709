#pragma once

#include "IPC/IPCDataObjectAccessor.hpp"
#include "ImplementModel/ImplementInterfacesDataObject.hpp"
#include "RepresentationSystem/ValueInterfaces.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>
#include <vector>

// Reads one implement data copy, locked for the reader's whole life. The
// lists and maps handed out are copies of the pointers: the records stay the
// copy's and are valid only while the reader lives. Without an object every
// list is empty.
class ImplementInterfacesDataObjectReader : public IPCDataObjectAccessor {
public:
    ImplementInterfacesDataObjectReader() = default;
    explicit ImplementInterfacesDataObjectReader(ImplementInterfacesDataObject* object);
    // From an update message of type 0x02020004.
    explicit ImplementInterfacesDataObjectReader(const std::uint8_t* updateMessage);
    ~ImplementInterfacesDataObjectReader() override = default;

    template <typename T> using List = ImplementInterfacesDataObject::List<T>;

    List<FDSREquipmentConfiguration> GetEquipmentList() const;
    List<FDSRTargetElement> GetTargetElements() const;
    List<FDSRControlElement> GetControlElements() const;
    List<FDSRMeteredElement> GetMeteredElements() const;
    List<FDSRMeasuredElement> GetMeasuredElements() const;
    List<FDSRPresentationElement> GetPresentationElements() const;
    List<FDSRRecordingStateElement> GetRecordingStateElements() const;
    List<FDSRTotalRecord> GetTotalRecords() const;
    ImplementInterfacesDataObject::MeterStateMap GetMeterStates() const;
    ImplementInterfacesDataObject::SectionMap GetSections() const;
    // A clear code and revision 0 without an object.
    FDSRConfigChangeCode GetChangeCode() const;
    std::int32_t GetRevision() const;

    ImplementInterfacesDataObject* GetImplementDataObject() const { return m_implementData; }

protected:
    ImplementInterfacesDataObject* m_implementData = nullptr;
};

// Fills the current copy in one pass before it is published. Every create
// places the record in the copy's partition; a partition without room is a
// programming error (the budget is sized for every implement the manager
// keeps) and the create answers null.
class ImplementInterfacesDataObjectWriter : public ImplementInterfacesDataObjectReader {
public:
    ImplementInterfacesDataObjectWriter() = default;
    explicit ImplementInterfacesDataObjectWriter(ImplementInterfacesDataObject* object)
        : ImplementInterfacesDataObjectReader(object)
    {
    }
    ~ImplementInterfacesDataObjectWriter() override = default;

    // Class 1 (an implement), not virtual, controller model 0.
    FDSREquipmentConfiguration* CreateEquipment(std::uint32_t equipmentId, std::int32_t implementType);
    // The value and the time value are taken only when valid; the retain
    // flag is cleared so field documentation drops the element with the
    // implement.
    FDSRTargetElement* CreateTargetElement(std::uint32_t number, const IRepresentationValue& value,
                                           const VariableNumber& timeValue, bool enabled);
    FDSRControlElement* CreateControlElement(std::uint32_t number, const IRepresentationValue& value,
                                             const VariableNumber& timeValue, bool enabled);
    FDSRMeteredElement* CreateMeteredElement(std::uint32_t number, const IRepresentationValue& value,
                                             const VariableNumber& timeValue, bool enabled);
    FDSRMeasuredElement* CreateMeasuredElement(std::uint32_t number, const IRepresentationValue& value,
                                               const VariableNumber& timeValue, bool enabled);
    FDSRPresentationElement* CreatePresentationElement(std::uint32_t number,
                                                       const IRepresentationValue& value,
                                                       const VariableNumber& timeValue, bool enabled);
    FDSRRecordingStateElement* CreateRecordingStateElement(std::uint32_t number,
                                                           const IRepresentationValue& value,
                                                           const VariableNumber& timeValue, bool enabled);
    FDSRTotalRecord* CreateTotalRecord(std::uint32_t totalsId, std::int32_t kind, std::int32_t firstAttribute,
                                       std::uint8_t secondAttribute, std::int32_t meterId);
    // A meter or section already present is reported and keeps its first entry.
    void AddMeterState(std::uint32_t meterId, const DefinedTypeValue& state);
    void AddSection(FDSRSection* section);
    void SetChangeCode(const FDSRConfigChangeCode& code);
    void SetRevision(std::int32_t revision);

private:
    template <typename T>
    T* CreateElement(ImplementInterfacesDataObject::List<T> ImplementInterfacesDataObject::*list,
                     std::uint32_t number, const IRepresentationValue& value, const VariableNumber& timeValue,
                     bool enabled, const char* failedText);
};
