#pragma once

#include <cstdint>
#include <functional>

#include "CANController/CanWireFrame.hpp"

// Where the controller service's frames go: one of the bus backends below.
class CanBusBackend {
public:
    using ReceiveFn = std::function<void(std::uint8_t bus, const CanWireFrame& frame)>;

    virtual ~CanBusBackend() = default;
    // Starts delivering frames from both buses to onReceive (called from any
    // thread, never concurrently for one bus). 0, or 81 when it cannot start.
    virtual int Open(ReceiveFn onReceive) = 0;
    // 0 when the frame went out, 1 when it could not.
    virtual int Send(std::uint8_t bus, const CanWireFrame& frame) = 0;
    // Stops delivery; onReceive is not called after Close returns.
    virtual void Close() = 0;
};
