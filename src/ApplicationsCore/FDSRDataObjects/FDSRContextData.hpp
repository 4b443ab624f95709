#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ContextData/ContextData.hpp"
#include "FDSRDataObjects/FDSRContextOperation.hpp"

class FDSRHarvestContext;
class FDSROtherContext;
class FDSRProductAppContext;
class FDSRSeedingContext;
class FDSRTillageContext;

// The documentation context of one field and task: one per-operation context
// per operation type, stored as one record of "CD_FDSR.BIN". Each context
// reserves a fixed size by its category, so a save that changes values but not
// operations keeps the record's size and is written in place.
class FDSRContextData : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 8;
    static constexpr std::uint32_t OLDEST_READABLE_VERSION = 6;
    static constexpr std::uint32_t NEWEST_READABLE_VERSION = 9;
    // Version and entry count.
    static constexpr std::uint32_t HEADER_SIZE = 8;
    // Present flag and operation type in front of every payload.
    static constexpr std::uint32_t ENTRY_HEADER_SIZE = 8;
    // One entry per operation type at most: a larger count is damage.
    static constexpr std::uint32_t MAX_ENTRIES = 20;
    static constexpr std::uint32_t OPERATION_TYPE_SLOTS = 4;

    using OperationsMapType = std::map<std::uint32_t, std::unique_ptr<FDSRContextOperation>>;

    FDSRContextData();
    ~FDSRContextData() override;
    FDSRContextData(const FDSRContextData&) = delete;
    FDSRContextData& operator=(const FDSRContextData&) = delete;

    void Clear();

    // The context of an operation type, made with its defaults on first use;
    // null for a type outside the category's four.
    FDSRTillageContext* GetTillageContext(std::uint32_t operationType);
    FDSRSeedingContext* GetSeedingContext(std::uint32_t operationType);
    FDSRProductAppContext* GetProductAppContext(std::uint32_t operationType);
    FDSRHarvestContext* GetHarvestContext(std::uint32_t operationType);
    FDSROtherContext* GetOtherContext(std::uint32_t operationType);

    // The first four types in the order they were made or read, 20 for each
    // place beyond; false only without an array.
    bool GetOperationTypes(std::uint32_t* types) const;
    // Ascending by type, the order in which applying writes them back.
    const OperationsMapType& GetOperationsMap() const { return m_operations; }
    const std::vector<std::uint32_t>& GetOperationOrder() const { return m_order; }

    // The reserved size of the contexts present, whatever they hold.
    std::uint32_t GetSerializedSize() const override;
    // Versions 6 to 9.
    bool IsSupportedVersion() const override;
    // Version 8, the entries in their order, zeros up to the reserved size.
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    // Reads a whole record or nothing: on any failure (a version outside 6 to
    // 9, more than 20 entries, an entry cut short or damaged) the contexts
    // held before stay as they were and the failure is answered.
    std::uint32_t Deserialize(IPCSerialize& serializer) override;

private:
    template <typename Context>
    Context* FindOrCreate(std::uint32_t operationType, std::int32_t category);

    OperationsMapType m_operations;
    std::vector<std::uint32_t> m_order;
};
