/*
 * Starts the terminal's two CAN nodes against a simulated peer on each bus and checks what reaches
 * the wire. Each test writes its network settings first, then starts the nodes, then compares
 * frames heard by the peers with the claim state the terminal reports. Time is a hand-stepped
 * clock, so a call that waits for a claim has to run on a thread of its own while the test thread
 * moves the clock and the stack. Peers collect the frames they hear, so a test empties their lists
 * before it counts frames or looks for one whose id was already seen.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "VTCanFixture.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

// Address claim to everybody from sa: PDU format 0xEE, destination 0xFF. ClaimId(38) is
// 0x18EEFF26.
constexpr std::uint32_t ClaimId(std::uint8_t sa) { return 0x18EEFF00u | sa; }
// Destination and source fill the two low bytes: VtToEcuId(0x90, 38) is 0x1CE69026.
constexpr std::uint32_t VtToEcuId(std::uint8_t da, std::uint8_t sa) { return 0x1CE60000u | da << 8 | sa; }

// The NAME as ISO 11783-5 lays it out in the address claim (PGN 60928),
// least significant byte first.
std::array<std::uint8_t, 8> ClaimBytes(std::uint32_t identity, std::uint32_t manufacturer, std::uint32_t ecu,
                                       std::uint32_t functionInstance, std::uint32_t function,
                                       std::uint32_t vehicleSystem, std::uint32_t systemInstance,
                                       std::uint32_t industryGroup, std::uint32_t selfConfigurable)
{
    // The identity takes 21 bits and the manufacturer code the 11 above, so the code straddles two
    // bytes: 33 << 21 is 0x04200000, which puts 0x20 into the third byte's top bits and 0x04 into
    // the fourth byte.
    const std::uint32_t low = (identity & 0x1FFFFF) | manufacturer << 21;
    // With the settings used here, ECU instance 5 and function instance 7 pack to 0x3D, vehicle
    // system 3 to 0x06, and system instance 4, industry group 2 and the self-configurable bit to
    // 0xA4. Fields other than the identity are not masked, so a value too wide for its field would
    // spill into its neighbour.
    return {std::uint8_t(low),
            std::uint8_t(low >> 8),
            std::uint8_t(low >> 16),
            std::uint8_t(low >> 24),
            std::uint8_t(ecu | functionInstance << 3),
            std::uint8_t(function),
            std::uint8_t(vehicleSystem << 1),
            std::uint8_t(systemInstance | industryGroup << 4 | selfConfigurable << 7)};
}

// The terminal's stack with a peer on each bus.
class CanNodesTest : public VTCanFixture {
protected:
    void TearDown() override
    {
        // The peers leave the buses before the base class stops the stack and the controller.
        peers[0].reset();
        peers[1].reset();
        VTCanFixture::TearDown();
    }

    // A peer node that wants address 38 on bus 1 and has the better NAME.
    void ContestAddresses(bool every)
    {
        // With every false, just claims of 38 are answered; with true, each claimed address is.
        // Source 254 is the null address, used by a node that could not claim, so there is nothing
        // to contest. The flag is captured by value because the responder runs after this method
        // has returned.
        peers[1]->SetResponder([every](VirtualCanPeer& self, const CanWireFrame& heard) {
            const std::uint8_t sa = heard.id & 0xFF;
            if ((heard.id & 0xFFFFFF00u) != 0x18EEFF00u || sa == 254 || (!every && sa != 38))
                return;
            // The lower NAME wins a contest. This one has the number 38 when 38 is claimed, far
            // below the terminal's, whose industry group sets a bit in the most significant byte
            // even when the self-configurable bit is clear.
            self.Send(ClaimId(sa), {std::uint8_t(sa), 0, 0, 0, 0, 0, 0, 0});
        });
    }

    // Indexed by bus number. They are built with the fixture object, before SetUp runs, so they
    // hear the nodes' first claims.
    std::unique_ptr<VirtualCanPeer> peers[2] = {std::make_unique<VirtualCanPeer>(0),
                                                std::make_unique<VirtualCanPeer>(1)};
};

TEST_F(CanNodesTest, BothNodesClaimWithTheirNamesAndOpenTheBypassOnce)
{
    Settings(kVTCanSettings, "[Common]\nFunctionInstanceNode0 = 6\nFunctionInstanceNode1 = 7\n");
    Init();
    ASSERT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMED);
    ASSERT_EQ(VTCanGetClaimState(false), VT_CAN_CLAIMED);
    const std::uint8_t imp = VTCanGetImplementHandle();
    const std::uint8_t veh = VTCanGetVehicleHandle();
    EXPECT_EQ(ISOGetNodeBus(imp), 1);
    EXPECT_EQ(ISOGetNodeBus(veh), 0);
    // The system manager's claim wait: nothing is running any more.
    EXPECT_EQ(ISOGetAddressClaimStatus(imp) & ISO_AC_RUNNING, 0u);
    EXPECT_EQ(ISOGetAddressClaimStatus(veh) & ISO_AC_RUNNING, 0u);

    for (int bus : {1, 0}) {
        SCOPED_TRACE(bus);
        const std::uint32_t instance = NetworkSettingsGetFunctionInstance(bus == 1 ? NS_VT_AUX_COMBINE : NS_VT);
        // Both buses are expected to carry the same identity number, so the function instance is
        // what tells the two NAMEs apart.
        const auto expected =
            ClaimBytes(NetworkSettingsGetIdentityNumber(NS_VT_AUX_COMBINE), 33, 5, instance, 29, 3, 4, 2, 1);
        CanWireFrame claim;
        ASSERT_TRUE(peers[bus]->WaitFor([](const CanWireFrame& f) { return f.id == ClaimId(38); }, &claim));
        EXPECT_EQ(claim.data, expected);
        // One request for everybody's address claims, after the claim.
        CanWireFrame request;
        // A request (0xEA) to all (0xFF) from 38 (0x26). Its data is the wanted PGN, low byte
        // first: 00 EE 00 is 0xEE00, the address claim.
        ASSERT_TRUE(peers[bus]->WaitFor([](const CanWireFrame& f) { return f.id == 0x18EAFF26u; }, &request));
        EXPECT_EQ(request.data[0], 0x00);
        EXPECT_EQ(request.data[1], 0xEE);
        EXPECT_EQ(request.data[2], 0x00);
        // Relies on WaitFor having taken the first request out of the list. Emptying the list here
        // also lets the count after the re-announcing start from nothing.
        for (const CanWireFrame& f : peers[bus]->TakeAll())
            EXPECT_NE(f.id, 0x18EAFF26u) << "a second request";
    }
    EXPECT_TRUE(CANBypass_IsAttached(imp));
    EXPECT_TRUE(CANBypass_IsAttached(veh));
    EXPECT_NE(VTCanGetNAME(true), VTCanGetNAME(false)) << "two function instances";

    // Announcing again: the claims succeed once more, but only the
    // re-announcing's own request goes out, not the first claim's.
    std::atomic<bool> done{false};
    std::thread reclaim([&] {
        ReClaimVTAddress();
        done = true;
    });
    const bool finished = testsupport::WaitFor([&] {
        clock.Advance(2);
        Passes();
        return done.load();
    }, std::chrono::seconds(60));
    // Joined before the assertion: a failing ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the program.
    reclaim.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMED);
    EXPECT_EQ(VTCanGetClaimState(false), VT_CAN_CLAIMED);
    for (int bus : {0, 1}) {
        int requests = 0;
        for (const CanWireFrame& f : peers[bus]->TakeAll())
            requests += f.id == 0x18EAFF26u ? 1 : 0;
        EXPECT_EQ(requests, 1) << "bus " << bus;
    }
}

TEST_F(CanNodesTest, ASelfConfigurableNodeMovesOnAndRunsOutOfAddresses)
{
    Settings(kVTCanSettings);
    ContestAddresses(false);
    Init();
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMED);
    // The peer answers claims of 38 alone, so the node's next choice, 132, stands.
    EXPECT_EQ(VTCanGetAddress(true), 132);
    EXPECT_EQ(ISOGetNodeAddress(VTCanGetImplementHandle()), 132);
    EXPECT_EQ(VTCanGetAddress(false), 38) << "the other bus is not contested";

    // Every address taken: the node ends with none.
    ContestAddresses(true);
    std::atomic<bool> done{false};
    std::thread reclaim([&] {
        ReClaimVTAddress();
        done = true;
    });
    bool ended = false;
    const bool finished = testsupport::WaitFor([&] {
        clock.Advance(2);
        Passes();
        // Remembers that the state was seen while the call ran; the check after the join then
        // shows that it is also the final one.
        ended = ended || VTCanGetClaimState(true) == VT_CAN_NO_ADDRESS;
        return done.load();
    }, std::chrono::seconds(60));
    // Moves the clock on by another 10 s (200 steps of 50 ms), so that waits bounded by time can
    // run out and the join below can return.
    if (!finished)
        for (int i = 0; i < 200; ++i)
            clock.Advance(50);
    reclaim.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_NO_ADDRESS);
    EXPECT_EQ(VTCanGetAddress(true), ISO_NULL_ADDRESS);
    EXPECT_FALSE(quiet.Contains("ReClaimVTAddress failed for vehicle bus"));
}

TEST_F(CanNodesTest, ANodeThatCannotMoveStaysFailed)
{
    std::string fixed = kVTCanSettings;
    // rfind picks the last occurrence, in the [VTAuxCombine] section, so the implement-bus node
    // alone loses the ability to move. 20 is the length of the replaced text.
    fixed.replace(fixed.rfind("SelfConfigurable = 1"), 20, "SelfConfigurable = 0");
    Settings(fixed);
    ContestAddresses(false);
    Init();
    // The terminal's state stays at claiming and its address at 38 although the stack reports the
    // failure: a lost claim has to be read from the stack's status.
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMING);
    EXPECT_EQ(VTCanGetAddress(true), 38);
    EXPECT_NE(ISOGetAddressClaimStatus(VTCanGetImplementHandle()) & ISO_AC_FAIL, 0u);
    EXPECT_TRUE(quiet.Contains("VT: WARNING - InitCanCommunications implement bus address claim timeout for node"));
    EXPECT_FALSE(CANBypass_IsAttached(VTCanGetImplementHandle()));
}

// The stack stops before the terminal: claims it no longer runs never end.
// The terminal's stop ends the start's wait for them at once, without the
// time-out's warning; once lifted, the start waits for its claims again.
TEST_F(CanNodesTest, TheTerminalsStopEndsTheStartsWaitForClaimsTheStackNoLongerRuns)
{
    Settings(kVTCanSettings);
    const std::uint32_t queue = ISOGetClientMsgQueue(receiver);
    // Claims are started and awaited in two separate calls here, so that the stop can fall between
    // them or into the wait.
    VTCanStartClaims(queue);
    const std::uint32_t started = clock.NowMs();
    std::atomic<bool> done{false};
    std::thread finish([&] {
        VTCanFinishStart(queue);
        done = true;
    });
    // Nothing steps the clock, so the claims cannot finish by themselves.
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMING);
    // The other thread may or may not have reached its wait by now; the stop has to end it in
    // either order.
    VTCanSetClaimWaitsEnded(true);
    const bool ended = testsupport::WaitFor([&] { return done.load(); });
    if (!ended)  // let the wait run to its limit, so that the thread ends
        RunStepping([&] { testsupport::WaitFor([&] { return done.load(); }); });
    finish.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(clock.NowMs(), started) << "ended by the stop, not by the time";
    EXPECT_FALSE(quiet.Contains("claim timeout"));

    // The claims still run; with the stop lifted, the start waits for them.
    VTCanSetClaimWaitsEnded(false);
    ASSERT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMING);
    std::atomic<bool> again{false};
    std::thread second([&] {
        VTCanFinishStart(queue);
        again = true;
    });
    // The waiting thread does not move time itself. RunStepping advances the clock 2 ms a round
    // until the flag shows that the start has returned.
    RunStepping([&] { testsupport::WaitFor([&] { return again.load(); }); });
    second.join();
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMED);
}

TEST_F(CanNodesTest, WithoutTheImplementBusEverythingLeavesOnTheVehicleBus)
{
    Settings(kVTCanSettings + "[VTBusConfig]\nImpNetEnabled = 0\nVehNetEnabled = 1\n");
    Init();
    EXPECT_EQ(VTCanGetImplementHandle(), ISO_NO_NODE);
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_NOT_CLAIMING);
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Bus 1 has no node with the implement bus switched off, and 2 is no bus at all; 1 is expected
    // for both, where the send further down answers 0.
    EXPECT_EQ(SendCANMsgPrintScreenData(1, 0x90, data, 8), 1u);
    EXPECT_EQ(SendCANMsgPrintScreenData(2, 0x90, data, 8), 1u);
    EXPECT_TRUE(quiet.Contains("VT: DESIGN ERROR - invalid busId (2) in SendCANMsgPrintScreenData\n"));
    // Drops the start-up traffic, so that the zero count on bus 1 speaks for the send alone.
    peers[0]->TakeAll();
    peers[1]->TakeAll();
    EXPECT_EQ(VTCanSendBusMessage(255, 8, data), 0u);
    Passes();
    CanWireFrame sent;
    ASSERT_TRUE(peers[0]->WaitFor([](const CanWireFrame& f) { return f.id == VtToEcuId(255, 38); }, &sent));
    EXPECT_EQ(sent.data[0], 1);
    EXPECT_EQ(peers[1]->Count(), 0u);
    // 256 does not fit an eight-bit handle and would become 0 if it were cut down to one. The
    // answer is 0 although nothing is sent.
    EXPECT_EQ(VTCanSendMessage(256, 8, data), 0u) << "no such handle: dropped";
}

// ISO 11783-3 and -6: a message that fits one frame is sent with all eight
// data bytes, those it does not use set to 0xFF. Every length up to 8 leaves
// as eight bytes, to one node and to all, on the bus and through the bypass.
TEST_F(CanNodesTest, EveryShortMessageLeavesAsAWholeFramePaddedWithFF)
{
    Settings(kVTCanSettings, "[Common]\nImpBusNotByPassed = 1\n");
    Init();
    peers[1]->Send(ClaimId(0x90), {1, 2, 3, 4, 5, 6, 7, 0x20});
    Passes();
    // The peer's claim must be in the stack's node list before its handle can serve as a
    // destination.
    ASSERT_TRUE(testsupport::WaitFor([] { return ISOFindNodeByAddress(0x90, 1, 0) != ISO_NO_NODE; }));
    const std::uint8_t peerNode = ISOFindNodeByAddress(0x90, 1, 0);
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 62, 0, 0, 0x2AB, 904, &name);
    const std::uint8_t client = ISOAddInternalNode(0x30, &name, 1, nullptr, 0);
    ASSERT_LT(client, ISO_MAX_INTERNAL_NODES);
    Passes();
    // The client's claim ends by time, so the clock has to pass the claim wait before the client
    // registers at the bypass.
    clock.Advance(ISO_CLAIM_WAIT_MS + 2);
    Passes();
    ASSERT_EQ(CANBypass_RegisterCallback(&VTBypassInbox::OnMessage, client, 4096), 0u);
    VTBypassInbox::Instance().Clear();

    const std::uint8_t message[8] = {0xE0, 0x00, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36};
    for (std::uint32_t length = 1; length <= 8; ++length) {
        SCOPED_TRACE(::testing::Message() << length << " bytes");
        std::array<std::uint8_t, 8> expected;
        expected.fill(0xFF);
        // Length 3, for example, gives E0 00 31 followed by five bytes of FF.
        std::copy(message, message + length, expected.begin());
        struct Route {
            const char* what;
            std::uint32_t destination;
            std::uint32_t id;
            bool bus;
        };
        // A destination is a node handle, or 255 for all. The client's route has id 0 because its
        // message is looked for in the bypass inbox and not on the bus.
        for (const Route& r : {Route{"to the node", peerNode, VtToEcuId(0x90, 38), true},
                               Route{"to all", 255, VtToEcuId(255, 38), true},
                               Route{"to the display's client", client, 0, false}}) {
            SCOPED_TRACE(r.what);
            // Each length uses the same ids, so a frame left from the round before would match in
            // place of the new one.
            peers[1]->TakeAll();
            EXPECT_EQ(VTCanSendMessage(r.destination, length, message), 0u);
            Passes();
            if (!r.bus) {
                const VTBypassInbox::Bytes got = VTBypassInbox::Instance().Take(0xE0);
                EXPECT_EQ(got, VTBypassInbox::Bytes(expected.begin(), expected.end()));
                continue;
            }
            CanWireFrame sent;
            ASSERT_TRUE(peers[1]->WaitFor([&](const CanWireFrame& f) { return f.id == r.id; }, &sent));
            EXPECT_EQ(sent.length, 8);
            EXPECT_EQ(sent.data, expected);
        }
    }
    CANBypass_Close(client);
}

TEST_F(CanNodesTest, StatusMessageNamesEachBusesMasterAndNacksGoToTheNode)
{
    Settings(kVTCanSettings, "[Common]\nImpBusNotByPassed = 1\n");
    Init();
    // A working set on the implement bus.
    peers[1]->Send(ClaimId(0x90), {1, 2, 3, 4, 5, 6, 7, 0x20});
    Passes();
    ASSERT_TRUE(testsupport::WaitFor([] { return ISOFindNodeByAddress(0x90, 1, 0) != ISO_NO_NODE; }));
    const std::uint8_t peerNode = ISOFindNodeByAddress(0x90, 1, 0);

    struct Case {
        std::uint8_t master;
        std::uint8_t masterBus;
        std::uint8_t onImplement;
        std::uint8_t onVehicle;
    };
    // With master 255 both buses are told the terminal's own address, 38. Otherwise the master's
    // address appears on its own bus only and the other bus gets the null address 254: 0x90 on bus
    // 1 gives 0x90 there and 254 on bus 0.
    for (const Case& c : {Case{255, 1, 38, 38}, Case{0x90, 1, 0x90, 254}, Case{0x91, 0, 254, 0x91}}) {
        SCOPED_TRACE(int(c.master));
        peers[0]->TakeAll();
        peers[1]->TakeAll();
        std::uint8_t status[8] = {0xFE, c.master, 0x10, 0x00, 0x20, 0x00, 0x00, 0xFF};
        EXPECT_EQ(VTCanSendStatusMessage(status, c.masterBus, false), 0u);
        Passes();
        CanWireFrame sent[2];
        ASSERT_TRUE(peers[1]->WaitFor([](const CanWireFrame& f) { return f.id == VtToEcuId(255, 38); }, &sent[1]));
        ASSERT_TRUE(peers[0]->WaitFor([](const CanWireFrame& f) { return f.id == VtToEcuId(255, 38); }, &sent[0]));
        EXPECT_EQ(sent[1].data[1], c.onImplement);
        EXPECT_EQ(sent[0].data[1], c.onVehicle);
        EXPECT_EQ(sent[0].data[0], 0xFE);
    }

    peers[1]->TakeAll();
    EXPECT_EQ(VTCanSendNack(0xE700, peerNode), 0u);
    Passes();
    CanWireFrame nack;
    // An acknowledgement (0xE8) to 0x90 from 38. The leading 0x01 marks it negative, and the last
    // three bytes name the refused PGN 0xE700, low byte first.
    ASSERT_TRUE(peers[1]->WaitFor([](const CanWireFrame& f) { return f.id == 0x18E89026u; }, &nack));
    const std::array<std::uint8_t, 8> expected = {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xE7, 0x00};
    EXPECT_EQ(nack.data, expected);
}

TEST_F(CanNodesTest, TheImplementCopyOfTheStatusStaysOffABypassedBus)
{
    Settings(kVTCanSettings, "[Common]\nImpBusNotByPassed = 0\n");
    Init();
    peers[0]->TakeAll();
    peers[1]->TakeAll();
    std::uint8_t status[8] = {0xFE, 255, 0x10, 0x00, 0x20, 0x00, 0x00, 0xFF};
    VTCanSendStatusMessage(status, 1, false);
    Passes();
    CanWireFrame sent;
    ASSERT_TRUE(peers[0]->WaitFor([](const CanWireFrame& f) { return f.id == VtToEcuId(255, 38); }, &sent));
    // Passes has let both buses settle and the vehicle copy has arrived, so an empty list here
    // means that no implement copy was sent.
    EXPECT_EQ(peers[1]->Count(), 0u);
}

} // namespace
