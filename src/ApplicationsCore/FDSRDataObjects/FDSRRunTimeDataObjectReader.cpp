#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"

namespace {

template <typename T>
bool Out(T* found, T*& out)
{
    out = found;
    return found != nullptr;
}

template <typename T>
bool CopyList(const std::vector<T*>& list, std::vector<T*>& out)
{
    out = list;
    return true;
}

}  // namespace

FDSRRunTimeDataObjectReader::FDSRRunTimeDataObjectReader(FDSRRunTimeDataObject* object)
    : IPCDataObjectAccessor(object), m_runTime(object)
{
}

FDSRRunTimeDataObjectReader::FDSRRunTimeDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage), m_runTime(static_cast<FDSRRunTimeDataObject*>(m_object))
{
}

FDSRElement* FDSRRunTimeDataObjectReader::FindElement(std::uint32_t number, std::uint32_t kind) const
{
    if (m_runTime == nullptr)
        return nullptr;
    switch (kind) {
    case FDSR_LIST_TARGET:
        return m_runTime->FindTargetElement(number);
    case FDSR_LIST_MEASURED:
        return m_runTime->FindMeasuredElement(number);
    case FDSR_LIST_METERED:
        return m_runTime->FindMeteredElement(number);
    case FDSR_LIST_CONTROL:
        return m_runTime->FindControlElement(number);
    case FDSR_LIST_PRESENTATION:
        return m_runTime->FindPresentationElement(number);
    case FDSR_LIST_RECORDING_STATE:
        return m_runTime->FindRecordingStateElement(number);
    default:
        return nullptr;
    }
}

bool FDSRRunTimeDataObjectReader::GetTargetElement(std::uint32_t number, FDSRTargetElement*& element) const
{
    return m_runTime != nullptr && Out(m_runTime->FindTargetElement(number), element);
}

bool FDSRRunTimeDataObjectReader::GetMeasuredElement(std::uint32_t number, FDSRMeasuredElement*& element) const
{
    return m_runTime != nullptr && Out(m_runTime->FindMeasuredElement(number), element);
}

bool FDSRRunTimeDataObjectReader::GetMeteredElement(std::uint32_t number, FDSRMeteredElement*& element) const
{
    return m_runTime != nullptr && Out(m_runTime->FindMeteredElement(number), element);
}

bool FDSRRunTimeDataObjectReader::GetControlElement(std::uint32_t number, FDSRControlElement*& element) const
{
    return m_runTime != nullptr && Out(m_runTime->FindControlElement(number), element);
}

bool FDSRRunTimeDataObjectReader::GetPresentationElement(std::uint32_t number, FDSRPresentationElement*& element) const
{
    return m_runTime != nullptr && Out(m_runTime->FindPresentationElement(number), element);
}

bool FDSRRunTimeDataObjectReader::GetRecordingStateElement(std::uint32_t number,
                                                           FDSRRecordingStateElement*& element) const
{
    return m_runTime != nullptr && Out(m_runTime->FindRecordingStateElement(number), element);
}

bool FDSRRunTimeDataObjectReader::GetTotalRecord(std::uint32_t totalsId, FDSRTotalRecord*& record) const
{
    return m_runTime != nullptr && Out(m_runTime->FindTotalRecord(totalsId), record);
}

bool FDSRRunTimeDataObjectReader::GetNavigationSet(FDSRRuntimeNavigationSet& set) const
{
    if (m_runTime == nullptr)
        return false;
    set = m_runTime->GetNavigationSet();
    return true;
}

bool FDSRRunTimeDataObjectReader::GetControlSource(DefinedTypeValue& source, std::uint32_t number) const
{
    const FDSRControlElement* element = m_runTime != nullptr ? m_runTime->FindControlElement(number) : nullptr;
    if (element == nullptr)
        return false;
    source = element->ControlSource;
    return true;
}

bool FDSRRunTimeDataObjectReader::GetMeterState(std::uint32_t meterId, DefinedTypeValue& state) const
{
    return m_runTime != nullptr && m_runTime->GetMeterState(meterId, state);
}

