// The data updater over the real tool engine, with diag_node's controller
// (0x26) and a controller that answers no identification request (0x30) on
// the in-process bus, and a tap that sees every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "BusFixture.hpp"
#include "DiagnosticEngines/OBDTE.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "ISO11783/ISOName.hpp"
#include "CNIMPagesStandIn.hpp"
#include "TestSupport/DiagNode.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using nimtest::Controller;

constexpr std::uint8_t kController = 0x26;
constexpr std::uint8_t kSilent = 0x30;
constexpr std::uint8_t kDisplayEngineNode = 0xFA;

struct Request {
    std::uint32_t id;
    std::vector<std::uint8_t> data;
    std::uint32_t at;
};

testsupport::DiagNodeIdentification FullIdentification()
{
    testsupport::DiagNodeIdentification id;
    id.ecu = "PN-100*SER-7*Cab*Maker*";
    id.software = "A#1#2*B*";
    id.protocol = 0x09;
    // Year 12, certified functions 0x00C1, reference number 0x1234.
    id.certification = {0x0C, 0x00, 0x00, 0xC1, 0x00, 0x00, 0x34, 0x12};
    return id;
}

class NIMDataCollection : public ::testing::Test {
protected:
    VirtualCanNetwork net;
    CANControllerConfig cc = Controller(net, "NimCtl");
    CANControllerConfig cs = Controller(net, "NimSil");
    CANControllerConfig cd = Controller(net, "NimDsp");
    testsupport::DiagNode controller{[this](const std::string& line) { Printed(line); }};
    testsupport::ScriptedNode silent, display;
    std::unique_ptr<VirtualCanPeer> tap;
    std::uint8_t displayNode = ISO_NO_NODE;
    CNIMApp app;
    CNIMPagesStandIn pages{app};

    std::mutex lock;
    std::vector<std::string> printed;
    std::vector<Request> requests;

