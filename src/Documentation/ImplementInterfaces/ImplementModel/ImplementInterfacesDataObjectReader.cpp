/*
 * Reads and fills one implement data copy. The reader's getters return what the copy holds, or an
 * empty or zero result without an object. The writer's create methods check for an object, place
 * the record in the copy's partition, fill it and append it to the list that owns it; a failed
 * placement is asserted and answered with null, so no null is appended. Sections are entered
 * separately by pointer, after their equipment record exists. Filling has to follow
 * PrepareUpdateMessage on the copy, which destroys whatever was added before.
 */
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"

#include "FDSRDataObjects/FDSRPlacement.hpp"
#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\ImplementInterfacesDataObjectWriter";

// Takes the getter as a pointer to member, so a single null check serves all eight record lists.
// Returning by value copies the vector but not the records: a list of three elements yields a new
// vector with the same three pointers.
template <typename T>
ImplementInterfacesDataObject::List<T>
CopyOf(const ImplementInterfacesDataObject* object,
       const ImplementInterfacesDataObject::List<T>& (ImplementInterfacesDataObject::*list)() const)
{
    return object != nullptr ? (object->*list)() : ImplementInterfacesDataObject::List<T>{};
}
} // namespace

ImplementInterfacesDataObjectReader::ImplementInterfacesDataObjectReader(
    ImplementInterfacesDataObject* object)
    : IPCDataObjectAccessor(object), m_implementData(object)
{
}

// The base is built first, so GetObject can already be asked for the object behind the message.
// The cast is not checked at run time, so the message has to be one for implement data; a null
// object stays null and the getters then answer empty.
ImplementInterfacesDataObjectReader::ImplementInterfacesDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage),
      m_implementData(static_cast<ImplementInterfacesDataObject*>(IPCDataObjectAccessor::GetObject()))
{
}

// The trailing return type is looked up inside the class, which lets the short name List be used
// here and in the getters below.
auto ImplementInterfacesDataObjectReader::GetEquipmentList() const -> List<FDSREquipmentConfiguration>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetEquipmentList);
}

auto ImplementInterfacesDataObjectReader::GetTargetElements() const -> List<FDSRTargetElement>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetTargetElements);
}

auto ImplementInterfacesDataObjectReader::GetControlElements() const -> List<FDSRControlElement>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetControlElements);
}

auto ImplementInterfacesDataObjectReader::GetMeteredElements() const -> List<FDSRMeteredElement>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetMeteredElements);
}

auto ImplementInterfacesDataObjectReader::GetMeasuredElements() const -> List<FDSRMeasuredElement>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetMeasuredElements);
}

auto ImplementInterfacesDataObjectReader::GetPresentationElements() const -> List<FDSRPresentationElement>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetPresentationElements);
}

auto ImplementInterfacesDataObjectReader::GetRecordingStateElements() const -> List<FDSRRecordingStateElement>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetRecordingStateElements);
}

auto ImplementInterfacesDataObjectReader::GetTotalRecords() const -> List<FDSRTotalRecord>
{
    return CopyOf(m_implementData, &ImplementInterfacesDataObject::GetTotalRecords);
}

// The map stores the states by value, so unlike the record lists this copy holds no record
// pointers.
ImplementInterfacesDataObject::MeterStateMap ImplementInterfacesDataObjectReader::GetMeterStates() const
{
    return m_implementData != nullptr ? m_implementData->GetMeterStates()
                                      : ImplementInterfacesDataObject::MeterStateMap{};
}

// Keyed by section id. Copying the map does not copy the sections, which still belong to the
// equipment records.
ImplementInterfacesDataObject::SectionMap ImplementInterfacesDataObjectReader::GetSections() const
{
    return m_implementData != nullptr ? m_implementData->GetSections()
                                      : ImplementInterfacesDataObject::SectionMap{};
}

FDSRConfigChangeCode ImplementInterfacesDataObjectReader::GetChangeCode() const
{
    return m_implementData != nullptr ? m_implementData->GetChangeCode() : FDSRConfigChangeCode{};
}

