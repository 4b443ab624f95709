#pragma once

#include "GPSDataObject/DeviceGPSPositions.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "IPC/IPCCommonDataObject.hpp"

#include <cstdint>

constexpr std::uint32_t GPS_IMPLEMENT_SLOTS = 3;

// The machine picture of one fix: the machine receiver's record with the
// machine's points, and up to three implements with theirs. Positions are in
// centimetres.
class SystemGPSDataObject : public IPCCommonDataObject {
public:
    SystemGPSDataObject();
    explicit SystemGPSDataObject(IPCDataObjectManager* owner);
    explicit SystemGPSDataObject(const std::uint8_t* updateMessage);
    ~SystemGPSDataObject() override = default;

    virtual void ResetToDefault();
    void PrepareUpdateMessage() override { ResetToDefault(); }
    std::uint32_t GetMessageType() const override { return MT_SYSTEM_GPS_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(SystemGPSDataObject); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }

private:
    friend class SystemGPSDataObjectReader;
    friend class SystemGPSDataObjectWriter;

    MachineGPSPositions m_machine;
    ImplementGPSPositions m_implements[GPS_IMPLEMENT_SLOTS];
    // Kept apart from the slots: neither reset nor copied with them.
    ImplementGPSPositions m_spare;
};
