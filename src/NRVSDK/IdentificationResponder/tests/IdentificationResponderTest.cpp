#include <gtest/gtest.h>

#include <cstring>

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "Board/Board.hpp"
#include "IPC/ComponentRegistry.hpp"
#include "ISO11783/ISOStack.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

std::uint32_t RequestId(std::uint8_t dest, std::uint8_t sa)
{
    return 0x18EA0000u | std::uint32_t(dest) << 8 | sa;
}

// The program's stack on the default controller, one node claimed on bus 1.
class Responder : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimerServiceSetClock(&clock);
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 1, 64);
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 29, 0, 0, 33, 1234, &name);
        node = ISOAddInternalNode(0x26, &name, 1, nullptr, ISOGetClientMsgQueue(receiver));
        Passes();
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
        ASSERT_EQ(ISOGetAddressClaimStatus(node), ISO_AC_SUCCESS);
        peer = std::make_unique<VirtualCanPeer>(1);
    }
    void TearDown() override
    {
        peer.reset();
        ISOShutdownStack();
        ISOCloseClientMsgReceiver(receiver);
        CANControllerStop();
    }
    void Passes()
    {
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }
    // Asks for a PGN and returns the first frame heard from the node (the
    // answer comes from the node's receiver thread, so it is waited for).
    bool Ask(std::uint32_t pgn, std::uint8_t dest, CanWireFrame* answer)
    {
        peer->TakeAll();
        peer->Send(RequestId(dest, 0x90), {std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)});
        Passes();
        return peer->WaitFor([](const CanWireFrame& f) { return (f.id & 0xFF) == 0x26; }, answer, 500);
    }

    // Asks globally and gathers the broadcast answer: the announce, then one
    // packet per 50 ms.
    std::vector<std::uint8_t> AskBroadcast(std::uint32_t pgn)
    {
        CanWireFrame announce;
        if (!Ask(pgn, 255, &announce) || announce.data[0] != 32)
            return {};
        const std::uint32_t size = announce.data[1] | announce.data[2] << 8;
        const std::uint32_t packets = announce.data[3];
        std::vector<std::uint8_t> got;
        for (std::uint32_t p = 1; p <= packets; ++p) {
            clock.Advance(ISO_BAM_PACKET_GAP_MS + 1);  // more than 50 ms of whole milliseconds
            Passes();
            CanWireFrame f;
            if (!peer->WaitFor([](const CanWireFrame& f) { return (f.id & 0xFFFF0000u) == 0x1CEB0000u; }, &f, 2000))
                return {};
            got.insert(got.end(), f.data.begin() + 1, f.data.end());
        }
        got.resize(size);
        return got;
    }

    SteppedClock clock{0};
    // Keeps the stack's reports off the test output.
    testsupport::OutputCapture quiet;
    ISOReceiverHandle receiver = nullptr;
    std::uint8_t node = ISO_NO_NODE;
    std::unique_ptr<VirtualCanPeer> peer;
};

}  // namespace

TEST_F(Responder, SoftwareIdentificationBeforeItIsBuiltIsNacked)
{
    IdentificationResetTexts();
    IdentificationResponder r;
    ASSERT_EQ(r.Register(node, "KX3", false), 0u);
    CanWireFrame f;
    ASSERT_TRUE(Ask(0xFEDA, 0x26, &f));
    EXPECT_EQ(f.id, 0x18E89026u);
    const std::array<std::uint8_t, 8> nack = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xDA, 0xFE, 0x00};
    EXPECT_EQ(f.data, nack);
}

TEST_F(Responder, EcuIdentificationWithoutManufacturingInformationIsFilledWithFF)
{
    IdentificationResetTexts();
    IdentificationResponder r;
    ASSERT_EQ(r.Register(node, nullptr, true), 0u);
    const std::string ff(16, char(0xFF));
    std::string expected = ff + "," + ff + "*" + ff + "***Quenby*";
    expected.resize(59);
    EXPECT_EQ(IdentificationEcuText(), expected);
    // Asked globally, the 59 bytes go out as a broadcast announce.
    CanWireFrame f;
    ASSERT_TRUE(Ask(0xFDC5, 255, &f));
    EXPECT_EQ(f.id, 0x1CECFF26u);
    const std::array<std::uint8_t, 8> announce = {32, 59, 0, 9, 0xFF, 0xC5, 0xFD, 0x00};
    EXPECT_EQ(f.data, announce);
}

