// The sprayer and spreader families against the simulated controllers, over
// a frame pipe on a stepped clock.
#include "CAN_Implements/CAN_Spreader.hpp"

#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/ImplementPeers/ImplementPeerPipe.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ImplementPeer;
using testsupport::ImplementPeerPipe;
using Payload = ImplementPeerPipe::Payload;

constexpr Payload kRequestAll60 = ImplementPeerPipe::REQUEST_ALL_60;
constexpr Payload kRequestAll61 = ImplementPeerPipe::REQUEST_ALL_61;

class ImplementPeerConversation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImplementInterfacesLog().ResetAndStart();
        m_pipe = std::make_unique<ImplementPeerPipe>();
        m_queue = MsgQCreate(64, 64);
        ImplementModelSetTaskQueue(m_queue);
    }
    void TearDown() override
    {
        if (m_family != nullptr)
            m_family->StopTimer();
        m_family.reset();
        ImplementModelSetTaskQueue(0);
        MsgQDelete(m_queue);
        m_pipe.reset();
    }

    void Begin(const ImplementPeer::Options& options)
    {
        if (options.family == ImplementPeer::Family::Sprayer)
            m_family = std::make_unique<CAN_Sprayer>();
        else
            m_family = std::make_unique<CAN_Spreader>();
        m_peer = &m_pipe->Add(options);
        m_family->RestartConfiguration();
        Pump();
    }
    void Pump()
    {
        m_pipe->Pump([this](const ImplementCANMessage& record) {
            CAN_MessageBase frame(record);
            m_family->HandleCANMessage(&frame);
        });
    }
    // Both clocks on in steps of 100 ms, the family's timer expiries handed
    // over as the task would.
    void Run(std::uint32_t ms)
    {
        for (std::uint32_t t = 0; t < ms; t += kStepMs) {
            testsupport::SteppedTimerClock().Advance(kStepMs);
            std::uint8_t message[64];
            for (int n; (n = MsgQReceive(m_queue, message, sizeof message, 0)) > 0;) {
                std::uint32_t id = 0;
                std::memcpy(&id, message + 20, 4);
                m_family->OnTimer(id);
            }
            m_pipe->Tick(kStepMs);
            Pump();
        }
    }
    std::vector<Payload> TakeSent() { return m_pipe->TakeSent(); }
    std::string History() { return testsupport::HistoryText(ImplementInterfacesLog()); }

    static constexpr std::uint32_t kStepMs = 100;
    std::unique_ptr<ImplementPeerPipe> m_pipe;
    std::uint32_t m_queue = 0;
    std::unique_ptr<CAN_Sprayer> m_family;
    ImplementPeer* m_peer = nullptr;
};

// What the display builds from a controller: meters with their unit and
// sections, and the implement width.
std::string Described(const CAN_Sprayer& family)
{
    std::ostringstream out;
    out << (family.Configured ? "configured" : "unconfigured") << " width " << family.ImplementWidth.GetSourceValue();
    for (const auto& meter : family.GetMeterList()) {
        out << " | meter " << meter->MeterNumber << " kind " << meter->Kind << " rep " << meter->Representation << " "
            << meter->UnitDomainId << " sections";
        for (const auto& section : meter->Sections)
            out << " " << section->Width.GetSourceValue() << "@" << section->Offsets.LateralOffset.GetSourceValue();
    }
    return out.str();
}

} // namespace

