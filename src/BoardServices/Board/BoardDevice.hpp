#pragma once

#include <atomic>
#include <cstdint>

class SimDevice;

// A handle on one of the board's drivers, opened by device name ("PIO1:",
// "IGN1:", "BKL1:", "NRF1:", "CCD1:") and driven by device I/O controls. Closed by the
// destructor.
class BoardDevice {
public:
    BoardDevice() = default;
    ~BoardDevice() { Close(); }
    BoardDevice(const BoardDevice&) = delete;
    BoardDevice& operator=(const BoardDevice&) = delete;
    BoardDevice(BoardDevice&& other) noexcept : m_device(other.m_device.exchange(nullptr)) {}
    BoardDevice& operator=(BoardDevice&& other) noexcept;

    // False when no such device exists or it cannot be opened now.
    bool Open(const char* name);
    void Close();
    bool IsOpen() const { return m_device != nullptr; }

    // Returns false when the control fails. bytesReturned, when given, receives
    // the driver's byte count (some controls return a value through it).
    bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                   std::uint32_t* bytesReturned = nullptr);

    // One message of a message device ("CCD1:"): bytes read; waits for one,
    // and gives 0 when a handle on the device is closed meanwhile (so a close
    // from another thread ends a reader's wait); -1 on failure.
    int Read(void* buffer, std::uint32_t size);
    bool Write(const void* data, std::uint32_t size);

private:
    // Closed from one thread while another waits in a read through it.
    std::atomic<SimDevice*> m_device{nullptr};
};
