#pragma once

#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObject.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>
#include <map>

// The prescription rates map-based control looked up for one look-ahead
// point: per meter number a table of section number to rate, the Rx point
// they belong to and whether any rate was found. The meter map and the
// section tables are placed in the owner's partition; their entries come from
// the process heap, which every task shares.
//
// A section's first rate stays until the tables are cleared, so a consumer
// never sees a rate change under it within one publication.
class MBCRateDataObject : public IPCCommonDataObject {
public:
    static constexpr std::uint32_t MAX_METER_COUNT = 8;
    static constexpr std::uint32_t MAX_SECTION_COUNT = 33;

    using SectionTable = std::map<std::uint32_t, VariableNumber>;
    using MeterTable = std::map<std::uint32_t, SectionTable*>;

    MBCRateDataObject(IPCDataObjectManager* manager, MemoryPartition* partition);
    ~MBCRateDataObject() override;
    MBCRateDataObject(const MBCRateDataObject&) = delete;
    MBCRateDataObject& operator=(const MBCRateDataObject&) = delete;

    // A copy handed out for writing starts without rates.
    void PrepareUpdateMessage() override;
    std::uint32_t GetMessageType() const override { return MT_MBC_RATE_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(MBCRateDataObject); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }
    static constexpr std::uint32_t GetBlockSize() { return MBC_RATE_PARTITION_SIZE; }

    // SC_SUCCESS when the meter's empty table was added; SC_FAIL for a meter
    // already present, a full map or a partition without room.
    std::uint32_t AddMeter(std::uint32_t meter);
    // SC_FAIL with a null table for an unknown meter.
    std::uint32_t GetSectionTable(std::uint32_t meter, SectionTable*& table) const;
    // SC_FAIL, keeping the stored rate, for a section already present; also
    // for a null or full table.
    std::uint32_t AddSectionRate(SectionTable* table, std::uint32_t section, const VariableNumber& rate);
    // SC_FAIL, the output untouched, for an unknown section or a null table.
    std::uint32_t GetSectionRate(const SectionTable* table, std::uint32_t section,
                                 VariableNumber& rate) const;
    void ClearTables();

    std::size_t GetMeterCount() const { return m_rateTableLookup != nullptr ? m_rateTableLookup->size() : 0; }
    MapLoggingRxPointDataObject& GetRxPoint() { return m_rxPoint; }
    const MapLoggingRxPointDataObject& GetRxPoint() const { return m_rxPoint; }
    std::uint32_t GetHasRates() const { return m_hasRates; }
    void SetHasRates(std::uint32_t hasRates) { m_hasRates = hasRates; }
    MemoryPartition* GetPartition() const { return m_partition; }

private:
    MemoryPartition* m_partition;
    MeterTable* m_rateTableLookup = nullptr;
    MapLoggingRxPointDataObject m_rxPoint;
    std::uint32_t m_hasRates = 0;
};
static_assert(sizeof(MBCRateDataObject) <= MBC_RATE_PARTITION_SIZE,
              "one rate copy fits a block of its partition");

class MBCRateDataObjectFactory : public IPCDataObjectFactory {
public:
    MBCRateDataObjectFactory() = default;
    explicit MBCRateDataObjectFactory(MemoryPartition* partition) : IPCDataObjectFactory(partition) {}

    // Null (reported) without partition or room.
    IPCDataObject* Create(IPCDataObjectManager* manager) override;
    // Nothing without partition.
    void Destroy(IPCDataObject* copy) override;
};
