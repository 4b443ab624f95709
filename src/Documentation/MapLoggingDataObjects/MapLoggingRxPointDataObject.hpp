#pragma once

#include <cstdint>

#include "FDSRDataObjects/FDSRFrequencyValidator.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"

// One GPS update as documentation sees it: the four navigation records
// (0 machine receiver, 1 implement receiver, 2 implement reference point,
// 3 machine reference point) and the validator with which each reader decides
// whether this update is one it acts on.
class MapLoggingRxPointDataObject : public IPCCommonDataObject {
public:
    explicit MapLoggingRxPointDataObject(IPCDataObjectManager* manager = nullptr);
    ~MapLoggingRxPointDataObject() override = default;

    // Also puts the records and the validator back to their defaults.
    void PrepareUpdateMessage() override;
    std::uint32_t GetMessageType() const override { return MT_RX_POINT_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(MapLoggingRxPointDataObject); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }

    FDSRRuntimeNavigationSet& GetNavigationSet() { return m_navigation; }
    const FDSRRuntimeNavigationSet& GetNavigationSet() const { return m_navigation; }
    FDSRFrequencyValidator& GetFrequencyValidator() { return m_validator; }
    const FDSRFrequencyValidator& GetFrequencyValidator() const { return m_validator; }

private:
    FDSRRuntimeNavigationSet m_navigation;
    FDSRFrequencyValidator m_validator;
};
static_assert(sizeof(MapLoggingRxPointDataObject) <= MAP_LOGGING_RX_PARTITION_SIZE,
              "one Rx point copy fits a block of its partition");

using MapLoggingRxPointDataObjectFactory = IPCDataObjectFactoryT<MapLoggingRxPointDataObject>;
