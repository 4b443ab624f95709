#pragma once

#include <cstdint>

#include "IPC/IPCDataObjectAccessor.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObject.hpp"

// Reads one map logging point, locked for the reader's whole life. Without an
// object every query answers null, false or 0.
class MapLoggingPointDataObjectReader : public IPCDataObjectAccessor {
public:
    MapLoggingPointDataObjectReader() = default;
    explicit MapLoggingPointDataObjectReader(MapLoggingPointDataObject* object);
    // From an update message of type 0x0202000A.
    explicit MapLoggingPointDataObjectReader(const std::uint8_t* updateMessage);
    ~MapLoggingPointDataObjectReader() override = default;

    FDSRConfigDataObject* GetConfigurationData() const;
    FDSRRunTimeDataObject* GetRunTimeData() const;
    bool IsConfigurationRevision(std::uint32_t revision) const;
    std::uint8_t HasRunTimeData() const;

    MapLoggingPointDataObject* GetPointObject() const { return MapLoggingPointObject; }

protected:
    MapLoggingPointDataObject* MapLoggingPointObject = nullptr;
};

// Changes one map logging point under its lock.
class MapLoggingPointDataObjectWriter : public MapLoggingPointDataObjectReader {
public:
    MapLoggingPointDataObjectWriter() = default;
    explicit MapLoggingPointDataObjectWriter(MapLoggingPointDataObject* object)
        : MapLoggingPointDataObjectReader(object)
    {
    }
    explicit MapLoggingPointDataObjectWriter(const std::uint8_t* updateMessage)
        : MapLoggingPointDataObjectReader(updateMessage)
    {
    }
    ~MapLoggingPointDataObjectWriter() override = default;

    // The copy takes over the source's run-time reference; clears the
    // has-run-time flag.
    bool SetConfigurationData(const FDSRConfigDataObject& configuration);
    // Sets the has-run-time flag.
    bool SetRunTimeData(const FDSRRunTimeDataObject& runTime);
    // Copies both copies and both flag bytes of another point, then points
    // its configuration at its own run-time copy. Both points must exist
    // (asserted).
    MapLoggingPointDataObject* CopyFrom(const MapLoggingPointDataObjectReader& readerToCopyFrom);
    void SetLogFlag(bool set) { SetFlag(MAP_LOGGING_POINT_LOG, set); }
    void SetMapFlag(bool set) { SetFlag(MAP_LOGGING_POINT_MAP, set); }
    void SetMappingActiveFlag(bool set) { SetFlag(MAP_LOGGING_POINT_MAPPING_ACTIVE, set); }
    void SetTotalsFlag(bool set) { SetFlag(MAP_LOGGING_POINT_TOTALS, set); }

private:
    void SetFlag(std::uint8_t bit, bool set);
};
