#pragma once

#include <cstdint>
#include <vector>

#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

// Element lists chosen by number.
enum FDSRRunTimeListKind : std::uint32_t {
    FDSR_LIST_TARGET = 0,
    FDSR_LIST_MEASURED = 1,
    FDSR_LIST_METERED = 2,
    FDSR_LIST_CONTROL = 3,
    FDSR_LIST_PRESENTATION = 4,
    FDSR_LIST_RECORDING_STATE = 5,
};

// Reads one run-time copy, locked for the reader's whole life. Every query
// answers false, changing nothing, when the reader holds no object; pointers
// it hands out are valid only while it lives.
class FDSRRunTimeDataObjectReader : public IPCDataObjectAccessor {
public:
    FDSRRunTimeDataObjectReader() = default;
    explicit FDSRRunTimeDataObjectReader(FDSRRunTimeDataObject* object);
    // From an update message of type 0x02020016.
    explicit FDSRRunTimeDataObjectReader(const std::uint8_t* updateMessage);
    ~FDSRRunTimeDataObjectReader() override = default;

    bool GetTargetElement(std::uint32_t number, FDSRTargetElement*& element) const;
    bool GetMeasuredElement(std::uint32_t number, FDSRMeasuredElement*& element) const;
    bool GetMeteredElement(std::uint32_t number, FDSRMeteredElement*& element) const;
    bool GetControlElement(std::uint32_t number, FDSRControlElement*& element) const;
    bool GetPresentationElement(std::uint32_t number, FDSRPresentationElement*& element) const;
    bool GetRecordingStateElement(std::uint32_t number, FDSRRecordingStateElement*& element) const;
    bool GetTotalRecord(std::uint32_t totalsId, FDSRTotalRecord*& record) const;
    bool GetNavigationSet(FDSRRuntimeNavigationSet& set) const;
    bool GetControlSource(DefinedTypeValue& source, std::uint32_t number) const;
    bool GetMeterState(std::uint32_t meterId, DefinedTypeValue& state) const;
    bool GetSection(std::uint32_t sectionId, FDSRSection*& section) const;
    bool GetSectionArmed(std::uint32_t sectionId, std::uint8_t& armed) const;
    // Whether the copied time value is valid; false for an unknown element
    // or a kind outside 0 to 5.
    bool GetElementTimeValue(std::uint32_t number, std::uint32_t kind, VariableNumber& value) const;
    bool GetMeasuredPercentage(VariableNumber& percentage, std::uint32_t number) const;
    bool GetTargetElements(std::vector<FDSRTargetElement*>& elements) const;
    bool GetMeasuredElements(std::vector<FDSRMeasuredElement*>& elements) const;
    bool GetMeteredElements(std::vector<FDSRMeteredElement*>& elements) const;
    bool GetControlElements(std::vector<FDSRControlElement*>& elements) const;
    bool GetPresentationElements(std::vector<FDSRPresentationElement*>& elements) const;
    bool GetRecordingStateElements(std::vector<FDSRRecordingStateElement*>& elements) const;
    bool GetTotalRecords(std::vector<FDSRTotalRecord*>& records) const;
    // Need a reader that holds an object: defaults otherwise.
    FDSRFrequencyValidator GetFrequencyValidator() const;
    bool GetPublishNowFlag() const;

    FDSRRunTimeDataObject* GetRunTimeObject() const { return m_runTime; }

protected:
    FDSRElement* FindElement(std::uint32_t number, std::uint32_t kind) const;

    FDSRRunTimeDataObject* m_runTime = nullptr;
};

// Changes one run-time copy under its lock. Writes to numbers the object does
// not hold answer false and create nothing.
class FDSRRunTimeDataObjectWriter : public FDSRRunTimeDataObjectReader {
public:
    FDSRRunTimeDataObjectWriter() = default;
    explicit FDSRRunTimeDataObjectWriter(FDSRRunTimeDataObject* object) : FDSRRunTimeDataObjectReader(object) {}
    explicit FDSRRunTimeDataObjectWriter(const std::uint8_t* updateMessage) : FDSRRunTimeDataObjectReader(updateMessage)
    {
    }
    ~FDSRRunTimeDataObjectWriter() override = default;

    bool SetTargetValue(std::uint32_t number, const IRepresentationValue* value);
    bool SetMeasuredValue(std::uint32_t number, const IRepresentationValue* value);
    bool SetMeteredValue(std::uint32_t number, const IRepresentationValue* value);
    bool SetPresentationValue(std::uint32_t number, const IRepresentationValue* value);
    // Also stores the prescribed flag as the element's enabled flag.
    bool SetControlValue(std::uint32_t number, const IRepresentationValue* value, bool prescribed);
    bool SetRecordingState(std::uint32_t number, const IRepresentationValue* value);
    bool SetControlSource(const DefinedTypeValue& source, std::uint32_t number);
    bool SetMeasuredPercentage(const VariableNumber& percentage, std::uint32_t number);
    // Kinds 0 to 5.
    bool SetElementTimeValue(std::uint32_t number, std::uint32_t kind, const VariableNumber& value);
    bool SetTotal(std::uint32_t totalsId, const VariableNumber& value, std::int32_t flag);
    bool SetMeterState(std::uint32_t meterId, const DefinedTypeValue& state);
    bool SetSectionArmed(std::uint32_t sectionId, std::uint8_t armed);
    FDSRRuntimeNavigationSet* GetNavigationSetPointer();
    bool SetNavigationSet(const FDSRRuntimeNavigationSet& set);
    bool SetFrequencyValidator(const FDSRFrequencyValidator& validator);
    bool SetPublishNowFlag(bool publishNow);
    bool ClearImplementData();
};