bool FDSRRunTimeDataObjectReader::GetSection(std::uint32_t sectionId, FDSRSection*& section) const
{
    section = nullptr;
    return m_runTime != nullptr && m_runTime->GetSection(sectionId, section);
}

bool FDSRRunTimeDataObjectReader::GetSectionArmed(std::uint32_t sectionId, std::uint8_t& armed) const
{
    return m_runTime != nullptr && m_runTime->GetSectionArmed(sectionId, armed);
}

bool FDSRRunTimeDataObjectReader::GetElementTimeValue(std::uint32_t number, std::uint32_t kind,
                                                      VariableNumber& value) const
{
    const FDSRElement* element = FindElement(number, kind);
    if (element == nullptr)
        return false;
    value = element->GetTimeValue();
    return value.IsValid();
}

bool FDSRRunTimeDataObjectReader::GetMeasuredPercentage(VariableNumber& percentage, std::uint32_t number) const
{
    const FDSRMeasuredElement* element = m_runTime != nullptr ? m_runTime->FindMeasuredElement(number) : nullptr;
    if (element == nullptr)
        return false;
    percentage = element->Percentage;
    return percentage.IsValid();
}

bool FDSRRunTimeDataObjectReader::GetTargetElements(std::vector<FDSRTargetElement*>& elements) const
{
    return m_runTime != nullptr && CopyList(m_runTime->GetTargetElements(), elements);
}

bool FDSRRunTimeDataObjectReader::GetMeasuredElements(std::vector<FDSRMeasuredElement*>& elements) const
{
    return m_runTime != nullptr && CopyList(m_runTime->GetMeasuredElements(), elements);
}

bool FDSRRunTimeDataObjectReader::GetMeteredElements(std::vector<FDSRMeteredElement*>& elements) const
{
    return m_runTime != nullptr && CopyList(m_runTime->GetMeteredElements(), elements);
}

bool FDSRRunTimeDataObjectReader::GetControlElements(std::vector<FDSRControlElement*>& elements) const
{
    return m_runTime != nullptr && CopyList(m_runTime->GetControlElements(), elements);
}

bool FDSRRunTimeDataObjectReader::GetPresentationElements(std::vector<FDSRPresentationElement*>& elements) const
{
    return m_runTime != nullptr && CopyList(m_runTime->GetPresentationElements(), elements);
}

bool FDSRRunTimeDataObjectReader::GetRecordingStateElements(std::vector<FDSRRecordingStateElement*>& elements) const
{
    return m_runTime != nullptr && CopyList(m_runTime->GetRecordingStateElements(), elements);
}

bool FDSRRunTimeDataObjectReader::GetTotalRecords(std::vector<FDSRTotalRecord*>& records) const
{
    return m_runTime != nullptr && CopyList(m_runTime->GetTotalRecords(), records);
}

FDSRFrequencyValidator FDSRRunTimeDataObjectReader::GetFrequencyValidator() const
{
    return m_runTime != nullptr ? m_runTime->GetFrequencyValidator() : FDSRFrequencyValidator();
}

bool FDSRRunTimeDataObjectReader::GetPublishNowFlag() const
{
    return m_runTime != nullptr && m_runTime->GetPublishNowFlag();
}

namespace {

bool SetOn(FDSRElement* element, const IRepresentationValue* value)
{
    if (element == nullptr)
        return false;
    element->SetValue(value);
    return true;
}

}  // namespace

bool FDSRRunTimeDataObjectWriter::SetTargetValue(std::uint32_t number, const IRepresentationValue* value)
{
    return SetOn(FindElement(number, FDSR_LIST_TARGET), value);
}

bool FDSRRunTimeDataObjectWriter::SetMeasuredValue(std::uint32_t number, const IRepresentationValue* value)
{
    return SetOn(FindElement(number, FDSR_LIST_MEASURED), value);
}

