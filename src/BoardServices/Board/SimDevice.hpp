#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

// Inside the board module only: what a device handle points at.
class SimDevice {
public:
    virtual ~SimDevice() = default;
    virtual bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                           std::uint32_t outSize, std::uint32_t* bytesReturned) = 0;
    // Bytes read (0 when nothing came), or -1 for a device without reads.
    // handle is the reading handle's own pointer at this device; it turns
    // null when that handle closes, which ends a read's wait.
    virtual int Read(void*, std::uint32_t, const std::atomic<SimDevice*>& /*handle*/) { return -1; }
    virtual bool Write(const void*, std::uint32_t) { return false; }
    // A handle on the device was closed (its pointer is null already): a read
    // waiting through it ends.
    virtual void HandleClosed() {}
};

// The device of that name, or null when it does not exist or refuses to open.
SimDevice* BoardOpenSimDevice(const char* name);

// Hooks between the parts of the board.
void BoardBacklightLevelChangeEvent();
void BoardRegistryAttach(const std::filesystem::path& systemFolder);
void BoardRegistryDetach();
