#include "FDSRDataObjects/FDSRLogOperationGroup.hpp"

#include "FDSRDataObjects/FDSRPlacement.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {

constexpr const char* kSource = "FDSRLogOperationGroup";

std::vector<std::uint32_t> IdsOf(const FDSRLogValue::MeterList& meters)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(meters.size());
    for (const FDSRLogValue::Meter& meter : meters)
        ids.push_back(meter.MeterId);
    return ids;
}

}  // namespace

FDSRLogOperationGroup::FDSRLogOperationGroup(MemoryPartition* partition, std::int32_t operationId)
    : m_partition(partition), m_operationId(operationId)
{
    AddLogOperation(0);
}

FDSRLogOperationGroup::~FDSRLogOperationGroup()
{
    for (auto& [index, operation] : m_operations) {
        if (operation != nullptr)
            FDSRPlacementDelete(operation, m_partition);
    }
}

FDSRLogOperation* FDSRLogOperationGroup::AddLogOperation(std::int32_t configurationIndex)
{
    if (m_operations.count(configurationIndex) != 0) {
        AssertionFailed("status.second", kSource, __LINE__);
        return m_operations[configurationIndex];
    }
    FDSRLogOperation* operation = FDSRPlacementNew<FDSRLogOperation>(
        m_partition, m_partition, FDSRGetOperationCategory(static_cast<std::uint32_t>(m_operationId)));
    m_operations.emplace(configurationIndex, operation);
    return operation;
}

void FDSRLogOperationGroup::RemoveLogOperation(std::int32_t configurationIndex)
{
    auto it = m_operations.find(configurationIndex);
    if (it == m_operations.end()) {
        AssertionFailed("false", kSource, __LINE__);
        return;
    }
    if (it->second != nullptr)
        FDSRPlacementDelete(it->second, m_partition);
    m_operations.erase(it);
}

FDSRLogOperation* FDSRLogOperationGroup::GetLogOperation(std::int32_t configurationIndex) const
{
    auto it = m_operations.find(configurationIndex);
    return it != m_operations.end() ? it->second : nullptr;
}

FDSRLogOperationGroup& FDSRLogOperationGroup::operator=(const FDSRLogOperationGroup& other)
{
    if (this == &other)
        return *this;
    m_operationId = other.m_operationId;
    for (const auto& [index, source] : other.m_operations) {
        FDSRLogOperation* target = m_operations.count(index) != 0 ? m_operations[index] : AddLogOperation(index);
        if (target != nullptr && source != nullptr)
            *target = *source;
    }
    for (auto it = m_operations.begin(); it != m_operations.end();) {
        if (other.m_operations.count(it->first) == 0) {
            if (it->second != nullptr)
                FDSRPlacementDelete(it->second, m_partition);
            it = m_operations.erase(it);
        } else {
            ++it;
        }
    }
    return *this;
}

std::vector<std::uint32_t> FDSRLogOperationGroup::GetMeterIds(std::int32_t configurationIndex) const
{
    const FDSRLogOperation* operation = GetLogOperation(configurationIndex);
    return operation != nullptr ? IdsOf(operation->Meters.GetMeters()) : std::vector<std::uint32_t>{};
}

std::vector<std::uint32_t> FDSRLogOperationGroup::GetNonVirtualMeterIds(std::int32_t configurationIndex) const
{
    FDSRLogValue::MeterList meters;
    if (const FDSRLogOperation* operation = GetLogOperation(configurationIndex))
        operation->Meters.GetNonVirtualMeters(meters);
    return IdsOf(meters);
}

std::vector<std::uint32_t> FDSRLogOperationGroup::GetVirtualMeterIds(std::int32_t configurationIndex) const
{
    FDSRLogValue::MeterList meters;
    if (const FDSRLogOperation* operation = GetLogOperation(configurationIndex))
        operation->Meters.GetVirtualMeters(meters);
    return IdsOf(meters);
}

std::vector<std::uint32_t> FDSRLogOperationGroup::GetAllVirtualMeterIds() const
{
    std::vector<std::uint32_t> ids;
    for (const auto& [index, operation] : m_operations) {
        std::vector<std::uint32_t> own = GetVirtualMeterIds(index);
        ids.insert(ids.end(), own.begin(), own.end());
    }
    return ids;
}

void FDSRLogOperationGroup::RemoveVirtualMeters()
{
    for (auto& [index, operation] : m_operations) {
        if (operation != nullptr)
            operation->Meters.RemoveVirtualMeters();
    }
}

void FDSRLogOperationGroup::RemoveNonVirtualMeters()
{
    for (auto& [index, operation] : m_operations) {
        if (operation != nullptr)
            operation->Meters.RemoveNonVirtualMeters();
    }
}
