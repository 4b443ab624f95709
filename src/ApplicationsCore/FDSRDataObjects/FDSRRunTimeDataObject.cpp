#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"

#include "FDSRDataObjects/FDSRKeyedList.hpp"
#include "FDSRDataObjects/FDSRPlacement.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

constexpr const char* kSource = "FDSRRuntimeDataObject";

std::uint32_t KeyOf(const FDSRElement& element) { return static_cast<std::uint32_t>(element.GetElementNumber()); }

std::uint32_t KeyOf(const FDSRTotalRecord& record) { return static_cast<std::uint32_t>(record.TotalsId); }

template <typename T>
T* Find(const std::vector<T*>& list, std::uint32_t key)
{
    return FDSRFindByKey(list, key, [](const T& entry) { return KeyOf(entry); });
}

}  // namespace

FDSRRunTimeDataObject::FDSRRunTimeDataObject(IPCDataObjectManager* manager, MemoryPartition* partition)
    : IPCCommonDataObject(manager), m_partition(partition)
{
}

FDSRRunTimeDataObject::FDSRRunTimeDataObject(MemoryPartition* partition) : FDSRRunTimeDataObject(nullptr, partition) {}

FDSRRunTimeDataObject::FDSRRunTimeDataObject(const FDSRRunTimeDataObject& other)
    : FDSRRunTimeDataObject(nullptr, other.m_partition)
{
    *this = other;
}

FDSRRunTimeDataObject::~FDSRRunTimeDataObject()
{
    Release(m_target);
    Release(m_measured);
    Release(m_metered);
    Release(m_control);
    Release(m_presentation);
    Release(m_recordingState);
    Release(m_totals);
    while (!m_sections.empty())
        RemoveSectionAt(m_sections.begin());
}

std::uint32_t FDSRRunTimeDataObject::GetUpdateSize() const { return sizeof(IPCDataObjectUpdateMessage); }

void FDSRRunTimeDataObject::PrepareUpdateMessage()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    m_validator.Reset();
    m_navigation.ResetAll();
}

template <typename T>
T* FDSRRunTimeDataObject::Create(List<T>& list, std::uint32_t key)
{
    T* entry;
    if constexpr (std::is_same_v<T, FDSRTotalRecord>)
        entry = FDSRPlacementNew<T>(m_partition, static_cast<std::int32_t>(key));
    else
        entry = FDSRPlacementNew<T>(m_partition, m_partition, static_cast<std::int32_t>(key));
    if (entry != nullptr)
        list.push_back(entry);
    return entry;
}

template <typename T>
void FDSRRunTimeDataObject::Remove(List<T>& list, std::uint32_t key)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (KeyOf(**it) == key) {
            FDSRPlacementDelete(*it, m_partition);
            list.erase(it);
            return;
        }
    }
}

template <typename T>
void FDSRRunTimeDataObject::Release(List<T>& list)
{
    for (T* entry : list)
        FDSRPlacementDelete(entry, m_partition);
    list.clear();
}

template <typename T>
void FDSRRunTimeDataObject::AssignList(List<T>& list, const List<T>& source)
{
    FDSRAssignByKey(
        list, source, [](const T& entry) { return KeyOf(entry); },
        [this, &list](std::uint32_t key) { return Create(list, key); },
        [this](T* entry) { FDSRPlacementDelete(entry, m_partition); });
}

FDSRTargetElement* FDSRRunTimeDataObject::FindTargetElement(std::uint32_t number) const
{
    return Find(m_target, number);
}
FDSRMeasuredElement* FDSRRunTimeDataObject::FindMeasuredElement(std::uint32_t number) const
{
    return Find(m_measured, number);
}
FDSRMeteredElement* FDSRRunTimeDataObject::FindMeteredElement(std::uint32_t number) const
{
    return Find(m_metered, number);
}
FDSRControlElement* FDSRRunTimeDataObject::FindControlElement(std::uint32_t number) const
{
    return Find(m_control, number);
}
FDSRPresentationElement* FDSRRunTimeDataObject::FindPresentationElement(std::uint32_t number) const
{
    return Find(m_presentation, number);
}
FDSRRecordingStateElement* FDSRRunTimeDataObject::FindRecordingStateElement(std::uint32_t number) const
{
    return Find(m_recordingState, number);
}
FDSRTotalRecord* FDSRRunTimeDataObject::FindTotalRecord(std::uint32_t totalsId) const
{
    return Find(m_totals, totalsId);
}

FDSRTargetElement* FDSRRunTimeDataObject::CreateTargetElement(std::uint32_t number) { return Create(m_target, number); }
FDSRMeasuredElement* FDSRRunTimeDataObject::CreateMeasuredElement(std::uint32_t number)
{
    return Create(m_measured, number);
}
FDSRMeteredElement* FDSRRunTimeDataObject::CreateMeteredElement(std::uint32_t number)
{
    return Create(m_metered, number);
}
FDSRControlElement* FDSRRunTimeDataObject::CreateControlElement(std::uint32_t number)
{
    return Create(m_control, number);
}
FDSRPresentationElement* FDSRRunTimeDataObject::CreatePresentationElement(std::uint32_t number)
{
    return Create(m_presentation, number);
}
FDSRRecordingStateElement* FDSRRunTimeDataObject::CreateRecordingStateElement(std::uint32_t number)
{
    return Create(m_recordingState, number);
}
FDSRTotalRecord* FDSRRunTimeDataObject::CreateTotalRecord(std::uint32_t totalsId) { return Create(m_totals, totalsId); }