// A freshly prepared copy also has revision 0, so 0 alone does not tell a missing object from one
// whose revision was not set.
std::int32_t ImplementInterfacesDataObjectReader::GetRevision() const
{
    return m_implementData != nullptr ? m_implementData->GetRevision() : 0;
}

FDSREquipmentConfiguration* ImplementInterfacesDataObjectWriter::CreateEquipment(std::uint32_t equipmentId,
                                                                                 std::int32_t implementType)
{
    if (m_implementData == nullptr)
        return nullptr;
    MemoryPartition* partition = m_implementData->m_partition;
    // The first partition is where the record is placed; the second is passed to the record's own
    // constructor, followed by the id and the fixed values.
    FDSREquipmentConfiguration* equipment = FDSRPlacementNew<FDSREquipmentConfiguration>(
        partition, partition, equipmentId, 0, 1, implementType, 0);
    if (equipment == nullptr) {
        AssertionFailed("equipment != NULL", kSource, __LINE__);
        return nullptr;
    }
    // From here the copy owns the record and destroys it with the list. The pointer returned is
    // for filling in further details, and the caller must not delete it.
    m_implementData->m_equipment.push_back(equipment);
    return equipment;
}

// Shared path of the six element kinds. The member pointer selects the list and also fixes T:
// CreateTargetElement passes m_target, so T is FDSRTargetElement and the record ends up in that
// list. The lists are private, and the writer can name them because it is a friend of the data
// object.
template <typename T>
T* ImplementInterfacesDataObjectWriter::CreateElement(
    ImplementInterfacesDataObject::List<T> ImplementInterfacesDataObject::*list, std::uint32_t number,
    const IRepresentationValue& value, const VariableNumber& timeValue, bool enabled, const char* failedText)
{
    if (m_implementData == nullptr)
        return nullptr;
    MemoryPartition* partition = m_implementData->m_partition;
    // The record takes a signed number: id 5 stays 5, while an id of 2147483648 or more would turn
    // negative.
    T* element = FDSRPlacementNew<T>(partition, partition, static_cast<std::int32_t>(number));
    if (element == nullptr) {
        // The line number is the same for all six kinds, so the text handed in is what tells which
        // one found no room.
        AssertionFailed(failedText, kSource, __LINE__);
        return nullptr;
    }
    element->SetEnabled(enabled);
    element->SetRetain(false);
    // An invalid value does not reject the element. It is still appended under its id, with its
    // value left as the constructor set it.
    if (value.IsValid())
        element->SetValue(&value);
    if (timeValue.IsValid())
        element->SetTimeValue(timeValue);
    (m_implementData->*list).push_back(element);
    return element;
}

FDSRTargetElement* ImplementInterfacesDataObjectWriter::CreateTargetElement(std::uint32_t number,
                                                                            const IRepresentationValue& value,
                                                                            const VariableNumber& timeValue,
                                                                            bool enabled)
{
    // T is deduced from the member pointer, here and in the five methods below, so list and record
    // type cannot disagree.
    return CreateElement(&ImplementInterfacesDataObject::m_target, number, value, timeValue, enabled,
                         "targetElement != NULL");
}

FDSRControlElement* ImplementInterfacesDataObjectWriter::CreateControlElement(
    std::uint32_t number, const IRepresentationValue& value, const VariableNumber& timeValue, bool enabled)
{
    return CreateElement(&ImplementInterfacesDataObject::m_control, number, value, timeValue, enabled,
                         "controlElement != NULL");
}

FDSRMeteredElement* ImplementInterfacesDataObjectWriter::CreateMeteredElement(
    std::uint32_t number, const IRepresentationValue& value, const VariableNumber& timeValue, bool enabled)
{
    return CreateElement(&ImplementInterfacesDataObject::m_metered, number, value, timeValue, enabled,
                         "meteredElement != NULL");
}

