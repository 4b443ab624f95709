#pragma once

// One ISO stack on a virtual bus, behind its own controller stand-in, with a
// peer on the bus: the rig of the benchmarks that send a peer's frames
// through the stack. The caller adds its nodes and receivers, then Claim()
// completes the claims on the stepped clock and brings the peer in.

#include <memory>
#include <string>

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOStack.hpp"
#include "TimerService/SteppedClock.hpp"

struct BenchBus {
    VirtualCanNetwork net;
    CANControllerConfig controller;
    std::unique_ptr<IsoStack> stack;
    std::unique_ptr<VirtualCanPeer> peer;

    // device: the controller's device name; prefix names its queues.
    BenchBus(const std::string& device, const std::string& prefix)
    {
        controller.network = &net;
        controller.deviceName = device;
        controller.rxQueueName = prefix + "Rx";
        controller.txQueueNames[0] = prefix + "Tx1";
        controller.txQueueNames[1] = prefix + "Tx2";
        CANControllerStart(controller);
        IsoStackConfig config;
        config.controller = {controller.deviceName, controller.rxQueueName,
                             {controller.txQueueNames[0], controller.txQueueNames[1]}};
        stack = std::make_unique<IsoStack>(config);
        stack->InitStack();
    }
    ~BenchBus()
    {
        peer.reset();
        stack->ShutdownStack();
        CANControllerStop(controller.deviceName);
    }
    BenchBus(const BenchBus&) = delete;
    BenchBus& operator=(const BenchBus&) = delete;

    void Claim(SteppedClock& clock)
    {
        stack->WaitForPasses(2);
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        stack->WaitForPasses(2);
        peer = std::make_unique<VirtualCanPeer>(0, net);
    }
};
