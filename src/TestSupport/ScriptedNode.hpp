#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOStack.hpp"

namespace testsupport {

// A test peer's own node on a bus: its controller (the in-process virtual
// bus, the UDP bridge or SocketCAN), an ISO stack of its own, a client
// receiver, and an internal node with an implement's NAME that moves on
// when its address is taken.
struct ScriptedNode {
    // Starts each part in turn; false when any could not start (Stop then
    // ends what did).
    bool Start(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address,
               std::uint32_t identity, int receiverInstance);
    // The same with a NAME of the caller's.
    bool Start(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address, const ISO_NAME& name,
               int receiverInstance);
    void Stop();
    // The receiver's queue, where the stack delivers what the node registers for.
    std::uint32_t Queue() const;
    bool IsClaimed() const;
    std::uint8_t Address() const;

    std::unique_ptr<IsoStack> stack;
    ISOReceiverHandle receiver = nullptr;
    std::uint8_t node = ISO_NO_NODE;

private:
    std::string m_device;
    bool m_controllerStarted = false;
};

}  // namespace testsupport