bool FDSRRunTimeDataObjectWriter::SetMeteredValue(std::uint32_t number, const IRepresentationValue* value)
{
    return SetOn(FindElement(number, FDSR_LIST_METERED), value);
}

bool FDSRRunTimeDataObjectWriter::SetPresentationValue(std::uint32_t number, const IRepresentationValue* value)
{
    return SetOn(FindElement(number, FDSR_LIST_PRESENTATION), value);
}

bool FDSRRunTimeDataObjectWriter::SetControlValue(std::uint32_t number, const IRepresentationValue* value,
                                                  bool prescribed)
{
    FDSRElement* element = FindElement(number, FDSR_LIST_CONTROL);
    if (!SetOn(element, value))
        return false;
    element->SetEnabled(prescribed);
    return true;
}

bool FDSRRunTimeDataObjectWriter::SetRecordingState(std::uint32_t number, const IRepresentationValue* value)
{
    return SetOn(FindElement(number, FDSR_LIST_RECORDING_STATE), value);
}

bool FDSRRunTimeDataObjectWriter::SetControlSource(const DefinedTypeValue& source, std::uint32_t number)
{
    FDSRControlElement* element = m_runTime != nullptr ? m_runTime->FindControlElement(number) : nullptr;
    if (element == nullptr)
        return false;
    element->ControlSource = source;
    return true;
}

bool FDSRRunTimeDataObjectWriter::SetMeasuredPercentage(const VariableNumber& percentage, std::uint32_t number)
{
    FDSRMeasuredElement* element = m_runTime != nullptr ? m_runTime->FindMeasuredElement(number) : nullptr;
    if (element == nullptr)
        return false;
    element->Percentage = percentage;
    return true;
}

bool FDSRRunTimeDataObjectWriter::SetElementTimeValue(std::uint32_t number, std::uint32_t kind,
                                                      const VariableNumber& value)
{
    FDSRElement* element = FindElement(number, kind);
    if (element == nullptr)
        return false;
    element->SetTimeValue(value);
    return true;
}

bool FDSRRunTimeDataObjectWriter::SetTotal(std::uint32_t totalsId, const VariableNumber& value, std::int32_t flag)
{
    FDSRTotalRecord* record = m_runTime != nullptr ? m_runTime->FindTotalRecord(totalsId) : nullptr;
    if (record == nullptr)
        return false;
    record->Value = value;
    record->Flag = flag;
    return true;
}

bool FDSRRunTimeDataObjectWriter::SetMeterState(std::uint32_t meterId, const DefinedTypeValue& state)
{
    return m_runTime != nullptr && m_runTime->SetMeterState(meterId, state);
}

bool FDSRRunTimeDataObjectWriter::SetSectionArmed(std::uint32_t sectionId, std::uint8_t armed)
{
    return m_runTime != nullptr && m_runTime->SetSectionArmed(sectionId, armed);
}

FDSRRuntimeNavigationSet* FDSRRunTimeDataObjectWriter::GetNavigationSetPointer()
{
    return m_runTime != nullptr ? &m_runTime->GetNavigationSet() : nullptr;
}

bool FDSRRunTimeDataObjectWriter::SetNavigationSet(const FDSRRuntimeNavigationSet& set)
{
    if (m_runTime == nullptr)
        return false;
    m_runTime->GetNavigationSet() = set;
    return true;
}

bool FDSRRunTimeDataObjectWriter::SetFrequencyValidator(const FDSRFrequencyValidator& validator)
{
    if (m_runTime == nullptr)
        return false;
    m_runTime->SetFrequencyValidator(validator);
    return true;
}

bool FDSRRunTimeDataObjectWriter::SetPublishNowFlag(bool publishNow)
{
    if (m_runTime == nullptr)
        return false;
    m_runTime->SetPublishNowFlag(publishNow);
    return true;
}

bool FDSRRunTimeDataObjectWriter::ClearImplementData()
{
    if (m_runTime == nullptr)
        return false;
    m_runTime->ClearImplementData();
    return true;
}