void FDSRRunTimeDataObject::RemoveTargetElement(std::uint32_t number) { Remove(m_target, number); }
void FDSRRunTimeDataObject::RemoveMeasuredElement(std::uint32_t number) { Remove(m_measured, number); }
void FDSRRunTimeDataObject::RemoveMeteredElement(std::uint32_t number) { Remove(m_metered, number); }
void FDSRRunTimeDataObject::RemoveControlElement(std::uint32_t number) { Remove(m_control, number); }
void FDSRRunTimeDataObject::RemovePresentationElement(std::uint32_t number) { Remove(m_presentation, number); }
void FDSRRunTimeDataObject::RemoveRecordingStateElement(std::uint32_t number) { Remove(m_recordingState, number); }
void FDSRRunTimeDataObject::RemoveTotalRecord(std::uint32_t totalsId) { Remove(m_totals, totalsId); }

void FDSRRunTimeDataObject::AddMeterState(std::uint32_t meterId, const DefinedTypeValue& state)
{
    if (!m_meterStates.emplace(meterId, state).second)
        AssertionFailed("status.second", kSource, __LINE__);
}

bool FDSRRunTimeDataObject::GetMeterState(std::uint32_t meterId, DefinedTypeValue& state) const
{
    auto it = m_meterStates.find(meterId);
    if (it == m_meterStates.end())
        return false;
    state = it->second;
    return true;
}

bool FDSRRunTimeDataObject::SetMeterState(std::uint32_t meterId, const DefinedTypeValue& state)
{
    auto it = m_meterStates.find(meterId);
    if (it == m_meterStates.end())
        return false;
    it->second = state;
    return true;
}

FDSRSection* FDSRRunTimeDataObject::CopySection(const FDSRSection& section)
{
    return FDSRPlacementNew<FDSRSection>(m_partition, section);
}

void FDSRRunTimeDataObject::RemoveSectionAt(SectionMap::iterator it)
{
    if (it->second != nullptr)
        FDSRPlacementDelete(it->second, m_partition);
    m_sections.erase(it);
}

void FDSRRunTimeDataObject::AddSection(const FDSRSection* section)
{
    if (section == nullptr)
        return;
    if (m_sections.count(section->SectionId) != 0) {
        AssertionFailed("success.second", kSource, __LINE__);
        return;
    }
    if (FDSRSection* copy = CopySection(*section))
        m_sections.emplace(section->SectionId, copy);
}

bool FDSRRunTimeDataObject::GetSection(std::uint32_t sectionId, FDSRSection*& section) const
{
    auto it = m_sections.find(sectionId);
    section = it != m_sections.end() ? it->second : nullptr;
    return section != nullptr;
}

bool FDSRRunTimeDataObject::GetSectionArmed(std::uint32_t sectionId, std::uint8_t& armed) const
{
    FDSRSection* section = nullptr;
    if (!GetSection(sectionId, section))
        return false;
    armed = section->Armed ? 1 : 0;
    return true;
}

bool FDSRRunTimeDataObject::SetSectionArmed(std::uint32_t sectionId, std::uint8_t armed)
{
    FDSRSection* section = nullptr;
    if (!GetSection(sectionId, section))
        return false;
    section->Armed = armed != 0;
    return true;
}

void FDSRRunTimeDataObject::ClearImplementData()
{
    auto dropUnretained = [this](auto& list) {
        for (auto it = list.begin(); it != list.end();) {
            if (!(*it)->GetRetain()) {
                FDSRPlacementDelete(*it, m_partition);
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    };
    dropUnretained(m_target);
    dropUnretained(m_measured);
    dropUnretained(m_metered);
    dropUnretained(m_control);
    dropUnretained(m_presentation);
    dropUnretained(m_recordingState);
    Release(m_totals);
    m_meterStates.clear();
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (it->second == nullptr || !it->second->Virtual)
            RemoveSectionAt(it++);
        else
            ++it;
    }
}

FDSRRunTimeDataObject& FDSRRunTimeDataObject::operator=(const FDSRRunTimeDataObject& other)
{
    if (this == &other)
        return *this;
    IPCDataObjectAccessor source(const_cast<FDSRRunTimeDataObject*>(&other));
    m_validator = other.m_validator;
    m_publishNow = other.m_publishNow;
    AssignList(m_target, other.m_target);
    AssignList(m_measured, other.m_measured);
    AssignList(m_metered, other.m_metered);
    AssignList(m_control, other.m_control);
    AssignList(m_presentation, other.m_presentation);
    AssignList(m_recordingState, other.m_recordingState);
    AssignList(m_totals, other.m_totals);
    m_navigation = other.m_navigation;
    m_meterStates = other.m_meterStates;

    // Section copies are matched by id like the lists.
    for (const auto& [id, section] : other.m_sections) {
        auto own = m_sections.find(id);
        if (own == m_sections.end()) {
            if (FDSRSection* copy = section != nullptr ? CopySection(*section) : nullptr)
                m_sections.emplace(id, copy);
        } else if (own->second != nullptr && section != nullptr) {
            *own->second = *section;
        }
    }
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (other.m_sections.count(it->first) == 0)
            RemoveSectionAt(it++);
        else
            ++it;
    }
    return *this;
}

IPCDataObject* FDSRRunTimeDataObjectFactory::Create(IPCDataObjectManager* manager)
{
    if (m_partition == nullptr)
        return nullptr;
    return new (*m_partition) FDSRRunTimeDataObject(manager, m_partition);
}

void FDSRRunTimeDataObjectFactory::Destroy(IPCDataObject* copy)
{
    if (m_partition == nullptr || copy == nullptr)
        return;
    FDSRPlacementDelete(copy, m_partition);
}