    void Printed(const std::string& line)
    {
        std::lock_guard guard(lock);
        printed.push_back(line);
    }
    std::size_t PrintedCount(const std::string& part)
    {
        std::lock_guard guard(lock);
        return std::size_t(std::count_if(printed.begin(), printed.end(),
                                         [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    // The identification requests to an address (the engine asks for
    // three-letter names on its own).
    std::vector<Request> RequestsTo(std::uint8_t address)
    {
        std::lock_guard guard(lock);
        std::vector<Request> out;
        for (const Request& r : requests) {
            const std::uint32_t pgn =
                r.data.size() >= 3 ? std::uint32_t(r.data[0] | r.data[1] << 8 | r.data[2] << 16) : 0;
            if ((r.id >> 8 & 0xFF) == address && (pgn == 64965 || pgn == 65242 || pgn == 64818 || pgn == 64834))
                out.push_back(r);
        }
        return out;
    }

    void Start(const testsupport::DiagNodeIdentification& identification)
    {
        ASSERT_TRUE(controller.StartNode(cc, 0, kController, 5));
        ASSERT_TRUE(silent.Start(cs, 0, kSilent, 0x631, 6));
        ASSERT_TRUE(display.Start(cd, 0, nimtest::kDisplay, 0x632, 7));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        ASSERT_TRUE(controller.IsClaimed() && silent.IsClaimed() && display.IsClaimed());
        std::istringstream table("1 1 - 0 0 0\n235 0 - 0 1 8 hello\n236 0 - 0 0 5 1234\n");
        testsupport::DiagNodeTable parsed;
        std::string error;
        ASSERT_TRUE(testsupport::ParseDiagNodeTable(table, parsed, error)) << error;
        controller.SetIdentification(identification);
        ASSERT_EQ(controller.StartEngine("NOD", parsed), OBDNE_OK);
        // The engines find their links by node index alone: the display's
        // engine node must not be index 0, as the controller's is.
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x633, &name);
        displayNode = display.stack->AddInternalNode(kDisplayEngineNode, &name, 0, nullptr, display.Queue());
        ASSERT_EQ(displayNode, 1u);
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        const std::uint8_t who[3] = {0x00, 0xEE, 0x00};
        ASSERT_EQ(display.stack->SendPGN(6, 0xEA00, 0xFF, who, 3, displayNode), 0u);
        Step(50);
        Step(50);

        tap = std::make_unique<VirtualCanPeer>(0, net);
        tap->SetResponder([this](VirtualCanPeer&, const CanWireFrame& f) {
            if ((f.id >> 16 & 0xFF) == 0xEA && (f.id & 0xFF) == kDisplayEngineNode) {
                std::lock_guard guard(lock);
                requests.push_back({f.id, std::vector<std::uint8_t>(f.data.begin(), f.data.begin() + f.length),
                                    TimerServiceGetTimestamp()});
            }
        });

        app.SetStack(display.stack.get());
        app.SetAttribute(1, displayNode);
        app.Engine().SetRequestNode(displayNode);
        app.SetPages(&pages);
        app.SetStartPage(NIM_PAGE_CONTROLLERS);
        app.Buses().Initialize(true, false, false);
        ASSERT_TRUE(app.Events().Create(100));
        app.Events().SetOpen(true);
        Drive([&] {
            pages.Handler(0).Activate();
            pages.Handler(0).Enter();
        });
        ASSERT_FALSE(app.Updater().IsStopped());
        ASSERT_GE(Row(kController), 0);
        ASSERT_GE(Row(kSilent), 0);
    }
    void TearDown() override
    {
        Drive([&] {
            pages.Handler(0).Exit();
            pages.Handler(0).Deactivate();
        });
        app.Engine().UnregisterAnswers();
        controller.Stop();
        silent.Stop();
        display.Stop();
    }
    void Step(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        for (int i = 0; i < 2; ++i) {
            for (auto* stack : {controller.Node().stack.get(), silent.stack.get(), display.stack.get()}) {
                if (stack) {
                    ASSERT_TRUE(stack->WaitForPasses(2));
                }
            }
            for (const auto* c : {&cc, &cs, &cd})
                CANControllerSettle(c->deviceName);
            ASSERT_TRUE(ISOWaitForClientReceivers(5000));
        }
    }
    // Moves on in small steps, with room for the tasks, until pred holds.
    bool DriveUntil(const std::function<bool()>& pred, std::uint32_t boundMs)
    {
        for (std::uint32_t moved = 0; moved < boundMs; moved += 2) {
            if (pred())
                return true;
            Step(2);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return pred();
    }
    void DriveFor(std::uint32_t ms)
    {
        DriveUntil([] { return false; }, ms);
    }
    void Drive(const std::function<void()>& work)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            work();
            done = true;
        });
        DriveUntil([&] { return done.load(); }, 600000);
        t.join();
    }
    int Row(std::uint8_t address)
    {
        const std::vector<std::uint8_t> listed = pages.Listed();
        const auto at = std::find(listed.begin(), listed.end(), address);
        return at == listed.end() ? -1 : int(at - listed.begin());
    }
    void Choose(std::uint8_t address) { pages.MoveCursor(std::uint32_t(Row(address))); }
    // A copy: the data updater writes the record meanwhile.
    CNIMNode Node(std::uint8_t address)
    {
        CNIMNode copy;
        EXPECT_TRUE(app.Buses().CopyNode(0, address, copy)) << int(address);
        return copy;
    }
};

class NIMDataCollectionFull : public NIMDataCollection {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(FullIdentification())); }
};

