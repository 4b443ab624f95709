#include "FDSRDataObjects/FDSRLogTask.hpp"

#include <algorithm>

#include "FDSRDataObjects/FDSRPlacement.hpp"

namespace {
constexpr const char* kSource = "FDSRLogTask";
}

FDSRLogTask::FDSRLogTask(MemoryPartition* partition) : m_partition(partition)
{
    AddLogTaskMeasurements(0);
    AddLogTaskMeasurements(1);
}

FDSRLogTask::~FDSRLogTask()
{
    for (auto& [id, group] : m_groups)
        ReleaseGroup(group);
    for (auto& [key, set] : m_measurements) {
        if (set != nullptr)
            FDSRPlacementDelete(set, m_partition);
    }
}

void FDSRLogTask::ReleaseGroup(FDSRLogOperationGroup* group)
{
    if (group != nullptr)
        FDSRPlacementDelete(group, m_partition);
}

FDSRLogOperationGroup* FDSRLogTask::AddLogOperationGroup(std::int32_t operationId, std::uint32_t insertIndex)
{
    if (insertIndex > m_groupOrder.size()) {
        AssertionFailed("insertIndex <= OperationGroupVector.size()", kSource, __LINE__);
        insertIndex = static_cast<std::uint32_t>(m_groupOrder.size());
    }
    // A duplicate id is a caller's error; the list and the map keep the group
    // they had.
    if (m_groups.count(operationId) != 0) {
        AssertionFailed("status.second", kSource, __LINE__);
        return m_groups[operationId];
    }
    FDSRLogOperationGroup* group = FDSRPlacementNew<FDSRLogOperationGroup>(m_partition, m_partition, operationId);
    m_groups.emplace(operationId, group);
    m_groupOrder.insert(m_groupOrder.begin() + insertIndex, operationId);
    return group;
}

void FDSRLogTask::RemoveLogOperationGroup(std::int32_t operationId)
{
    auto it = m_groups.find(operationId);
    if (it == m_groups.end()) {
        AssertionFailed("false", kSource, __LINE__);
        return;
    }
    ReleaseGroup(it->second);
    m_groups.erase(it);
    auto position = std::find(m_groupOrder.begin(), m_groupOrder.end(), operationId);
    if (position == m_groupOrder.end()) {
        AssertionFailed("opFound", kSource, __LINE__);
        return;
    }
    m_groupOrder.erase(position);
}

FDSRLogOperationGroup* FDSRLogTask::GetLogOperationGroup(std::int32_t operationId) const
{
    auto it = m_groups.find(operationId);
    return it != m_groups.end() ? it->second : nullptr;
}

FDSRLogTaskMeasurements* FDSRLogTask::AddLogTaskMeasurements(std::int32_t key)
{
    if (m_measurements.count(key) != 0) {
        AssertionFailed("status.second", kSource, __LINE__);
        return m_measurements[key];
    }
    FDSRLogTaskMeasurements* set = FDSRPlacementNew<FDSRLogTaskMeasurements>(m_partition);
    m_measurements.emplace(key, set);
    return set;
}

void FDSRLogTask::RemoveLogTaskMeasurements(std::int32_t key)
{
    auto it = m_measurements.find(key);
    if (it == m_measurements.end()) {
        AssertionFailed("false", kSource, __LINE__);
        return;
    }
    if (it->second != nullptr)
        FDSRPlacementDelete(it->second, m_partition);
    m_measurements.erase(it);
}

FDSRLogTaskMeasurements* FDSRLogTask::GetLogTaskMeasurements(std::int32_t key) const
{
    auto it = m_measurements.find(key);
    if (it == m_measurements.end() || it->second == nullptr) {
        AssertionFailed("logTaskMeasurements", kSource, __LINE__);
        return nullptr;
    }
    return it->second;
}

void FDSRLogTask::GetLogTaskMeasurementsList(std::vector<FDSRLogTaskMeasurements*>& sets) const
{
    sets.clear();
    for (const auto& [key, set] : m_measurements)
        sets.push_back(set);
}

bool FDSRLogTask::GetImplementERID(std::uint32_t index, BDC_ERID& id) const
{
    if (index >= IMPLEMENT_COUNT)
        return false;
    id = m_implementIds[index];
    return true;
}

bool FDSRLogTask::SetImplementERID(std::uint32_t index, const BDC_ERID& id)
{
    if (index >= IMPLEMENT_COUNT)
        return false;
    m_implementIds[index] = id;
    return true;
}

FDSRLogTask& FDSRLogTask::operator=(const FDSRLogTask& other)
{
    if (this == &other)
        return *this;
    m_taskId = other.m_taskId;
    m_operatorId = other.m_operatorId;
    m_machineId = other.m_machineId;
    m_machineTypeReferenceId = other.m_machineTypeReferenceId;
    m_machineType = other.m_machineType;
    for (std::uint32_t i = 0; i < IMPLEMENT_COUNT; ++i)
        m_implementIds[i] = other.m_implementIds[i];

    for (std::size_t i = 0; i < other.m_groupOrder.size(); ++i) {
        const std::int32_t id = other.m_groupOrder[i];
        auto source = other.m_groups.find(id);
        if (i < m_groupOrder.size() && m_groupOrder[i] == id) {
            if (source == other.m_groups.end()) {
                AssertionFailed("sourceLogOperationGroupIt != fdsrLogTask.OperationGroupMap.end()", kSource, __LINE__);
                continue;
            }
            auto target = m_groups.find(id);
            if (target == m_groups.end()) {
                AssertionFailed("targetLogOperationGroupIt != OperationGroupMap.end()", kSource, __LINE__);
                continue;
            }
            if (target->second != nullptr && source->second != nullptr)
                *target->second = *source->second;
            continue;
        }
        // A group that moved is made anew at its new position.
        if (i < m_groupOrder.size())
            RemoveLogOperationGroup(m_groupOrder[i]);
        if (m_groups.count(id) != 0)
            RemoveLogOperationGroup(id);
        if (source == other.m_groups.end()) {
            AssertionFailed("sourceLogOperationGroupIt != fdsrLogTask.OperationGroupMap.end()", kSource, __LINE__);
            continue;
        }
        if (i > m_groupOrder.size()) {
            AssertionFailed("opIndex <= OperationGroupMap.size()", kSource, __LINE__);
            continue;
        }
        FDSRLogOperationGroup* group = AddLogOperationGroup(id, static_cast<std::uint32_t>(i));
        if (group != nullptr && source->second != nullptr)
            *group = *source->second;
    }
    if (other.m_groupOrder.size() > m_groupOrder.size())
        AssertionFailed("fdsrLogTask.OperationGroupVector.size() <= OperationGroupVector.size()", kSource, __LINE__);
    while (m_groupOrder.size() > other.m_groupOrder.size())
        RemoveLogOperationGroup(m_groupOrder.back());

    for (const auto& [key, source] : other.m_measurements) {
        auto target = m_measurements.find(key);
        FDSRLogTaskMeasurements* set = target != m_measurements.end() ? target->second : AddLogTaskMeasurements(key);
        if (set != nullptr && source != nullptr)
            *set = *source;
    }
    for (auto it = m_measurements.begin(); it != m_measurements.end();) {
        if (other.m_measurements.count(it->first) == 0) {
            if (it->second != nullptr)
                FDSRPlacementDelete(it->second, m_partition);
            it = m_measurements.erase(it);
        } else {
            ++it;
        }
    }
    return *this;
}
