#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "FDSRDataObjects/FDSRLogOperation.hpp"
#include "OSWrapper/MemoryPartition.hpp"

// The log operations of one operation id: configuration 0, and 1 as well in
// a dual configuration. Owns them; they are placed in the partition.
class FDSRLogOperationGroup {
public:
    using OperationMap = std::map<std::int32_t, FDSRLogOperation*>;

    // Creates configuration 0.
    FDSRLogOperationGroup(MemoryPartition* partition, std::int32_t operationId);
    FDSRLogOperationGroup(const FDSRLogOperationGroup&) = delete;
    // Keeps the operations of configurations both groups have.
    FDSRLogOperationGroup& operator=(const FDSRLogOperationGroup& other);
    ~FDSRLogOperationGroup();

    std::int32_t GetOperationId() const { return m_operationId; }
    // Null when the partition has no room (an entry is kept, holding null).
    FDSRLogOperation* AddLogOperation(std::int32_t configurationIndex);
    void RemoveLogOperation(std::int32_t configurationIndex);
    FDSRLogOperation* GetLogOperation(std::int32_t configurationIndex) const;
    const OperationMap& GetLogOperations() const { return m_operations; }

    // Meter ids in the order of an operation's meter list.
    std::vector<std::uint32_t> GetMeterIds(std::int32_t configurationIndex) const;
    std::vector<std::uint32_t> GetNonVirtualMeterIds(std::int32_t configurationIndex) const;
    std::vector<std::uint32_t> GetVirtualMeterIds(std::int32_t configurationIndex) const;
    std::vector<std::uint32_t> GetAllVirtualMeterIds() const;
    void RemoveVirtualMeters();
    void RemoveNonVirtualMeters();

private:
    MemoryPartition* m_partition;
    std::int32_t m_operationId;
    OperationMap m_operations;
};
