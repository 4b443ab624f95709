#include "CANController/CANControllerService.hpp"
#include "ControllerFixture.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwRelay.hpp"
#include "KXD4/FwNumbers.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/ScriptedKxd4Controller.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::ScriptedKxd4Controller;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// The display's firmware on the program's stack at 128, the scripted
// controller of the maker on a controller of its own, both on the
// in-process bus. The test runs the firmware's polls itself.
class FwBusTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASSERT_TRUE(recorder.Ready());
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 29, 1, 0, ScriptedKxd4Controller::kManufacturer, 4711, &name);
        display = ISOAddInternalNode(128, &name, 1, nullptr, ISOGetClientMsgQueue(recorder.Receiver()));
        ASSERT_NE(display, ISO_NO_NODE);
        ASSERT_TRUE(controller.Start(kController, 83, 5));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            Settle();
            recorder.Clock().Advance(ISO_CLAIM_WAIT_MS + 2);
            Settle();
            return controller.Node().IsClaimed() && ISOGetAddressClaimStatus(display) == ISO_AC_SUCCESS;
        }));
        ASSERT_EQ(ISOGetNodeAddress(display), 128);
        NRV().isoNode = display;
        MakerNodePut(controller.Node().Address(), ScriptedKxd4Controller::kManufacturer);
        CanRegisterPgns();
        ASSERT_TRUE(Rings().addressClaimed);
    }
    void TearDown() override
    {
        CanUnregisterPgns();
        controller.Stop();
        ControllerFixture::TearDown();
    }
    void Settle()
    {
        ISOTheStack().WaitForPasses(2);
        controller.Node().stack->WaitForPasses(2);
        CANControllerSettle();
        CANControllerSettle("SPIKxd4:");
        ISOTheStack().WaitForPasses(2);
    }
    // Runs the firmware's receive polls and sends what it queued until done holds.
    bool RunUntil(const std::function<bool()>& done)
    {
        return testsupport::WaitFor([&] {
            Settle();
            while (RxRing1Poll() || RxRing2Poll()) {
            }
            while (const std::uint8_t* record = TxPeek()) {
                CanSendFrame(record);
                TxPop();
            }
            Settle();
            return done();
        });
    }

    static constexpr std::uint8_t kController = 0x70;
    testsupport::TempDir root{"kxd4bus"};
    testsupport::RecordingClient recorder{root.Str().c_str()};
    ScriptedKxd4Controller controller;
    std::uint8_t display = ISO_NO_NODE;
};

TEST_F(FwBusTest, AControllerRegistersDrawsAndReadsItsLayerBackThroughAPageDump)
{
    const std::uint8_t address = controller.Node().Address();
    Fw().mode = 3;
    ASSERT_TRUE(controller.Register("Sprayer"));
    ASSERT_TRUE(RunUntil([&] { return !controller.With(0x04).empty(); }));
    const NodeEntry* node = NodeFind(address);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->registration, 2);
    EXPECT_STREQ(node->name, "Sprayer");
    const auto hello = controller.With(0x04);
    EXPECT_EQ(hello[0].data, (Bytes{0x04, 0, 0x21}));
    EXPECT_EQ(hello[0].destination, address);

    ASSERT_TRUE(controller.Send({0xF1, 0, 0, 0xEF, 0, 0xF1, 5}));
    ASSERT_TRUE(RunUntil([&] { return !controller.With(0xF1).empty(); }));
    EXPECT_EQ(controller.With(0xF1)[0].data, (Bytes{0xF1, 5, 0x11, address, 255, 255, 255, 255}));

    // A page on run page 1, a rectangle and a text, on the drawing queue.
    for (const Bytes& record : {Bytes{0x10, 1, 0}, Cmd(0x12, XY(20, 30)), Cmd(0x18, XY(40, 25)),
                                Cmd(0x12, XY(70, 100)), Bytes{0x14, 'K', 'X', 'D', '4'}})
        ASSERT_TRUE(controller.Send(record, 6));
    ASSERT_TRUE(RunUntil([&] { return RingPeek(2) == nullptr && NodeFind(address)->cursorX > 70; }));
    EXPECT_EQ(SetPixels(1) > 1000, true);

    controller.Take();
    std::size_t expected = 5;
    for (int round = 0; round < 400 && (round == 0 || Dump().running); ++round) {
        ASSERT_TRUE(controller.Send({0x90, 0, 1}));
        ASSERT_TRUE(RunUntil([&] { return controller.With(0x90).size() >= expected || !Dump().running; }));
        expected += 5;
    }
    ASSERT_FALSE(Dump().running);
    const std::uint8_t* layer = Video() + HalPageOffset(1) + kKXD4PageHead;
    EXPECT_EQ(ScriptedKxd4Controller::DecodeDump(controller.With(0x90)), Bytes(layer, layer + kDumpBytes));
}