TEST_F(ImplementPeerConversation, EachControllerIsDescribedAsItAnswers)
{
    using Family = ImplementPeer::Family;
    struct Entry {
        const char* name;
        ImplementPeer::Options options;
        std::string described;
    };
    const Entry entries[] = {
        {"sprayer of five 3 m units",
         {.family = Family::Sprayer, .sections = 5, .widthMm = 3000},
         "configured width 15000 | meter 1 kind 2 rep 50 ml1ha-1 sections 3000@-6000 3000@-3000 3000@0 3000@3000 "
         "3000@6000"},
        {"sprayer of two 6 m units",
         {.family = Family::Sprayer, .sections = 2, .widthMm = 6000},
         "configured width 12000 | meter 1 kind 2 rep 50 ml1ha-1 sections 6000@-3000 6000@3000"},
        {"spreader of two meters over 12 m",
         {.family = Family::Spreader, .widthMm = 12000, .meters = 2},
         "configured width 12000 | meter 1 kind 2 rep 46 g1ha-1 sections 12000@0 | meter 2 kind 2 rep 46 g1ha-1 "
         "sections 12000@0"},
        {"spreader of one meter",
         {.family = Family::Spreader, .widthMm = 24000, .meters = 1},
         "configured width 24000 | meter 1 kind 2 rep 46 g1ha-1 sections 24000@0"},
        {"sprayer sending malformed frames first",
         {.family = Family::Sprayer, .sections = 5, .widthMm = 3000, .badFrames = true},
         "configured width 15000 | meter 1 kind 2 rep 50 ml1ha-1 sections 3000@-6000 3000@-3000 3000@0 3000@3000 "
         "3000@6000"},
        {"spreader reporting four meters",
         {.family = Family::Spreader, .widthMm = 12000, .meters = 2, .badFrames = true},
         "configured width 12000 | meter 1 kind 2 rep 46 g1ha-1 sections 12000@0 | meter 2 kind 2 rep 46 g1ha-1 "
         "sections 12000@0"},
        {"sprayer that never sends its structure",
         {.family = Family::Sprayer, .sendsStructure = false},
         "unconfigured width 0"},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        TearDown();
        SetUp();
        Begin(entry.options);
        Run(3000);
        EXPECT_EQ(Described(*m_family), entry.described);
        EXPECT_EQ(m_peer->RequestAllCount(), 1u);
        // A configured family shows the controller's rates once it asked for them.
        if (m_family->Configured) {
            const ImplementMeter& meter = *m_family->GetMeterList().front();
            EXPECT_TRUE(meter.TargetElement->Value.IsValid());
            EXPECT_EQ(meter.TargetElement->Value.GetSourceValue(), 150000.0);
            EXPECT_EQ(meter.MeasuredElement->Value.GetSourceValue(), 150000.0);
            EXPECT_NEAR(m_family->GroundSpeed.GetSourceValue(), 10.0, 1e-9);
        }
        const std::string history = History();
        if (entry.options.badFrames) {
            EXPECT_NE(history.find("ERROR - HANDLER_CAN60Type1 - meter number 0 dropped"), std::string::npos) << history;
            EXPECT_NE(history.find("ERROR - HANDLER_CAN60Type5 - meter number 0 dropped"), std::string::npos) << history;
            EXPECT_NE(history.find("ERROR - HandleType11Structure() - section structure shorter than its unit count"),
                      std::string::npos)
                << history;
            if (entry.options.family == Family::Spreader) {
                EXPECT_NE(history.find("ERROR - SPREADER - HANDLER_CAN61Type1 - 4 meters, 2 kept"), std::string::npos)
                    << history;
            }
        } else {
            EXPECT_EQ(history.find("ERROR"), std::string::npos) << history;
        }
    }
}

TEST_F(ImplementPeerConversation, TheSprayersRequestsAndTheControllersRepliesInOrder)
{
    Begin({});
    // (frame out, what it brought): the request-all pair configures the
    // sprayer from the structure; the rate requests that follow are answered
    // with rates the sprayer keeps.
    const std::vector<Payload> expected = {
        kRequestAll60,
        kRequestAll61,
        {0x4F, 0x88, 1, 0x05, 0, 0, 0, 0},
        {0x4F, 0x88, 1, 0x01, 0, 0, 0, 0},
        {0x4F, 0x88, 1, 0x14, 0, 0, 0, 0},
        {0x4B, 0x86, 1, 0x0B, 0x01, 0, 0, 0},
    };
    EXPECT_EQ(TakeSent(), expected);
    ASSERT_TRUE(m_family->Configured);
    const ImplementMeter& meter = *m_family->GetMeterList().front();
    // The display-rate reply: 150 l/ha.
    double shown = 0.0;
    ASSERT_EQ(meter.PresentationElement->Value.GetValueInUnit(&shown, "l1ha-1"), SC_SUCCESS);
    EXPECT_NEAR(shown, 150.0, 1e-6);
    Run(20000);
    EXPECT_TRUE(TakeSent().empty()) << "the controller's rates keep it alive without requests";
    EXPECT_TRUE(m_family->Configured);
    EXPECT_EQ(m_peer->RequestAllCount(), 1u);
}

TEST_F(ImplementPeerConversation, ASilentControllerIsAskedAgainSixSecondsAfterItsLastFrame)
{
    Begin({.silentAfterMs = 3000});
    Run(2900);
    ASSERT_TRUE(m_family->Configured);
    TakeSent();
    // The last periodic frames came at 2 s: 6 s later the sprayer restarts.
    Run(5000);
    EXPECT_TRUE(m_family->Configured);
    EXPECT_TRUE(TakeSent().empty());
    Run(200);
    EXPECT_FALSE(m_family->Configured);
    EXPECT_TRUE(m_family->GetMeterList().empty());
    EXPECT_EQ(TakeSent(), (std::vector<Payload>{kRequestAll60, kRequestAll61}));
    // Unanswered, it asks again every 6 s and stays unconfigured.
    Run(6000);
    EXPECT_EQ(TakeSent(), (std::vector<Payload>{kRequestAll60, kRequestAll61}));
    EXPECT_FALSE(m_family->Configured);
}