FDSRMeasuredElement* ImplementInterfacesDataObjectWriter::CreateMeasuredElement(
    std::uint32_t number, const IRepresentationValue& value, const VariableNumber& timeValue, bool enabled)
{
    return CreateElement(&ImplementInterfacesDataObject::m_measured, number, value, timeValue, enabled,
                         "measuredElement != NULL");
}

FDSRPresentationElement* ImplementInterfacesDataObjectWriter::CreatePresentationElement(
    std::uint32_t number, const IRepresentationValue& value, const VariableNumber& timeValue, bool enabled)
{
    return CreateElement(&ImplementInterfacesDataObject::m_presentation, number, value, timeValue, enabled,
                         "presentationElement != NULL");
}

FDSRRecordingStateElement* ImplementInterfacesDataObjectWriter::CreateRecordingStateElement(
    std::uint32_t number, const IRepresentationValue& value, const VariableNumber& timeValue, bool enabled)
{
    return CreateElement(&ImplementInterfacesDataObject::m_recordingState, number, value, timeValue, enabled,
                         "recordingStateElement != NULL");
}

FDSRTotalRecord* ImplementInterfacesDataObjectWriter::CreateTotalRecord(std::uint32_t totalsId,
                                                                        std::int32_t kind,
                                                                        std::int32_t firstAttribute,
                                                                        std::uint8_t secondAttribute,
                                                                        std::int32_t meterId)
{
    if (m_implementData == nullptr)
        return nullptr;
    // Unlike the elements, a total record is constructed from its id alone and gets no value, time
    // value or enabled flag, which is why it does not go through CreateElement.
    FDSRTotalRecord* fdsrTotalRecord =
        FDSRPlacementNew<FDSRTotalRecord>(m_implementData->m_partition, static_cast<std::int32_t>(totalsId));
    if (fdsrTotalRecord == nullptr) {
        AssertionFailed("fdsrTotalRecord != NULL", kSource, __LINE__);
        return nullptr;
    }
    fdsrTotalRecord->Kind = kind;
    fdsrTotalRecord->FirstAttribute = firstAttribute;
    fdsrTotalRecord->SecondAttribute = secondAttribute;
    // Stored as given; it is not compared with the meter states of the copy.
    fdsrTotalRecord->MeterId = meterId;
    m_implementData->m_totals.push_back(fdsrTotalRecord);
    return fdsrTotalRecord;
}

void ImplementInterfacesDataObjectWriter::AddMeterState(std::uint32_t meterId, const DefinedTypeValue& state)
{
    if (m_implementData == nullptr)
        return;
    // emplace leaves an existing key alone: adding meter 7 with state A and then with state B
    // keeps A and raises the assertion. A state therefore cannot be replaced within one pass.
    const auto insertStatus = m_implementData->m_meterStates.emplace(meterId, state);
    if (!insertStatus.second)
        AssertionFailed("insertStatus.second", kSource, __LINE__);
}

// The section must belong to an equipment record of the same copy, since the map only points to it
// and is emptied together with those records. A null section is ignored without an assertion.
void ImplementInterfacesDataObjectWriter::AddSection(FDSRSection* section)
{
    if (m_implementData == nullptr || section == nullptr)
        return;
    // The id is read once, so it must be set before the call; changing it later would leave the
    // entry under the old key.
    const auto success = m_implementData->m_sections.emplace(section->SectionId, section);
    if (!success.second)
        AssertionFailed("success.second", kSource, __LINE__);
}

// Replaces the whole code and does not merge bits with one set earlier in the pass.
void ImplementInterfacesDataObjectWriter::SetChangeCode(const FDSRConfigChangeCode& code)
{
    if (m_implementData != nullptr)
        m_implementData->m_changeCode = code;
}

// The caller supplies the number; nothing is counted up here, and PrepareUpdateMessage puts it
// back to 0.
void ImplementInterfacesDataObjectWriter::SetRevision(std::int32_t revision)
{
    if (m_implementData != nullptr)
        m_implementData->m_revision = revision;
}