// The scripted controller owns the screen in RUN: digits reach it as key
// messages, and a mode key takes the screen back after 32 silent frames.
TEST_F(FwBusTest, TheOwnerGetsItsKeysAndLosesTheScreenWhenItStaysSilent)
{
    Fw().mode = Fw().modeRequest = Fw().modePrevious = 3;
    ASSERT_TRUE(controller.Register("Sprayer"));
    ASSERT_TRUE(RunUntil([&] { return !controller.With(0x04).empty(); }));
    ASSERT_TRUE(controller.Send({0x06, 0, 'B', 1}));
    ASSERT_TRUE(RunUntil([&] { return !controller.With(0x05).empty(); }));
    EXPECT_EQ(controller.With(0x05)[0].data, (Bytes{0x05, 0}));
    controller.Take();

    const auto pass = [](std::uint8_t key) {
        Fw().modePrevious = Fw().mode;
        Fw().mode = Fw().modeRequest;
        Fw().keyIndex = key;
        RunModeStep();
        ++NRV().frameCounter;
    };
    pass(KeyIndexOf('5'));
    ASSERT_TRUE(RunUntil([&] { return !controller.With(0x03).empty(); }));
    EXPECT_EQ(controller.With(0x03)[0].data, (Bytes{0x03, '5'}));
    pass(KeyIndexOf('S'));
    ASSERT_TRUE(RunUntil([&] { return !controller.With(0x05).empty(); }));
    EXPECT_EQ(controller.Take().back().data, (Bytes{0x05, 2}));
    for (unsigned frame = 0; frame < kReleaseFrames; ++frame)
        pass(0);
    ASSERT_TRUE(RunUntil([&] { return !controller.With(0x05).empty(); }));
    EXPECT_EQ(controller.With(0x05).back().data, (Bytes{0x05, 3}));
    EXPECT_EQ(Fw().modeRequest, 2);
}

// The identification of every type goes back to the asking controller.
TEST_F(FwBusTest, AnIdentificationRequestForEveryTypeGetsEachType)
{
    const std::uint8_t serial[9] = {'K', 'X', 0x04, 0x71, 0x23, 'C', 0x00, 0x20, 0x01};
    std::memcpy(eeImage.data(), serial, sizeof serial);
    ASSERT_TRUE(controller.Send({0x2C, 0, 0, 255}, 3));
    ASSERT_TRUE(RunUntil([&] { return controller.With(0x2D).size() >= 7; }));
    const auto replies = controller.With(0x2D);
    std::vector<std::uint8_t> types;
    for (const auto& reply : replies) {
        ASSERT_EQ(reply.data.size(), 8u);
        EXPECT_EQ(reply.destination, controller.Node().Address());
        types.push_back(reply.data[1]);
    }
    // Without language files there is no language list.
    EXPECT_EQ(types, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 9, 15}));
    EXPECT_EQ(replies[0].data, (Bytes{0x2D, 0, '0', '0', '2', '0', '0', '1'}));
    EXPECT_EQ(replies[5].data, (Bytes{0x2D, 9, '1', '.', '9', '3', 'A', 0}));
}

} // namespace
