#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOClient.hpp"
#include "NIMFixture.hpp"
#include "TestSupport/ScriptedNode.hpp"

namespace nimtest {

inline CANControllerConfig Controller(VirtualCanNetwork& net, const std::string& tag)
{
    CANControllerConfig c;
    c.backend = CanBackendKind::Virtual;
    c.network = &net;
    c.deviceName = "SPI" + tag + ":";
    c.rxQueueName = tag + "Rx";
    c.txQueueNames[0] = tag + "Tx1";
    c.txQueueNames[1] = tag + "Tx2";
    return c;
}

constexpr std::uint8_t kDisplay = 0xF9;

// The display's own stack on bus 0 of an in-process network, and a peer
// that puts raw frames on the bus without claiming an address.
struct DisplayOnBus {
    VirtualCanNetwork net;
    CANControllerConfig cd = Controller(net, "NimDisp");
    testsupport::ScriptedNode display;
    VirtualCanPeer raw{0, net};

    bool Start()
    {
        if (!display.Start(cd, 0, kDisplay, 0x512, 8))
            return false;
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        return display.IsClaimed();
    }
    void Stop() { display.Stop(); }
    // Moves time on and lets the stack take in what arrived.
    void Step(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(display.stack->WaitForPasses(2));
            CANControllerSettle(cd.deviceName);
            EXPECT_TRUE(ISOWaitForClientReceivers(5000));
        }
    }
    // A broadcast frame from an address.
    void SendFrom(std::uint8_t source, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            raw.Send(0x18FEF100u | source, {1, 2, 3, 4, 5, 6, 7, 8});
        Step(10);
    }
};

}  // namespace nimtest
