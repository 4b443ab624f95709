#pragma once

#include <cstdint>

#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"
#include "OSWrapper/MemoryPartition.hpp"

// Point flags.
constexpr std::uint8_t MAP_LOGGING_POINT_LOG = 0x01;
constexpr std::uint8_t MAP_LOGGING_POINT_MAP = 0x02;
constexpr std::uint8_t MAP_LOGGING_POINT_MAPPING_ACTIVE = 0x04;
constexpr std::uint8_t MAP_LOGGING_POINT_TOTALS = 0x08;

// One map logging point: the documentation configuration and run-time data
// as they stood when the point was made, and what the point is good for.
// Both copies take their records from the point's own partition. A copy that
// becomes current again keeps its old configuration and run-time data (only
// the flags are cleared), so the writer compares revisions before relying on
// them.
class MapLoggingPointDataObject : public IPCCommonDataObject {
public:
    MapLoggingPointDataObject(IPCDataObjectManager* manager, MemoryPartition* partition);
    ~MapLoggingPointDataObject() override = default;

    void PrepareUpdateMessage() override;
    std::uint32_t GetMessageType() const override { return MT_POINT_DATA; }
    std::uint32_t GetObjectSize() const override { return MAP_LOGGING_POINT_PARTITION_SIZE; }
    std::uint32_t GetUpdateSize() const override { return MAP_LOGGING_POINT_UPDATE_LENGTH; }

    FDSRConfigDataObject& GetConfiguration() { return m_configuration; }
    const FDSRConfigDataObject& GetConfiguration() const { return m_configuration; }
    FDSRRunTimeDataObject& GetRunTime() { return m_runTime; }
    const FDSRRunTimeDataObject& GetRunTime() const { return m_runTime; }
    std::uint8_t HasRunTime() const { return m_hasRunTime; }
    void SetHasRunTime(std::uint8_t value) { m_hasRunTime = value; }
    // Consumers read the flags here; the map engine's mapping support tests
    // the mapping-active bit.
    std::uint8_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint8_t flags) { m_flags = flags; }

private:
    void PrepareOwnMembers();

    FDSRConfigDataObject m_configuration;
    FDSRRunTimeDataObject m_runTime;
    std::uint8_t m_hasRunTime = 0;
    std::uint8_t m_flags = 0;
};

class MapLoggingPointDataObjectFactory : public IPCDataObjectFactory {
public:
    MapLoggingPointDataObjectFactory() = default;
    explicit MapLoggingPointDataObjectFactory(MemoryPartition* partition) : IPCDataObjectFactory(partition) {}

    // Placed in the factory's partition, which also holds the copies'
    // records; null without partition or room.
    IPCDataObject* Create(IPCDataObjectManager* manager) override;
    void Destroy(IPCDataObject* copy) override;
};