TEST_F(NIMDataCollectionFull, TheRequestsGoOutInTheStandardsLayoutAndTheAnswersAndAddressesComeIn)
{
    ASSERT_TRUE(Node(kController).inNamesTable);
    ASSERT_TRUE(Node(kController).detailsCapable);
    EXPECT_STREQ(Node(kController).name, "NOD");
    Choose(kController);
    ASSERT_TRUE(DriveUntil([&] { return Node(kController).obd.readState == NIM_READ_DONE; }, 60000));
    ASSERT_TRUE(DriveUntil([&] { return app.Updater().DetailState() == 0; }, 5000));

    // ISO 11783-3 request: PGN 59904 to the node, priority 6, three data
    // bytes, the requested PGN least significant byte first.
    const std::vector<Request> sent = RequestsTo(kController);
    ASSERT_EQ(sent.size(), 4u);
    const std::uint32_t pgns[4] = {64965, 65242, 64818, 64834};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].id, 0x18EA0000u | std::uint32_t(kController) << 8 | kDisplayEngineNode);
        EXPECT_EQ(sent[i].data, (std::vector<std::uint8_t>{std::uint8_t(pgns[i]), std::uint8_t(pgns[i] >> 8),
                                                           std::uint8_t(pgns[i] >> 16)}));
    }
    // Stamped when the tap's thread sees each frame: on a busy machine the
    // first may be seen a step or two (2 ms each) after it went out.
    EXPECT_GE(sent[3].at - sent[0].at, 296u) << "100 ms after each of the first three";
    EXPECT_LE(sent[3].at - sent[0].at, 310u);
    EXPECT_EQ(PrintedCount("rx request"), 4u);

    const CISONodeDetails iso = Node(kController).iso;
    EXPECT_EQ(iso.ecuIdentification[0], "PN-100");
    EXPECT_EQ(iso.ecuIdentification[3], "Maker");
    EXPECT_EQ(iso.ecuIdentification[4], NIM_NO_VALUE);
    EXPECT_EQ(iso.softwareIdentification, (std::vector<std::string>{"A#1#2", "B"})) << "the count byte left out";
    EXPECT_EQ(iso.protocolByte, 0x09);
    EXPECT_TRUE(iso.certificationReceived);
    EXPECT_EQ(iso.certification, 0x12340000C100000CULL);
    EXPECT_EQ(iso.identityNumber, 0x4D04u) << "the NAME from the stack's node table";
    EXPECT_EQ(iso.manufacturerCode, 0x2AB);
    EXPECT_EQ(app.Engine().TimeoutCount(), 0u);
    EXPECT_EQ(Node(kController).obd.Slot(0), "hello");
    EXPECT_EQ(Node(kController).obd.Slot(1), "1234");
}

// The display's own node: it would not hear requests it sent to itself,
// so nothing goes on the bus and its identification is its responder's.
TEST_F(NIMDataCollectionFull, TheDisplaysOwnNodeIsIdentifiedWithoutAskingItself)
{
    // Its first registration builds the display's texts (the answers
    // themselves are the program stack's, not this test's).
    IdentificationResponder responder;
    responder.Register(displayNode, "NIM", true);
    const std::string ecu = IdentificationEcuText();
    ASSERT_FALSE(ecu.empty());
    ASSERT_GE(Row(kDisplayEngineNode), 0);
    Choose(kDisplayEngineNode);
    ASSERT_TRUE(DriveUntil([&] { return Node(kDisplayEngineNode).iso.protocolByte == 1; }, 5000));
    ASSERT_TRUE(DriveUntil([&] { return app.Updater().DetailState() == 0; }, 5000));
    EXPECT_TRUE(RequestsTo(kDisplayEngineNode).empty());
    EXPECT_EQ(ecu.substr(0, ecu.find('*')), Node(kDisplayEngineNode).iso.ecuIdentification[0].substr(0, ecu.find('*')));
    EXPECT_EQ(app.Engine().TimeoutCount(), 0u);
}

TEST_F(NIMDataCollectionFull, ChoosingAndLeavingWithinTheDelaySendsNoRequest)
{
    Choose(kController);
    DriveFor(300);
    Choose(kSilent);
    DriveFor(3000);
    EXPECT_TRUE(RequestsTo(kController).empty());
    EXPECT_EQ(PrintedCount("rx request"), 0u);
    EXPECT_EQ(RequestsTo(kSilent).size(), 4u) << "the controller chosen last is asked";
}

TEST_F(NIMDataCollectionFull, ASilentNodeIsTracedOncePerSelectionTwoSecondsAfterTheLastRequest)
{
    Choose(kSilent);
    ASSERT_TRUE(DriveUntil([&] { return app.Engine().TimeoutCount() == 1; }, 10000));
    const std::vector<Request> sent = RequestsTo(kSilent);
    ASSERT_EQ(sent.size(), 4u);
    // The last request is stamped when the tap's thread sees it, on a busy
    // machine a step or two (2 ms each) after it went out.
    const std::uint32_t after = app.Engine().LastTimeout() - sent.back().at;
    EXPECT_GE(after, 1996u);
    EXPECT_LE(after, 2020u);
    const OBDTEAPIShell::Answers answers = app.Engine().LastAnswers();
    EXPECT_FALSE(answers.ecu || answers.software || answers.protocol || answers.certification);
    DriveFor(5000);
    EXPECT_EQ(app.Engine().TimeoutCount(), 1u) << "once per selection";
    EXPECT_EQ(Node(kSilent).iso.ecuIdentification[0], NIM_NO_VALUE);
}