TEST_F(Responder, SoftwareIdentificationNumbersFieldsAndItems)
{
    CompRegClear();
    struct Component {
        std::uint32_t id, type;
        const char* part;
        std::uint8_t major, minor;
    };
    const Component components[] = {
        {1, 6, "SWA", 1, 2}, {2, 7, "APPA", 3, 4}, {3, 7, "APPB", 5, 6}, {4, 8, "EOL", 7, 8},
        {5, 6, "SWB", 9, 10}, {6, 7, "APPC", 11, 12}, {7, 3, "OSX", 13, 14},
    };
    for (const auto& c : components) {
        CompRegInfo info{};
        info.ComponentId = c.id;
        info.ComponentType = c.type;
        info.ParentComponentId = 1;
        std::strncpy(info.PartNumber, c.part, sizeof info.PartNumber);
        info.VersionMajor = c.major;
        info.VersionMinor = c.minor;
        ASSERT_EQ(CompRegAddComponentInfo(&info), 0u);
    }
    BuildSoftwareIdentification();
    EXPECT_EQ(IdentificationSoftwareText(), "RV0001,,03.00#"
                                            "*SW0001,SWA,01.02#AP0101,APPA,03.04#AP0102,APPB,05.06#EL0101,EOL,07.08#"
                                            "*SW0101,SWB,09.10#AP0201,APPC,11.12#OS0201,OSX,13.14#*");
    EXPECT_EQ(IdentificationSoftwareFieldCount(), 3);
    CompRegClear();
}

TEST_F(Responder, LimitedResponderLeavesOutProprietaryAndDiagnosticGroups)
{
    struct Case {
        std::uint32_t pgn;
        bool answeredWhenFull;
        bool answeredWhenLimited;
        std::array<std::uint8_t, 8> bytes;  // first 8 bytes of a single-frame answer
        std::uint8_t length;
    };
    const Case cases[] = {
        {0xFD32, true, true, {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8},
        {0xFF09, true, false, {'K', 'X', '3', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8},
        {0xFECA, true, false, {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 8},
        {0xFECB, true, false, {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 8},
        {0xFECE, true, false, {0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}, 8},
        {0xFD42, false, false, {}, 0},  // no certification record
    };
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "full");
        IdentificationResponder r;
        ASSERT_EQ(r.Register(node, "KX3", limited), 0u);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pgn);
            CanWireFrame f;
            bool answered = Ask(c.pgn, 0x26, &f);
            bool expected = limited ? c.answeredWhenLimited : c.answeredWhenFull;
            if (!expected) {
                // Unanswered groups get a NACK from the stack, never data.
                EXPECT_TRUE(!answered || f.id == 0x18E89026u);
                continue;
            }
            ASSERT_TRUE(answered);
            EXPECT_EQ(f.id, 0x18000000u | c.pgn << 8 | 0x26);
            ASSERT_EQ(f.length, c.length);
            EXPECT_EQ(0, std::memcmp(f.data.data(), c.bytes.data(), c.length));
        }
        // DM3 is acknowledged positively when full.
        CanWireFrame ack;
        bool answered = Ask(0xFECC, 0x26, &ack);
        ASSERT_TRUE(answered);
        EXPECT_EQ(ack.id, 0x18E89026u);
        EXPECT_EQ(ack.data[0], limited ? 1 : 0);
        r.Unregister();
        EXPECT_FALSE(r.IsRegistered());
    }
}

TEST_F(Responder, IdentificationTextsGoOutByteForByte)
{
    IdentificationResetTexts();
    CompRegClear();
    CompRegInfo info{};
    info.ComponentId = 1;
    info.ComponentType = 6;
    info.ParentComponentId = 1;
    std::strncpy(info.PartNumber, "KX3SW", sizeof info.PartNumber);
    info.VersionMajor = 2;
    info.VersionMinor = 7;
    ASSERT_EQ(CompRegAddComponentInfo(&info), 0u);
    BuildSoftwareIdentification();
    CompRegClear();
    IdentificationResponder r;
    ASSERT_EQ(r.Register(node, "KX3", false), 0u);

    const std::string software = "RV0001,,03.00#*SW0001,KX3SW,02.07#*";
    std::vector<std::uint8_t> expected = {2};  // one software field, plus one
    expected.insert(expected.end(), software.begin(), software.end());
    EXPECT_EQ(AskBroadcast(0xFEDA), expected);

    const std::string ecu = IdentificationEcuText();
    EXPECT_EQ(AskBroadcast(0xFDC5), std::vector<std::uint8_t>(ecu.begin(), ecu.end()));
}

TEST_F(Responder, EcuIdentificationFromTheManufacturingInformation)
{
    testsupport::TempDir sys;
    ASSERT_TRUE(BoardInit(sys.Path()));
    ASSERT_EQ(MfgInfoInit(), 0u);
    ASSERT_EQ(MfgInfoRepair("10-2345", "ABCDEFG004711", 0x03050000, 0, 0, 1), 0u);
    IdentificationResetTexts();
    IdentificationResponder r;
    ASSERT_EQ(r.Register(node, nullptr, false), 0u);
    // Part number with its revision letter, hardware version bytes 3 and 2,
    // serial number, then the empty location and type fields and the maker.
    EXPECT_EQ(IdentificationEcuText(), "10-2345C,03.05*004711***Quenby*");
    r.Unregister();
    MfgInfoExit();
    BoardRelease();
}