TEST_F(ImplementPeerConversation, AControllerWithoutItsStructureIsAskedEverySixSecondsAndNeverConfigures)
{
    Begin({.sendsStructure = false});
    TakeSent();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Run(5900);
        EXPECT_TRUE(TakeSent().empty());
        Run(100);
        EXPECT_EQ(TakeSent(), (std::vector<Payload>{kRequestAll60, kRequestAll61}));
        EXPECT_FALSE(m_family->Configured);
    }
    EXPECT_EQ(m_peer->RequestAllCount(), 4u);
}

TEST_F(ImplementPeerConversation, AWidthChangedOnTheControllerReachesTheSectionAndMarksThirteen)
{
    Begin({});
    ASSERT_TRUE(m_family->Configured);
    m_family->ClearChangeCode();
    m_peer->SetWidth(2, 2500);
    // The sprayer asks for the structure with its rate requests after each
    // prescription; here the request goes out by hand.
    m_family->RequestRateMessages();
    Pump();
    const ImplementMeter& meter = *m_family->GetMeterList().front();
    ASSERT_EQ(meter.Sections.size(), 5u);
    EXPECT_EQ(meter.Sections[2]->Width.GetSourceValue(), 2500.0);
    FDSRConfigChangeCode code;
    m_family->GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(13));
    EXPECT_EQ(m_family->ImplementWidth.GetSourceValue(), 14500.0);
}

// The controller obeys: a unit commanded off reports off, and the display's
// sections follow what it reports.
TEST_F(ImplementPeerConversation, SectionCommandsReachTheControllerAsItsStates)
{
    struct Entry {
        const char* name;
        ImplementPeer::Options options;
        std::vector<std::vector<std::uint8_t>> commands; // per meter, in order
        std::vector<std::vector<std::uint8_t>> received;
        std::vector<std::uint8_t> units;  // as the controller reports them after
        std::string requested;            // the display's sections, meter by meter
    };
    using Family = ImplementPeer::Family;
    const Entry entries[] = {
        {"sprayer", {.family = Family::Sprayer}, {{1, 0, 1, 1, 0}}, {{1, 0, 1, 1, 0}}, {1, 0, 1, 1, 0}, "10110"},
        {"spreader, meter 1 then 2", {.family = Family::Spreader}, {{0}, {1}}, {{0, 1}}, {0, 1}, "00"},
        {"spreader, meter 1 alone", {.family = Family::Spreader}, {{0}}, {}, {1, 1}, "11"},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        TearDown();
        SetUp();
        Begin(entry.options);
        ASSERT_TRUE(m_family->Configured);
        for (std::size_t m = 0; m < entry.commands.size(); ++m) {
            std::uint8_t record[76] = {};
            const std::uint32_t meterId = m_family->GetMeterList().at(m)->MeterId;
            std::memcpy(record + 4, &meterId, 4);
            record[8] = static_cast<std::uint8_t>(entry.commands[m].size());
            record[9] = 1;
            std::copy(entry.commands[m].begin(), entry.commands[m].end(), record + 10);
            m_family->HandleSectionCommand(record);
            Pump();
        }
        EXPECT_EQ(m_peer->SectionCommands(), entry.received);
        EXPECT_EQ(m_peer->UnitStates(), entry.units);
        std::string requested;
        for (const auto& meter : m_family->GetMeterList())
            for (const auto& section : meter->Sections)
                requested += section->Requested ? '1' : '0';
        EXPECT_EQ(requested, entry.requested);
        if (!entry.received.empty()) {
            // Identifier 3, version 1, the count high byte first, then four
            // bytes a section.
            const std::vector<std::uint8_t>& bytes = m_peer->SectionCommandBytes().back();
            ASSERT_GE(bytes.size(), 4 + 4 * entry.received.back().size());
            EXPECT_EQ(bytes[0], 3);
            EXPECT_EQ(bytes[1], 1);
            EXPECT_EQ(bytes[2] << 8 | bytes[3], static_cast<int>(entry.received.back().size()));
        }
    }
}

// A command whose closing frame does not carry the sum of its data bytes is
// not the display's: the controller leaves its units as they are.
TEST_F(ImplementPeerConversation, ASectionCommandWithAWrongSumIsNotObeyed)
{
    Begin({.family = ImplementPeer::Family::Sprayer, .sections = 2});
    ASSERT_TRUE(m_family->Configured);
    const std::vector<std::uint8_t> data = {3, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<testsupport::StructureFrame> frames = testsupport::StructureFrames(0x4F, data);
    frames.back().data[4] ^= 1;
    for (const testsupport::StructureFrame& f : frames) {
        testsupport::PeerFrame frame;
        frame.source = ImplementPeer::DISPLAY_ADDRESS;
        frame.destination = ImplementPeer::SPRAYER_ADDRESS;
        frame.length = f.length;
        frame.data = f.data;
        m_peer->Receive(frame);
    }
    EXPECT_EQ(m_peer->BadSectionCommands(), 1u);
    EXPECT_TRUE(m_peer->SectionCommands().empty());
    EXPECT_EQ(m_peer->UnitStates(), (std::vector<std::uint8_t>{1, 1}));
}