TEST_F(NIMDataCollectionFull, AnswersFromAnotherAddressThanTheNodeIdentifiedAreIgnored)
{
    struct Case {
        std::uint8_t source;
        bool taken;
    } cases[] = {{kController, false}, {kSilent, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.source));
        Choose(kController);
        DriveFor(100);
        Choose(kSilent);
        const std::size_t before = RequestsTo(kSilent).size();
        ASSERT_TRUE(DriveUntil([&] { return RequestsTo(kSilent).size() == before + 4; }, 5000));
        // A diagnostic protocol answer (64818) to the display's engine node.
        tap->Send(0x18FD3200u | c.source, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        const std::uint32_t timeouts = app.Engine().TimeoutCount();
        ASSERT_TRUE(DriveUntil([&] { return app.Engine().TimeoutCount() == timeouts + 1; }, 5000));
        EXPECT_EQ(app.Engine().LastAnswers().protocol, c.taken);
    }
    EXPECT_EQ(Node(kSilent).iso.protocolByte, 0x01);
    EXPECT_EQ(Node(kController).iso.protocolByte, 0) << "never identified";
}

TEST_F(NIMDataCollectionFull, LeavingDuringTheAddressReadAbandonsItAndChoosingAgainStartsAnew)
{
    Choose(kController);
    ASSERT_TRUE(DriveUntil([&] { return Node(kController).obd.readState == NIM_READ_READING; }, 20000));
    const std::size_t endedBefore = PrintedCount("session: none");
    Choose(kSilent);
    ASSERT_TRUE(DriveUntil([&] { return Node(kController).obd.readState == NIM_READ_ABANDONED; }, 5000));
    EXPECT_TRUE(DriveUntil([&] { return PrintedCount("session: none") > endedBefore; }, 5000))
        << "the engine's session with the controller ended";
    DriveFor(3000);
    Choose(kController);
    ASSERT_TRUE(DriveUntil([&] { return Node(kController).obd.readState == NIM_READ_READING; }, 20000));
    ASSERT_TRUE(DriveUntil([&] { return Node(kController).obd.readState == NIM_READ_DONE; }, 60000));
    EXPECT_EQ(Node(kController).obd.Slot(0), "hello");
}

class NIMDataCollectionShort : public NIMDataCollection {
protected:
    void SetUp() override
    {
        testsupport::DiagNodeIdentification id = FullIdentification();
        id.ecu = "PN-100*SER-7*";
        id.certification.pop_back();
        ASSERT_NO_FATAL_FAILURE(Start(id));
    }
};

TEST_F(NIMDataCollectionShort, ASevenByteCertificationAndATwoFieldECUIdentificationSetNoFlag)
{
    Choose(kController);
    ASSERT_TRUE(DriveUntil([&] { return app.Engine().TimeoutCount() == 1; }, 10000));
    const OBDTEAPIShell::Answers answers = app.Engine().LastAnswers();
    EXPECT_FALSE(answers.certification);
    EXPECT_FALSE(answers.ecu);
    EXPECT_TRUE(answers.software);
    EXPECT_TRUE(answers.protocol);
    ASSERT_TRUE(DriveUntil([&] { return app.Updater().DetailState() == 0; }, 60000));
    const CISONodeDetails iso = Node(kController).iso;
    EXPECT_FALSE(iso.certificationReceived);
    EXPECT_EQ(iso.ecuIdentification[0], NIM_NO_VALUE);
    EXPECT_EQ(iso.protocolByte, 0x09);
}

TEST_F(NIMDataCollectionFull, WhileTheOBDToolHoldsTheEngineTheToolReportsItInUse)
{
    // Leave the page: the engine is free, then another tool takes it.
    Drive([&] { app.UserIM().Suspend(); });
    ISO_NAME name;
    display.stack->GetNodeNAME(displayNode, &name);
    ASSERT_EQ(OBDTE_Init(*display.stack, displayNode, DiagNameFields{}, "VTv", 0, kDisplayEngineNode), OBDTE_OK);
    ASSERT_EQ(OBDTE_Open(nullptr, nullptr), OBDTE_OK);
    testsupport::OutputCapture out;
    std::uint32_t r = 0;
    Drive([&] { r = app.UserIM().Resume(); });
    EXPECT_EQ(r, std::uint32_t(-1));
    EXPECT_TRUE(out.Contains("Network Info: ERROR - OBD Tool Engine is in use by another task.\n")) << out.Text();
    EXPECT_TRUE(app.UserIM().IsSuspended());
    OBDTE_Close();
}

}  // namespace
