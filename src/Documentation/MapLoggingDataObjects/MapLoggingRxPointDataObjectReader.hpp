#pragma once

#include <cstdint>

#include "IPC/IPCDataObjectAccessor.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObject.hpp"

// Reads one Rx point, locked for the reader's whole life. Without an object
// the records and the validator read as their defaults.
class MapLoggingRxPointDataObjectReader : public IPCDataObjectAccessor {
public:
    MapLoggingRxPointDataObjectReader() = default;
    explicit MapLoggingRxPointDataObjectReader(MapLoggingRxPointDataObject* object);
    // From an update message of type 0x02020024.
    explicit MapLoggingRxPointDataObjectReader(const std::uint8_t* updateMessage);
    ~MapLoggingRxPointDataObjectReader() override = default;

    // False, leaving the set alone, without object.
    bool GetNavigationSet(FDSRRuntimeNavigationSet& set) const;
    FDSRFrequencyValidator GetFrequencyValidator() const;

    MapLoggingRxPointDataObject* GetRxPointObject() const { return m_rxPoint; }

protected:
    MapLoggingRxPointDataObject* m_rxPoint = nullptr;
};

// Changes one Rx point under its lock; without object it changes nothing.
class MapLoggingRxPointDataObjectWriter : public MapLoggingRxPointDataObjectReader {
public:
    MapLoggingRxPointDataObjectWriter() = default;
    explicit MapLoggingRxPointDataObjectWriter(MapLoggingRxPointDataObject* object)
        : MapLoggingRxPointDataObjectReader(object)
    {
    }
    ~MapLoggingRxPointDataObjectWriter() override = default;

    bool SetNavigationSet(const FDSRRuntimeNavigationSet& set);
    bool SetFrequencyValidator(const FDSRFrequencyValidator& validator);
};
