#pragma once

#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

#include <cstdint>

// Reads the machine picture. Pointers point into the object and stay good
// while the reader (and so its lock) lives.
class SystemGPSDataObjectReader : public IPCDataObjectAccessor {
public:
    explicit SystemGPSDataObjectReader(const std::uint8_t* updateMessage);
    explicit SystemGPSDataObjectReader(const SystemGPSDataObject* object);
    ~SystemGPSDataObjectReader() override = default;

    bool IsMachineGPSDataValid() const;
    const GPSDataObject* GetMachineGPSDataObject() const;
    const GPSPosition* GetMachineControlPosition() const;
    const GPSPosition* GetMachineConnectionPosition() const;
    const GPSPosition* GetMachineArticulationPosition() const;
    bool IsImplementGPSDataValid(std::uint32_t slot) const;
    const GPSDataObject* GetImplementGPSDataObject(std::uint32_t slot) const;
    const GPSPosition* GetImplementControlPosition(std::uint32_t slot) const;
    const GPSPosition* GetImplementRearConnectionPosition(std::uint32_t slot) const;
    const GPSPosition* GetImplementFrontEdgePosition(std::uint32_t slot) const;
    // The rear edge: the implement position that map logging records.
    const GPSPosition* GetImplementReferencePosition(std::uint32_t slot) const;
    double GetImplementHitchAngle(std::uint32_t slot) const;

protected:
    const ImplementGPSPositions* Slot(std::uint32_t slot) const;

    SystemGPSDataObject* m_system = nullptr;
};
