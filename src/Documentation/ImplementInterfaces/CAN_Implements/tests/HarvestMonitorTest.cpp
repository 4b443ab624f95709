// The harvest monitors against the simulated harvest monitor controller and
// against single frames written here byte by byte.
#include "CAN_Implements/CAN_Combine.hpp"
#include "CAN_Implements/CAN_Cotton.hpp"
#include "CAN_Implements/CAN_SPFH.hpp"
#include "FamilyConversation.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "ImplementInterfaces/PossibleCropsMessage.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <cmath>
#include <functional>
#include <map>

namespace {

using Payload = FamilyConversation::Payload;
using testsupport::HarvestMonitorPeer;

// The types the fixture subscribes m_consumer to. A message type that is not registered in SetUp
// does not reach Published(), so a test for another published message has to add its type there
// too.
constexpr std::uint32_t MT_POSSIBLE_CROPS_TYPE = 0x0202002A;
constexpr std::uint32_t MT_LOAD_END_TYPE = 0x0202002B;
// Used in both directions: the forage harvester publishes it with a zero number to have the active
// load closed, and the test builds a message of the same type to hand a closed load's number to
// OnLoadClosed().
constexpr std::uint32_t MT_CLOSE_LOAD_TYPE = 0x02020037;

// What the display sent, one word a frame: a single frame as its set and
// type ("4B81"), a structure as set, id and frame count ("4B S3/5") once its
// closing frame went out.
std::vector<std::string> Summaries(const std::vector<Payload>& sent)
{
    std::vector<std::string> out;
    // Counts frames by (set, structure id), so structures whose frames interleave are still
    // counted apart. A structure whose closing frame never came leaves no word in the result.
    std::map<std::pair<int, int>, int> frames;
    char text[32];
    for (const Payload& p : sent) {
        // An 11 in byte 1 marks a frame of a structure; byte 2 is then the structure id and byte 3
        // the frame number, with 0xFF for the closing frame. Opening and closing frames count as
        // well: set 4B, id 3 with three data frames gives "4B S3/5".
        if (p[1] == 11) {
            const auto key = std::make_pair(int(p[0]), int(p[2]));
            ++frames[key];
            if (p[3] == 0xFF) {
                std::snprintf(text, sizeof text, "%02X S%u/%d", p[0], p[2], frames[key]);
                out.emplace_back(text);
                // Without this a second structure with the same id would go on counting, and the
                // second "4B S3/5" would read "4B S3/10".
                frames.erase(key);
            }
            continue;
        }
        std::snprintf(text, sizeof text, "%02X%02X", p[0], p[1]);
        out.emplace_back(text);
    }
    return out;
}

// Puts one blank between words. An empty list gives an empty string, which is what the tests
// compare with when nothing may have been sent.
std::string Joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// A failed conversion fails the test with the unit's name but does not stop it. The start value of
// -1.0 keeps such a result from passing as a real zero when the call wrote nothing.
double ValueIn(const VariableNumber& number, const char* unit)
{
    double value = -1.0;
    EXPECT_EQ(number.GetValueInUnit(&value, unit), SC_SUCCESS) << unit;
    return value;
}

// A number without a representation gives 0 instead of a null access, so a wrong tag shows up as a
// failed comparison.
std::uint32_t TagOf(const VariableNumber& number)
{
    return number.GetRepresentation() != nullptr ? number.GetRepresentation()->GetDomainTag() : 0;
}

// A number without a source unit gives the empty string, for the same reason as in TagOf().
std::string UnitOf(const VariableNumber& number)
{
    return number.GetSourceUnitOfMeasure() != nullptr ? number.GetSourceUnitOfMeasure()->GetDomainId() : "";
}

// Gives each test a machine in one of two ways: Online() lets the simulated controller answer,
// ByHand() and FirstAnswers() feed the answers as frames. What the machine publishes lands in
// m_consumer, its record state messages in m_stateQueues, and the reading helpers empty those
// queues as they go.
class HarvestMonitor : public FamilyConversation {
protected:
    void SetUp() override
    {
        FamilyConversation::SetUp();
        // The recording source is set through a free function and not held by the fixture, so it
        // is put back to off here and again in TearDown(); otherwise a test that switched it on
        // would change the start of the next one.
        ImplementModelSetRecordingSourceState(0);
        m_consumer = MsgQCreate(64, 256);
        m_producers.SetQueueId(m_queue);
        // The consumer is registered for each type before the producers are handed over, so the
        // first message a machine publishes already has a receiver.
        for (std::uint32_t type : {MT_POSSIBLE_CROPS_TYPE, MT_LOAD_END_TYPE, MT_CLOSE_LOAD_TYPE})
            m_producers.AddConsumer(m_consumer, type, 0);
        ImplementModelSetProducers(&m_producers);
        // The state messages go to queues found by name, so these three stand in for the
        // receivers. Their order here is the index that StateMessages() prints: 0, 1 and 2.
        const char* names[] = {"UIKX3Task", "AcBPMQ", "GdBusinessLogicQ"};
        for (std::size_t i = 0; i < 3; ++i) {
            m_stateQueues[i] = MsgQCreate(16, 64);
            MsgQSetName(m_stateQueues[i], names[i]);
        }
    }
    void TearDown() override
    {
        ImplementModelSetRecordingSourceState(0);
        // The producers were passed as a pointer to a member of this fixture. It has to be taken
        // back before the fixture is destroyed, or the pointer would dangle.
        ImplementModelSetProducers(nullptr);
        MsgQDelete(m_consumer);
        for (std::uint32_t q : m_stateQueues)
            MsgQDelete(q);
        FamilyConversation::TearDown();
    }

    // (type, bytes from 20) of each message published since the last call.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> Published()
    {
        // Empties the queue, so a call whose result is ignored serves to forget all that was
        // published so far. Tests do this before the step they want to look at.
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> out;
        std::uint8_t m[256];
        // The wait of 0 makes the loop end as soon as the queue is empty. The type is in the first
        // four bytes and the body starts after a 20-byte header, so a message must be at least 20
        // bytes long.
        for (int n; (n = MsgQReceive(m_consumer, m, sizeof m, 0)) > 0;) {
            std::uint32_t type = 0;
            std::memcpy(&type, m, 4);
            out.emplace_back(type, std::vector<std::uint8_t>(m + 20, m + n));
        }
        return out;
    }
    // The crop codes of each possible-crops message published.
    std::vector<std::vector<std::uint16_t>> PublishedCrops()
    {
        // Reads through Published(), so messages of other types waiting in the queue are dropped
        // by this call and cannot be checked afterwards.
        std::vector<std::vector<std::uint16_t>> lists;
        for (const auto& [type, body] : Published()) {
            if (type != MT_POSSIBLE_CROPS_TYPE)
                continue;
            // Published() cut off the header, but ReadPossibleCrops() takes the message from its
            // start. Twenty zero bytes put the body back at its offset.
            std::vector<std::uint8_t> whole(20, 0);
            whole.insert(whole.end(), body.begin(), body.end());
            std::uint16_t codes[PossibleCropsMessage::MAX_CODES];
            std::uint32_t count = 0;
            std::uint32_t claimed = 0;
            EXPECT_TRUE(ReadPossibleCrops(whole.data(), whole.size(), codes, count, claimed));
            lists.emplace_back(codes, codes + count);
        }
        return lists;
    }
    // (type, byte 20) of what reached the user interface, the performance
    // monitor and guidance, in that order, for each state sent.
    std::vector<std::string> StateMessages()
    {
        // Empties the three queues one after the other, so the order within a queue is kept while
        // the order between queues is not visible. A value of 1 in the first queue reads
        // "0:02010040=1".
        std::vector<std::string> out;
        std::uint8_t m[64];
        for (std::size_t i = 0; i < 3; ++i) {
            for (int n; (n = MsgQReceive(m_stateQueues[i], m, sizeof m, 0)) > 0;) {
                std::uint32_t type = 0;
                std::memcpy(&type, m, 4);
                char text[32];
                std::snprintf(text, sizeof text, "%zu:%08X=%u", i, type, m[20]);
                out.emplace_back(text);
            }
        }
        return out;
    }

    // A machine brought online by the simulated controller.
    template <typename Machine> Machine& Online(HarvestMonitorPeer::Options options = {})
    {
        // The simulated controller has to be of the same family as the machine. For these two
        // classes the family is set here whatever the caller passed; for a combine the options
        // stay as given.
        if constexpr (std::is_same_v<Machine, CAN_Cotton>)
            options.family = HarvestMonitorPeer::Family::Cotton;
        if constexpr (std::is_same_v<Machine, CAN_SPFH>)
            options.family = HarvestMonitorPeer::Family::ForageHarvester;
        // The peer joins the pipe before the configuration starts, so that it is there for the
        // first request.
        m_peer = &m_pipe->AddHarvestMonitor(options);
        auto& machine = Make<Machine>();
        machine.RestartConfiguration();
        // Lets the exchange run without checking that it succeeded. Tests with a wrong machine
        // type rely on getting the machine back while it is still at step 0.
        Pump();
        return machine;
    }
    // The first three answers: machine information, the implement
    // configuration with its latency, a 9144 mm header: step 3 next.
    void FirstAnswers(const CAN_HarvestMonitorMachine& machine, std::uint8_t latency = 3)
    {
        // Each machine class has its own controller address and machine type, so both are taken
        // from the machine and the same frames work for all of them.
        const std::uint8_t a = machine.GetControllerAddress();
        Receive(a, {0x4B, 1, static_cast<std::uint8_t>(machine.MachineType), 0, 0, 0, 0, 0});
        // Bytes 5 and 6 get the same latency. They are separate values: the forage harvester test
        // sends 25 and 3 there and finds the ring at its limit of 20, which comes from byte 5.
        Receive(a, {0x4B, 2, 0, 0, 0, latency, latency, 0});
        // The width is sent low byte first: 0xB8 + 0x23 * 256 = 184 + 8960 = 9144.
        Receive(a, {0x4B, 4, 1, 0, 0xB8, 0x23, 0, 0});
    }
    // The same machine driven by hand: the frames each step waits for.
    template <typename Machine> Machine& ByHand(std::uint8_t latency = 3)
    {
        auto& machine = Make<Machine>();
        const std::uint8_t a = machine.GetControllerAddress();
        // The restart must come before the answers, and the answers must follow in step order,
        // since each one is accepted for the step that waits for it.
        machine.RestartConfiguration();
        Receive(a, {0x4B, 1, static_cast<std::uint8_t>(machine.MachineType), 0, 0, 0, 0, 0});
        Receive(a, {0x4B, 2, 0, 0, 0, latency, latency, 0});
        Receive(a, {0x4B, 4, 1, 0, 0xE8, 0x03, 0, 0}); // 1000 mm
        // Codes 1 and 2 in one message: byte 6 says it starts at entry 1, byte 7 that there are 2
        // in all, so the list is complete after this single frame.
        Receive(a, {0x4B, 9, 1, 0, 2, 0, 1, 2});
        Header(machine, 1, 1000, 0);
        Receive(a, {0x4B, 10, 1, 6, 0, 0, 0, 0});
        ReceiveStructure(a, 0x4B, {9, 1, 0, 0});
        ReceiveStructure(a, 0x4B, Calibration(500));
        // A check that does not stop the test, so a configuration that got stuck shows here first
        // and the failures after it are its consequences.
        EXPECT_EQ(machine.ConfigStep, CAN_HarvestMonitorMachine::STEP_RUNNING);
        // Drops the requests of the configuration, so that a test sees only what the machine sends
        // from here on.
        TakeSent();
        return machine;
    }
    void Header(const ImplementBase& machine, std::uint8_t type, std::uint16_t width, std::uint16_t spacing)
    {
        // The cast to a reference throws when the machine is not a CAN_Implement. Width and
        // spacing go low byte first: 9144 becomes B8 23 and 762 becomes FA 02.
        ReceiveStructure(dynamic_cast<const CAN_Implement&>(machine).GetControllerAddress(), 0x4B,
                         {4, 1, type, 0, std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(spacing),
                          std::uint8_t(spacing >> 8), 0, 0, 0, 0});
    }
    static std::vector<std::uint8_t> Calibration(std::uint32_t value)
    {
        // 120 data bytes make 30 data frames, the size the display's own structure 1 has when it
        // is sent. The value stands at bytes 2 to 5, low byte first: 500 becomes F4 01 00 00.
        std::vector<std::uint8_t> data(120, 0);
        data[0] = 1;
        data[1] = 1;
        for (int n = 0; n < 4; ++n)
            data[2 + n] = std::uint8_t(value >> (8 * n));
        return data;
    }
    // The mass-flow frame: flow, moisture, status byte, unit exponent.
    void MassFlow(const CAN_Implement& machine, std::uint16_t flow, std::uint16_t moisture, std::uint8_t status,
                  std::uint8_t exponent = 0)
    {
        // Flow and moisture are raw words, low byte first: a flow of 1234 goes out as D2 04. The
        // machine scales the flow by the exponent and reads moisture in hundredths of a percent.
        Receive(machine.GetControllerAddress(), {0x4F, 9, std::uint8_t(flow), std::uint8_t(flow >> 8),
                                                 std::uint8_t(moisture), std::uint8_t(moisture >> 8), status, exponent});
    }
    void Speed(const CAN_Implement& machine, std::uint16_t word)
    {
        // The word is the raw speed; the yield tests take 9216 as 10 m a second, so 921.6 counts
        // make one metre a second.
        Receive(machine.GetControllerAddress(), {0x4F, 8, std::uint8_t(word), std::uint8_t(word >> 8), 0, 0, 0, 0});
    }
    // An accumulation structure of a version whose value (code, accumulator)
    // at its data byte holds value.
    void Accumulation(const CAN_Implement& machine, std::uint8_t version,
                      std::vector<std::pair<std::uint32_t, std::uint32_t>> values)
    {
        // Version 131 needs the longer structure because it has a value at byte 126. An offset is
        // not checked here: it must leave room for four bytes, so 126 is fine in 132 bytes but not
        // in 84.
        std::vector<std::uint8_t> data(version == 131 ? 132 : 84, 0);
        data[0] = 10;
        data[1] = version;
        // Values are written low byte first in the order given, so where two of them overlap the
        // later one wins. Places not named stay zero.
        for (const auto& [at, value] : values)
            for (int n = 0; n < 4; ++n)
                data[at + n] = std::uint8_t(value >> (8 * n));
        ReceiveStructure(machine.GetControllerAddress(), 0x4F, data);
    }
    std::vector<std::uint8_t> CropRecord(std::uint16_t id, std::uint16_t weight, std::uint8_t moisture)
    {
        // Type and length fill the first 8 bytes and the rest of the 20-byte header stays zero.
        // The id is at 20, the weight at 22 and the moisture at 24, so the declared length has to
        // be above 24 for the moisture to count.
        std::vector<std::uint8_t> m(28, 0);
        const std::uint32_t header[2] = {0x0202002C, 28};
        std::memcpy(m.data(), header, sizeof header);
        std::memcpy(m.data() + 20, &id, 2);
        std::memcpy(m.data() + 22, &weight, 2);
        m[24] = moisture;
        return m;
    }

    std::uint32_t m_consumer = 0;
    std::uint32_t m_stateQueues[3] = {};
    // Its address is registered in SetUp(), so it must live as long as a machine may publish; as a
    // member it does until TearDown() takes it back.
    IPCSimpleDataConsumerParamsList m_producers;
    // Null until a test calls Online() or adds a peer itself. Tests that use ByHand() have no
    // simulated controller and must not touch it.
    HarvestMonitorPeer* m_peer = nullptr;
};

} // namespace

TEST_F(HarvestMonitor, TheCombineConfiguresInNineStepsAgainstTheSimulatedController)
{
    m_peer = &m_pipe->AddHarvestMonitor({});
    auto& combine = Make<CAN_Combine>();
    combine.RestartConfiguration();
    Pump();
    // Each step: what the display sent and the line it logged.
    struct Step {
        const char* sent;
        const char* text;
    };
    // The rows are in step order and are joined into one expected stream, so a frame sent too
    // early, too late or twice fails the comparison even when each step completes.
    const Step steps[] = {
        {"4B08 4B81", "Complete:REQUEST_MACHINE_INFO\n"},
        {"4B82", "Complete:REQUEST_IMPLEMENT_CONFIG\n"},
        {"4B84", "Complete:REQUEST_METER_CONFIG\n"},
        {"4B86", "Complete:REQUEST_POSSIBLE_CROPS\n"},
        {"4B S3/5", "Complete:SEND_SETUP_STATE\n"},
        {"4F S10/23 4F S8/8 4B86", "Complete:REQUEST_UNITS_STATE\n"},
        {"4B S11/3 4B86", "Complete:REQUEST_DISABLE_STATE\n"},
        {"4B86", "Complete:REQUEST_CALIBRATION_STATE\n"},
        {"4F89 4F89 4F89 4F89", "Complete:REQUEST_PERIODIC_UPDATES\n"},
    };
    std::string expectedSent;
    std::string expectedLog;
    for (const Step& step : steps) {
        expectedSent += (expectedSent.empty() ? "" : " ") + std::string(step.sent);
        expectedLog += step.text;
    }
    // The combine's initial setting follows: its header width.
    EXPECT_EQ(Joined(Summaries(TakeSent())), expectedSent + " 4B S4/5");
    std::string log;
    const std::string history = History();
    // Picks the completion lines out of the history and leaves all others aside. The + 1 keeps the
    // line break, to match the table's text. For a last line without a break, npos + 1 wraps to 0
    // and the count becomes huge, so substr() takes the rest of the text.
    for (std::size_t at = history.find("Complete:"); at != std::string::npos; at = history.find("Complete:", at + 1))
        log += history.substr(at, history.find('\n', at) + 1 - at);
    EXPECT_EQ(log, expectedLog);
    EXPECT_TRUE(combine.IsOnline());
    EXPECT_EQ(combine.ConfigStep, 9);
    EXPECT_EQ(combine.RequestedStep, 9);
    ASSERT_EQ(m_peer->Setups().size(), 1u);
    // This test passes no crop record to the machine, so these are the values it sends when
    // nothing was selected.
    EXPECT_EQ(m_peer->Setups()[0].cropCode, 4);
    EXPECT_EQ(m_peer->Setups()[0].weight, 560);
    EXPECT_EQ(m_peer->Setups()[0].moisture, 150);
    EXPECT_EQ(m_peer->RecordingStatus(), std::vector<bool>{false});
    EXPECT_EQ(m_peer->HeaderWidths(), std::vector<std::uint16_t>{9144});
    // The order of the codes after "totals" is the order of TotalsList, 26 entries here. Tests
    // that read TotalsList by index depend on it.
    EXPECT_EQ(DescribeMeters(combine), "| 1 kind 5 rep 6 prcnt sections 9144@0 totals 0,0,0,0,1,1,1,1,6,6,6,6,7,7,7,7,5,"
                                       "5,5,5,14,15,10,11,12,13 | 2 kind 4 rep 36 prcnt sections 9144@0 ");
    EXPECT_TRUE(m_peer->IsRunning());
    EXPECT_FALSE(Logged("ERROR - ")) << History();

    // Running: the periodic values arrive and keep the controller alive.
    Run(20000);
    EXPECT_EQ(combine.ConfigStep, 9);
    // Twenty seconds is well over the six seconds of silence after which a machine starts over. A
    // count still at 1 shows that the periodic frames kept it from doing so.
    EXPECT_EQ(m_peer->MachineInfoRequests(), 1u);
    EXPECT_TRUE(combine.TotalsList[0]->Flag == 1);
    EXPECT_GT(ValueIn(combine.TotalsList[0]->Value, "m2"), 0.0);
    EXPECT_FALSE(Logged("ERROR - ")) << History();
}

TEST_F(HarvestMonitor, TheStepFramesCarryTheirBytes)
{
    auto& combine = Make<CAN_Combine>();
    combine.RestartConfiguration();
    // The raw frames are taken here because Summaries() shows neither the length nor the
    // destination, and the first request is only two bytes long.
    const std::vector<testsupport::PeerFrame> first = m_pipe->TakeSentFrames();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].length, 2);
    EXPECT_EQ(first[0].destination, 211);
    EXPECT_EQ((Payload{first[0].data[0], first[0].data[1]}), (Payload{0x4B, 0x08}));
    EXPECT_EQ(first[1].data[1], 0x81);
    Receive(211, {0x4B, 1, 6, 0, 0, 0, 0, 0});
    EXPECT_EQ(TakeSent().at(0)[1], 0x82);
    Receive(211, {0x4B, 2, 0, 0, 0, 3, 3, 0});
    const Payload meter = TakeSent().at(0);
    EXPECT_EQ(meter[1], 0x84);
    EXPECT_EQ(meter[2], 0);
    Receive(211, {0x4B, 4, 1, 0, 0xB8, 0x23, 0, 0});
    EXPECT_EQ(TakeSent().at(0), (Payload{0x4B, 0x86, 0, 9, 0, 0, 0, 0}));
    Receive(211, {0x4B, 9, 1, 0, 0, 0, 1, 1});
    TakeSent();
    Header(combine, 1, 9144, 762);
    std::vector<Payload> step5 = TakeSent();
    // The step sends two structures before its request, so only the last frame is the one of
    // interest. Later steps are read the same way.
    EXPECT_EQ(step5.back(), (Payload{0x4B, 0x86, 0, 10, 0, 0, 0, 0}));
    Receive(211, {0x4B, 10, 0, 0, 0, 0, 0, 0});
    std::vector<Payload> step6 = TakeSent();
    EXPECT_EQ(step6.back(), (Payload{0x4B, 0x86, 0, 11, 9, 0, 0, 0}));
    ReceiveStructure(211, 0x4B, {9, 1, 0, 0});
    EXPECT_EQ(TakeSent().back(), (Payload{0x4B, 0x86, 0, 11, 1, 0, 0, 0}));
    ReceiveStructure(211, 0x4B, Calibration(7));
    const std::vector<testsupport::PeerFrame> periodic = m_pipe->TakeSentFrames();
    // At least four, not exactly four: the machine's initial setting, its header width, follows
    // the periodic requests.
    ASSERT_GE(periodic.size(), 4u);
    const std::vector<std::vector<std::uint8_t>> expected = {
        {0x4F, 0x89, 1, 8, 100}, {0x4F, 0x89, 1, 9, 100}, {0x4F, 0x89, 1, 11, 10, 100}, {0x4F, 0x89, 254, 20, 100}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The length is checked first, and then only that many bytes are compared. The third
        // request is six bytes long and the others five, so a wrong length is a fault of its own.
        ASSERT_EQ(periodic[i].length, expected[i].size()) << i;
        EXPECT_TRUE(std::equal(expected[i].begin(), expected[i].end(), periodic[i].data.begin())) << i;
    }
    EXPECT_TRUE(combine.IsOnline());
}

TEST_F(HarvestMonitor, SilenceRestartsFromMachineInformationEverySixSeconds)
{
    auto& combine = Make<CAN_Combine>();
    combine.RestartConfiguration();
    std::vector<std::uint32_t> requestTimes;
    // Frames are collected before the time moves on, so t is the time at which they were sent. The
    // loop includes 18000 to catch the fourth request, and the exact times hold as long as kStepMs
    // divides 6000.
    for (std::uint32_t t = 0; t <= 18000; t += kStepMs) {
        for (const Payload& p : TakeSent())
            if (p[0] == 0x4B && p[1] == 0x81)
                requestTimes.push_back(t);
        Run(kStepMs);
    }
    EXPECT_EQ(requestTimes, (std::vector<std::uint32_t>{0, 6000, 12000, 18000}));
    EXPECT_EQ(combine.ConfigStep, 0);

    // Online, the periodic frames hold it; once they stop it starts over.
    Again();
    HarvestMonitorPeer::Options options;
    // The controller falls silent at 10 s. At 9 s the machine is still online; at 17 s there have
    // been 7 s of silence, past the limit of 6 s, and the machine has started over.
    options.silentAfterMs = 10000;
    auto& running = Online<CAN_Combine>(options);
    Run(9000);
    EXPECT_TRUE(running.IsOnline());
    Run(8000);
    EXPECT_FALSE(running.IsOnline());
    EXPECT_EQ(running.ConfigStep, 0);
    // Starting over also takes the meters down, so a pointer to a meter or section kept from
    // before the silence must not be used.
    EXPECT_EQ(running.GetMeterList().size(), 0u);
}

TEST_F(HarvestMonitor, AWrongMachineTypeKeepsMachineInformationUntilTheRestart)
{
    HarvestMonitorPeer::Options options;
    // The first two answers carry a wrong type, so it takes the third request to get through: sent
    // at 0, 6 and 12 s.
    options.wrongMachineTypes = 2;
    auto& combine = Online<CAN_Combine>(options);
    EXPECT_EQ(combine.ConfigStep, 0);
    // Stops just short of 6 s. A wrong answer must not bring the next request forward, so nothing
    // has changed yet.
    Run(5900);
    EXPECT_EQ(combine.ConfigStep, 0);
    EXPECT_FALSE(Logged("Complete:REQUEST_IMPLEMENT_CONFIG"));
    Run(6000);
    EXPECT_EQ(combine.ConfigStep, 0) << "the second answer is wrong as well";
    // 17.9 s in all: the request at 12 s got the right answer and the rest of the configuration
    // followed.
    Run(6000);
    EXPECT_TRUE(combine.IsOnline());
    EXPECT_EQ(m_peer->MachineInfoRequests(), 3u);
}

TEST_F(HarvestMonitor, ThePossibleCropsArePublishedOnceTheLastMessageCame)
{
    struct Case {
        std::vector<std::uint16_t> controllerCodes;
        // Messages after which the list was published (1-based).
        std::size_t publishedAfter;
        std::vector<std::uint16_t> displayCodes;
    };
    // The display codes are the controller codes in the order sent, translated one by one: 3
    // becomes 5 and 5 becomes 3. Two codes fit a message, so five codes need three messages and
    // four need two.
    const Case cases[] = {
        {{1, 3, 4, 5, 48}, 3, {1, 5, 6, 3, 48}},
        {{1, 3, 4, 57}, 2, {1, 5, 6, 149}},
        {{11}, 1, {4}},
    };
    for (const Case& c : cases) {
        Again();
        auto& combine = Make<CAN_Combine>();
        combine.RestartConfiguration();
        FirstAnswers(combine);
        // Forgets what was published during the first answers, so a list found below comes from a
        // crop message.
        Published();
        const auto count = static_cast<std::uint8_t>(c.controllerCodes.size());
        std::size_t message = 0;
        for (std::uint8_t i = 0; i < count; i += 2) {
            ++message;
            const std::uint16_t a = c.controllerCodes[i];
            // With an odd number of codes the last message has one free place, which is filled
            // with 0. For five codes the third message holds 48 and 0, and the 0 must not appear
            // in the published list.
            const std::uint16_t b = i + 1 < count ? c.controllerCodes[i + 1] : 0;
            // Byte 6 is the 1-based position of the first code in this message and byte 7 the
            // total: 1, 3, 5 of 5 for the first case. The machine can tell from them when the list
            // is complete.
            Receive(211, {0x4B, 9, std::uint8_t(a), 0, std::uint8_t(b), 0, std::uint8_t(i + 1), count});
            const auto lists = PublishedCrops();
            if (message < c.publishedAfter) {
                EXPECT_TRUE(lists.empty()) << message;
                EXPECT_EQ(combine.ConfigStep, 3);
            } else {
                ASSERT_EQ(lists.size(), 1u) << message;
                std::vector<std::uint16_t> sorted = c.displayCodes;
                // The list is published in ascending order, not in the order of arrival: 1, 5, 6,
                // 3, 48 comes out as 1, 3, 5, 6, 48.
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(lists[0], sorted);
                EXPECT_EQ(combine.ConfigStep, 4);
            }
        }
        EXPECT_EQ(message, c.publishedAfter);
    }
}

TEST_F(HarvestMonitor, TheForageHarvesterListsTheSharedCropUnderItsOwnId)
{
    // Both machines get the same frame with codes 48 and 1. Only the class decides whether 48 is
    // shown as 48 or as 66, so a change to the common table must leave this choice alone.
    for (const bool forage : {false, true}) {
        Again();
        ImplementBase& machine = forage ? static_cast<ImplementBase&>(Make<CAN_SPFH>())
                                        : static_cast<ImplementBase&>(Make<CAN_Combine>());
        auto& harvest = dynamic_cast<CAN_HarvestMonitorMachine&>(machine);
        const std::uint8_t a = harvest.GetControllerAddress();
        harvest.RestartConfiguration();
        FirstAnswers(harvest);
        Receive(a, {0x4B, 9, 48, 0, 1, 0, 1, 2});
        const auto lists = PublishedCrops();
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0], forage ? (std::vector<std::uint16_t>{1, 66}) : (std::vector<std::uint16_t>{1, 48}));
    }
}

TEST_F(HarvestMonitor, ASelectedCropIsSentOnlyWhenItChangedAndTheMachineIsOnline)
{
    auto& combine = Make<CAN_Combine>();
    combine.RestartConfiguration();
    TakeSent();
    // Before online it waits for the setup step.
    combine.OnSelectedCrop(CropRecord(4, 600, 140).data());
    EXPECT_TRUE(TakeSent().empty());
    // Display crop 4 is controller code 11. It is translated and kept at once, although sending
    // waits.
    EXPECT_EQ(combine.CropCode, 11);
    EXPECT_TRUE(Logged("Rcv crop config 4 600 140"));

    Again();
    auto& online = Online<CAN_Combine>();
    TakeSent();
    struct Case {
        std::uint16_t id;
        std::uint16_t weight;
        std::uint8_t moisture;
        bool sent;
        std::uint16_t code;
    };
    // The rows build on each other, since each record is compared with the one before it.
    // Reordering them changes which ones are sent. A change in any of the three values is enough
    // to send, and id 0 sends nothing.
    const Case cases[] = {
        {0, 600, 140, false, 0},    // no crop
        {5, 600, 140, true, 3},     // a new crop
        {5, 600, 140, false, 3},    // the same again
        {5, 601, 140, true, 3},     // another weight
        {5, 601, 141, true, 3},     // another moisture
        {150, 601, 141, true, 0},   // beyond the table: no controller code
        {66, 601, 141, true, 48},
    };
    for (const Case& c : cases) {
        online.OnSelectedCrop(CropRecord(c.id, c.weight, c.moisture).data());
        // Counted before Pump(), because the peer sees the new setup only when the pipe runs.
        const std::size_t before = m_peer->Setups().size();
        Pump();
        const std::vector<std::string> sent = Summaries(TakeSent());
        EXPECT_EQ(Joined(sent), c.sent ? "4B S3/5" : "") << c.id;
        if (c.sent) {
            ASSERT_EQ(m_peer->Setups().size(), before + 1);
            EXPECT_EQ(m_peer->Setups().back().cropCode, c.code) << c.id;
            EXPECT_EQ(m_peer->Setups().back().weight, c.weight);
            EXPECT_EQ(m_peer->Setups().back().moisture, c.moisture);
        }
    }
    EXPECT_TRUE(Logged("ERROR - OnSelectedCrop() - crop id 150 beyond the crop table sent as 0")) << History();
    // A record too short for its moisture is no record.
    std::vector<std::uint8_t> cut = CropRecord(7, 100, 100);
    // The buffer still has 28 bytes, but the header now claims 24, so the moisture at byte 24 lies
    // outside the record. The length in the header decides, not the buffer behind it.
    const std::uint32_t shortLength = 24;
    std::memcpy(cut.data() + 4, &shortLength, 4);
    online.OnSelectedCrop(cut.data());
    EXPECT_TRUE(TakeSent().empty());
    // Still the code from the last row, where display id 66 became 48: the short record with crop
    // 7 changed nothing.
    EXPECT_EQ(online.CropCode, 48);
}

TEST_F(HarvestMonitor, TheRecordStateFollowsTheRecordSwitchAndTheWorkState)
{
    auto& combine = ByHand<CAN_Combine>();
    // E: record enable; W: the work bit of the mass-flow frame. Each step:
    // the new state, the sections' state and the messages sent.
    struct Step {
        bool e;
        bool w;
        std::uint8_t state;
        bool sectionsOn;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> start = {"0:02010040=1", "1:02010041=1", "2:02010041=1"};
    const std::vector<std::string> stop = {"0:02010040=0", "1:02010041=0", "2:02010041=0"};
    // The state is e plus twice w, so enabled and working gives 1 + 2 = 3. Sections go on and
    // messages go out only when 3 is entered, and off when it is left; moves between 0, 1 and 2
    // are silent.
    const Step steps[] = {
        {true, false, 1, false, {}}, {true, true, 3, true, start},  {true, false, 1, false, stop},
        {true, true, 3, true, start}, {false, true, 2, false, stop}, {false, false, 0, false, {}},
        {false, true, 2, false, {}},  {true, true, 3, true, start},
    };
    int n = 0;
    for (const Step& step : steps) {
        ++n;
        ImplementModelSetRecordingSourceState(step.e ? 1 : 0);
        // The flow is zero on purpose: the work state comes from bit 0x08 of the status byte, not
        // from crop passing through.
        MassFlow(combine, 0, 0, step.w ? 0x08 : 0x00);
        EXPECT_EQ(combine.GetRecordState(), step.state) << n;
        EXPECT_EQ(StateMessages(), step.messages) << n;
        for (std::int32_t meter : {1, 2}) {
            const ImplementSection& section = *combine.FindMeterByNumber(meter)->Sections.front();
            EXPECT_EQ(section.IsOn(), step.sectionsOn) << n << " meter " << meter;
        }
    }
    // The controller heard each change of the record switch once.
    std::vector<bool> flags;
    // Structure 11 goes out as opening, data and closing frame. Only the data frame, number 1, is
    // looked at, and its last byte holds the switch. The switch ran on, on, on, on, off, off, off,
    // on, which makes three changes.
    for (const Payload& p : TakeSent())
        if (p[0] == 0x4B && p[1] == 11 && p[2] == 11 && p[3] == 1)
            flags.push_back(p[7] != 0);
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Logged(">>>IN  CAN_HarvestMonitorMachine::StartRecording\r\n"));
}

TEST_F(HarvestMonitor, TheHeaderSetsWidthRowsAndSpacingByItsType)
{
    struct Case {
        const char* name;
        std::uint16_t cropId; // display id; 0 none selected
        std::uint8_t type;
        std::uint16_t rows;
        double spacingMm;
    };
    // A row count needs both header type 1 and a selected crop: 9144 / 762 = 12 rows. In the other
    // cases rows and spacing are 0, while the width is taken from the header in each of them.
    const Case cases[] = {
        {"row header with a crop", 5, 1, 12, 762},
        {"another header type", 5, 2, 0, 0},
        {"no crop selected", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Again();
        auto& combine = Make<CAN_Combine>();
        combine.RestartConfiguration();
        // For id 0 no record is passed at all, which is the state of a machine before the first
        // selection.
        if (c.cropId != 0)
            combine.OnSelectedCrop(CropRecord(c.cropId, 600, 140).data());
        FirstAnswers(combine);
        Receive(211, {0x4B, 9, 1, 0, 0, 0, 1, 1});
        Header(combine, c.type, 9144, 762);
        EXPECT_EQ(combine.ConfigStep, 5) << c.name;
        EXPECT_EQ(combine.RowCount, c.rows) << c.name;
        EXPECT_EQ(CAN_Implement::Millimetres(combine.SecondWidth), c.spacingMm) << c.name;
        EXPECT_EQ(CAN_Implement::Millimetres(combine.ImplementWidth), 9144) << c.name;
        EXPECT_EQ(combine.GetCutWidthMm(), 9144) << c.name;
        EXPECT_EQ(CAN_Implement::Millimetres(combine.FindMeterByNumber(2)->Sections.front()->Width), 9144) << c.name;
    }
}

TEST_F(HarvestMonitor, ACutWidthChangeNarrowsOneSideAndIsSentToTheController)
{
    auto& combine = Online<CAN_Combine>();
    TakeSent();
    // Clears what the configuration set, so that the flag tested below can only come from the cut
    // width change.
    combine.ClearChangeCode();
    combine.OnCutWidthChange(0, -500.0);
    // 9144 - 500 = 8644. With 500 mm cut off on one side the middle of what is left moves by half
    // of that, which is the lateral offset of 250 expected for both meters.
    EXPECT_EQ(combine.GetCutWidthMm(), 8644);
    EXPECT_EQ(combine.GetLeftReductionMm(), 500);
    EXPECT_EQ(combine.GetRightReductionMm(), 0);
    for (std::int32_t meter : {1, 2}) {
        const ImplementSection& section = *combine.FindMeterByNumber(meter)->Sections.front();
        EXPECT_EQ(CAN_Implement::Millimetres(section.Width), 8644);
        EXPECT_EQ(CAN_Implement::Millimetres(section.Offsets.LateralOffset), 250);
        DefinedTypeValue centre;
        centre.SetValue(1008, 5029);
        EXPECT_TRUE(section.Offsets.LateralOffsetType == centre);
    }
    Pump();
    EXPECT_EQ(m_peer->HeaderWidths().back(), 8644);
    EXPECT_TRUE(combine.ChangeCode.IsMinorSet(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH));

    // A further 600 mm on the left would leave a negative reduction.
    const std::size_t sent = m_peer->HeaderWidths().size();
    combine.OnCutWidthChange(0, 600.0);
    Pump();
    // 500 - 600 = -100 would be wider than the header itself. The change is refused as a whole:
    // the width is not set to the full 9144, and nothing is sent.
    EXPECT_EQ(combine.GetCutWidthMm(), 8644);
    EXPECT_EQ(m_peer->HeaderWidths().size(), sent);

    // A meter configuration of the cut width in use changes nothing.
    combine.ClearChangeCode();
    Receive(211, {0x4B, 4, 1, 0, std::uint8_t(8644 & 0xFF), std::uint8_t(8644 >> 8), 0, 0});
    // The reported width equals the header less the reduction, so it is taken as the known state.
    // Were it treated as a new header width, the operator's reduction would be lost.
    EXPECT_EQ(combine.GetLeftReductionMm(), 500);
    EXPECT_FALSE(combine.ChangeCode.IsMinorSet(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH));
}

TEST_F(HarvestMonitor, TheCutWidthChangeMessageCarriesItsNumberWhole)
{
    auto& combine = Online<CAN_Combine>();
    // The number travels as the raw bytes of a BaseNumber after a 20-byte header and a 4-byte
    // side. The message size therefore follows sizeof(BaseNumber) and must not be written as a
    // constant.
    std::vector<std::uint8_t> message(24 + sizeof(BaseNumber), 0);
    const std::uint32_t header[2] = {0x02010037, std::uint32_t(message.size())};
    std::memcpy(message.data(), header, sizeof header);
    // Side 1 is the right one; the test before this uses 0 for the left.
    const std::uint32_t right = 1;
    std::memcpy(message.data() + 20, &right, 4);
    BaseNumber change;
    change.SetValueWithUnitId(-1.0, "ft");
    std::memcpy(message.data() + 24, static_cast<const void*>(&change), sizeof change);
    combine.OnSetupDataChange(message.data());
    // One foot is 304.8 mm, so -1 ft leaves 9144 - 304.8 = 8839.2 mm. The conversion goes through
    // floating point, hence the tolerance.
    EXPECT_NEAR(combine.GetCutWidthMm(), 9144 - 304.8, 1e-6);
    EXPECT_NEAR(combine.GetRightReductionMm(), 304.8, 1e-6);
}

TEST_F(HarvestMonitor, HarvestingUnitsChooseTheYieldUnitOfTheMachine)
{
    struct Case {
        bool cotton;
        std::uint8_t areaFlag;
        std::uint8_t massCode;
        const char* unit;
        std::uint32_t tag;
    };
    // The area flag chooses acre (0) or hectare (1). Mass code 0 means the machine's own yield
    // unit, bushels for a combine and bales for cotton, each with its own representation. Code 9,
    // which has no unit of its own, comes out as kilograms like code 2.
    const Case cases[] = {
        {false, 0, 0, "bu1ac-1", 43}, {true, 0, 0, "bale1ac-1", 35}, {false, 1, 6, "t1ha-1", 41},
        {true, 1, 1, "lb1ha-1", 41},  {false, 0, 2, "kg1ac-1", 41},  {true, 0, 9, "kg1ac-1", 41},
    };
    for (const Case& c : cases) {
        Again();
        // Both arms need a common type for the conditional, so the cotton machine is cast to the
        // shared base and the combine converts to it.
        CAN_HarvestMonitorMachine& machine = c.cotton ? static_cast<CAN_HarvestMonitorMachine&>(Make<CAN_Cotton>())
                                                      : Make<CAN_Combine>();
        machine.RestartConfiguration();
        FirstAnswers(machine);
        Receive(211, {0x4B, 9, 1, 0, 0, 0, 1, 1});
        Header(machine, 1, 9144, 762);
        Receive(211, {0x4B, 10, c.areaFlag, c.massCode, 0, 0, 0, 0});
        EXPECT_EQ(machine.ConfigStep, 6);
        const VariableNumber& shown = machine.FindMeterByNumber(2)->MeteredElement->AuxiliaryValue;
        EXPECT_EQ(UnitOf(shown), c.unit) << c.massCode;
        EXPECT_EQ(TagOf(shown), c.tag) << c.massCode;
    }
}

TEST_F(HarvestMonitor, DisplayRateKindsGoToTheirPresentationValues)
{
    auto& combine = ByHand<CAN_Combine>();
    // 10 t/ha (unit code 27, representation 41), kind 10: the tenths form.
    Receive(211, {0x4F, 20, 2, 10, 0, 0, 27, 10});
    const VariableNumber& yield = combine.FindMeterByNumber(2)->PresentationElement->Value;
    EXPECT_EQ(TagOf(yield), 37u);
    EXPECT_EQ(UnitOf(yield), "t1ha-1");
    EXPECT_DOUBLE_EQ(yield.GetSourceValue(), 10.0);
    // Kind 6 keeps the representation; kind 5 is the moisture.
    Receive(211, {0x4F, 20, 2, 0x10, 0x27, 0, 26, 6});
    // The tenths form belongs to kind 10 only. The same meter goes back to representation 41 with
    // a kind 6 frame, so the kind is judged frame by frame.
    EXPECT_EQ(TagOf(combine.FindMeterByNumber(2)->PresentationElement->Value), 41u);
    Receive(211, {0x4F, 20, 1, 155, 0, 0, 11, 5});
    EXPECT_DOUBLE_EQ(combine.FindMeterByNumber(1)->PresentationElement->Value.GetSourceValue(), 155.0);
    // A percentage as yield, and another kind, change nothing.
    Receive(211, {0x4F, 20, 2, 7, 0, 0, 11, 6});
    Receive(211, {0x4F, 20, 2, 7, 0, 0, 26, 7});
    // Still the value of the kind 6 frame, 0x10 + 0x27 * 256 = 10000. The two frames with a 7 in
    // between were ignored and neither cleared nor overwrote it.
    EXPECT_EQ(combine.FindMeterByNumber(2)->PresentationElement->Value.GetSourceValue(), 10000.0);
    // Bales per acre (unit code 20) are a bale yield, not a mass or bushel
    // yield: not shown either.
    Receive(211, {0x4F, 20, 2, 3, 0, 0, 20, 6});
    EXPECT_EQ(UnitOf(combine.FindMeterByNumber(2)->PresentationElement->Value), "kg1ha-1");
    EXPECT_EQ(combine.FindMeterByNumber(2)->PresentationElement->Value.GetSourceValue(), 10000.0);
}

TEST_F(HarvestMonitor, TheCombinesYieldDividesEachFlowByTheAreaOfItsLatencyEarlier)
{
    auto& combine = ByHand<CAN_Combine>(3);
    ASSERT_EQ(combine.GetCutWidthMm(), 1000);
    // One metre of cut and 10, 20, 30, 40 m a second: 0.001 to 0.004 ha.
    const std::uint16_t speeds[] = {9216, 18432, 27648, 36864};
    // With a latency of 3 s the first three flows have no area to be divided by and show 0. The
    // fourth uses the area of the first second: 1 m * 10 m = 10 m2 = 0.001 ha, and 10 kg / 0.001
    // ha = 10000. Dividing by its own second, 0.004 ha, would give 2500.
    const double yields[] = {0, 0, 0, 10000};
    for (int i = 0; i < 4; ++i) {
        // The speed comes first, so that the mass-flow frame finds the speed of its own second
        // when the area is worked out.
        Speed(combine, speeds[i]);
        MassFlow(combine, 10, 1234, 0x08);
        const ImplementMeter& flow = *combine.FindMeterByNumber(2);
        EXPECT_NEAR(ValueIn(flow.MeteredElement->Value, "kg1ha-1"), yields[i], 1e-6) << i;
        // The measured flow is shown at once; only the yield waits for the latency.
        EXPECT_DOUBLE_EQ(ValueIn(flow.MeasuredElement->Value, "kg"), 10.0);
        EXPECT_NEAR(ValueIn(combine.FindMeterByNumber(1)->MeasuredElement->Value, "prcnt"), 12.34, 1e-9);
    }
}

TEST_F(HarvestMonitor, TheMassUnitExponentScalesTheFlow)
{
    auto& combine = ByHand<CAN_Combine>();
    // Each exponent moves the decimal point by one place: 1234 / 10^2 = 12.34. The limit of 3 is
    // kept on purpose, as 4 is dropped and tested further down.
    const double expected[] = {1234, 123.4, 12.34, 1.234};
    for (std::uint8_t exponent = 0; exponent < 4; ++exponent) {
        MassFlow(combine, 1234, 0, 0, exponent);
        EXPECT_NEAR(ValueIn(combine.FindMeterByNumber(2)->MeasuredElement->Value, "kg"), expected[exponent], 1e-9);
    }
}

TEST_F(HarvestMonitor, TheCottonHarvesterWorksByItsPickingAndHeadsDownBits)
{
    auto& cotton = ByHand<CAN_Cotton>();
    ImplementModelSetRecordingSourceState(1);
    struct Case {
        std::uint8_t status;
        bool working;
    };
    // Without bit 0x80 either of 0x08 and 0x10 is enough. With it 0x10 no longer counts and only
    // 0x08 does, which is why 0x10 works and 0x90 does not.
    const Case cases[] = {
        {0x00, false}, {0x08, true}, {0x10, true}, {0x18, true}, {0x80, false}, {0x88, true}, {0x90, false},
    };
    for (const Case& c : cases) {
        MassFlow(cotton, 100, 0, c.status);
        EXPECT_EQ(cotton.Working, c.working) << int(c.status);
    }
    // No moisture measured; the yield is the turnout's share.
    Speed(cotton, 9216);
    MassFlow(cotton, 100, 5000, 0x08);
    const ImplementMeter& flow = *cotton.FindMeterByNumber(2);
    // The frame carried 5000, which a combine would read as 50 percent. Cotton ignores it and
    // shows the fixed 1.0.
    EXPECT_DOUBLE_EQ(ValueIn(cotton.FindMeterByNumber(1)->MeasuredElement->Value, "prcnt"), 1.0);
    // 100 kg * 0.33 = 33 kg over 0.001 ha gives 33000. The latency is 3 s here too, yet the value
    // is there with the first flow after the speed: cotton divides by the area of the same second.
    EXPECT_NEAR(ValueIn(flow.MeteredElement->Value, "kg1ha-1"), 0.33 * 100 / 0.001, 1e-6);
}

TEST_F(HarvestMonitor, TheCottonTurnoutGoesToTheControllerOnlyOnline)
{
    auto& cotton = Make<CAN_Cotton>();
    // The turnout is rounded to a whole percent, 38.6 to 39, and that value is returned even
    // though nothing can be sent before the machine is online.
    EXPECT_EQ(cotton.HandleTurnout(38.6f), 39);
    EXPECT_TRUE(TakeSent().empty());
    Again();
    auto& online = Online<CAN_Cotton>();
    TakeSent();
    std::vector<std::uint8_t> notice(24, 0);
    const std::uint32_t type = 0x0202002D;
    const std::uint32_t header[2] = {type, 24};
    std::memcpy(notice.data(), header, sizeof header);
    // Stored as a float at byte 20 of the notice. Rounded to 41, it is the one byte checked at the
    // end.
    const float turnout = 41.2f;
    std::memcpy(notice.data() + 20, &turnout, 4);
    online.OnDocumentationNotice(notice.data(), type);
    const std::vector<Payload> sent = TakeSent();
    // The turnout has no frame of its own but is part of the calibration structure, so the whole
    // structure is sent: 120 bytes in 30 data frames, plus opening and closing frame. The
    // calibration value must go back unchanged with it.
    ASSERT_EQ(Joined(Summaries(sent)), "4B S1/32");
    // Data bytes 2-5 the calibration, 6 the turnout: frame 2 bytes 4-7.
    EXPECT_EQ(sent[1][6] | sent[1][7] << 8 | sent[2][4] << 16 | sent[2][5] << 24, 1000);
    EXPECT_EQ(sent[2][6], 41);
}

TEST_F(HarvestMonitor, ACombinePublishesTheEndOfALoadByTheRuleOfItsModelYear)
{
    auto& combine = ByHand<CAN_Combine>();
    Published();
    Receive(49, {34, 0, 5, 0, 0, 0, 0, 0}); // model year 2005
    EXPECT_EQ(combine.ModelYear, 2005);
    struct Frame {
        std::uint8_t source;
        Payload data;
        bool published;
    };
    // The end of a load is a change from set to clear, not the clear state itself: the first clear
    // frame after the 1 publishes, the next one does not. The frames from 243 have the same shape
    // of change and stay silent, because the model year picks another source.
    const Frame frames[] = {
        {243, {69, 0, 0, 3, 0, 0, 0, 0}, false}, // a later year's rule
        {243, {69, 0, 0, 0, 0, 0, 0, 0}, false},
        {234, {238, 0, 0, 0, 1, 0, 0, 0}, false},
        {234, {238, 0, 0, 0, 0, 0, 0, 0}, true},
        {234, {238, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Frame& f : frames) {
        Receive(f.source, f.data);
        const auto published = Published();
        EXPECT_EQ(published.size(), f.published ? 1u : 0u) << int(f.source);
        if (!published.empty()) {
            EXPECT_EQ(published[0].first, MT_LOAD_END_TYPE);
        }
    }
    // Before any model year the oldest rule holds.
    Again();
    auto& old = ByHand<CAN_Combine>();
    Published();
    // Here bit 0x04 set and then cleared counts as one end of load.
    Receive(246, {9, 0, 0x04, 0, 0, 0, 0, 0});
    Receive(246, {9, 0, 0x00, 0, 0, 0, 0, 0});
    EXPECT_EQ(old.ModelYear, 0);
    // Two frames, one message: the set bit alone publishes nothing.
    EXPECT_EQ(Published().size(), 1u);
}

TEST_F(HarvestMonitor, TheForageHarvesterComesOnlineOnItsOwnTotalsAndExchangesLoadNumbers)
{
    auto& forage = Make<CAN_SPFH>();
    EXPECT_EQ(CAN_SPFH::GetInstance(), &forage);
    forage.RestartConfiguration();
    Receive(176, {0x4B, 1, 5, 0, 0, 0, 0, 0});
    Receive(176, {0x4B, 2, 0, 0, 0, 25, 3, 0});
    EXPECT_EQ(forage.AreaRing.GetLatency(), 20) << "limited to the ring";
    Receive(176, {0x4B, 4, 1, 0, 0xB8, 0x23, 0, 0});
    Receive(176, {0x4B, 9, 48, 0, 0, 0, 1, 1});
    Header(forage, 1, 9144, 762);
    Receive(176, {0x4B, 10, 1, 6, 0, 0, 0, 0});
    ReceiveStructure(176, 0x4B, {9, 1, 0, 0});
    ReceiveStructure(176, 0x4B, Calibration(1));
    EXPECT_EQ(forage.ConfigStep, 9);
    // The nine steps are not enough for this machine. It also waits for an accumulation structure
    // of its own version, so running and online have to be asked for separately.
    EXPECT_FALSE(forage.IsOnline());
    EXPECT_EQ(DescribeMeters(forage).substr(0, 40), "| 1 kind 5 rep 6 prcnt sections 9144@0 t");
    EXPECT_EQ(forage.GetMeterList().size(), 5u);
    EXPECT_EQ(forage.TotalsList.size(), 38u);
    m_pipe->TakeSentFrames();

    Accumulation(forage, 1, {{38, 77}});
    // Version 1 is the structure the combine test reads its totals from; here it neither brings
    // the machine online nor makes it send.
    EXPECT_FALSE(forage.IsOnline());
    EXPECT_TRUE(m_pipe->TakeSentFrames().empty());
    // Version 131: (17, 4) at data byte 126 is the inoculant of accumulator 4.
    Accumulation(forage, 131, {{126, 77}});
    EXPECT_TRUE(forage.IsOnline());
    const std::vector<testsupport::PeerFrame> sent = m_pipe->TakeSentFrames();
    // Going online sends exactly one frame, with the load number still zero in bytes 5 and 6.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (Payload{242, 9, 100, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[0].priority, 6);
    EXPECT_EQ(sent[0].destination, 176);
    EXPECT_EQ(sent[0].length, 8);
    EXPECT_NEAR(ValueIn(forage.TotalsList[31]->Value, "ml"), 77.0, 1e-3);
    EXPECT_EQ(forage.TotalsList[31]->Flag, 1);

    // Pending from the start: documentation's number goes back once.
    std::vector<std::uint8_t> closed(24, 0);
    const std::uint32_t header[2] = {MT_CLOSE_LOAD_TYPE, 24};
    std::memcpy(closed.data(), header, sizeof header);
    const std::uint32_t load = 0x00010203;
    std::memcpy(closed.data() + 20, &load, 4);
    forage.OnLoadClosed(closed.data());
    // Only the low 16 bits of the number fit the frame: 0x00010203 goes out as 03 02, and the
    // upper part is dropped.
    EXPECT_EQ(TakeSent(), (std::vector<Payload>{{242, 9, 100, 0, 0, 0x03, 0x02, 0}}));
    forage.OnLoadClosed(closed.data());
    // One request is answered once. Without this rule each later closing of a load would send a
    // number the controller had not asked for.
    EXPECT_TRUE(TakeSent().empty());

    // The controller's new load: close the active one, once.
    Published();
    for (int i = 0; i < 2; ++i)
        Receive(176, {242, 9, 100, 0, 0, 0, 0, 0}, 8, 61394);
    const auto published = Published();
    // The frame came twice, but while the first request is pending the second one is not passed
    // on; a second message could close the load that was just opened.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, MT_CLOSE_LOAD_TYPE);
    EXPECT_EQ(published[0].second, std::vector<std::uint8_t>(4, 0));
    const std::uint32_t next = 7;
    std::memcpy(closed.data() + 20, &next, 4);
    forage.OnLoadClosed(closed.data());
    forage.OnLoadClosed(closed.data());
    // The controller's request made an answer due again, so load 7 goes out, and once more only
    // for the first of the two calls.
    EXPECT_EQ(TakeSent(), (std::vector<Payload>{{242, 9, 100, 0, 0, 7, 0, 0}}));

    // Fuel and cutting length from any source; the dosing rate.
    Receive(0x00, {100, 1, 0, 0, 0, 0, 0, 0}, 8, 65266);
    // The rate is a word, low byte first, in steps of 0.05 l/h: 100 + 1 * 256 = 356, and 356 *
    // 0.05 = 17.8.
    EXPECT_NEAR(ValueIn(forage.FindMeterByNumber(5)->MeasuredElement->Value, "l1hr-1"), 356 * 0.05, 1e-9);
    Receive(0x31, {0, 17, 0, 0, 0, 0, 0, 0}, 8, 65303);
    EXPECT_DOUBLE_EQ(CAN_Implement::Millimetres(forage.FindMeterByNumber(3)->MeasuredElement->Value), 17.0);
    forage.SetInoculantRate(2.5);
    // The meter holds ten times the number passed in, 2.5 becoming 25 ml/t. A caller that has
    // already converted would be off by that factor.
    EXPECT_DOUBLE_EQ(ValueIn(forage.FindMeterByNumber(4)->MeasuredElement->Value, "ml1t-1"), 25.0);
}

TEST_F(HarvestMonitor, TheTotalsComeFromTheirPlacesInTheStructures)
{
    auto& combine = ByHand<CAN_Combine>();
    // Version 1: (0, 1) area of accumulator 1 at 38, (5, 3) mass of
    // accumulator 3 at 2.
    Accumulation(combine, 1, {{38, 12345}, {2, 678}});
    EXPECT_EQ(ValueIn(combine.TotalsList[0]->Value, "m2"), 12345);
    // The list runs by code in groups of four accumulators: codes 0, 1, 6 and 7 take entries 0 to
    // 15, code 5 starts at 16, and its accumulator 3 is entry 18.
    EXPECT_EQ(ValueIn(combine.TotalsList[18]->Value, "kg"), 678);
    EXPECT_EQ(combine.TotalsList[0]->Flag, 1);
    // The limits: yield maximum (code 11) at data byte 10.
    std::vector<std::uint8_t> limits(24, 0);
    limits[0] = 8;
    limits[1] = 1;
    limits[10] = 0x00;
    limits[11] = 0x10;
    ReceiveStructure(211, 0x4F, limits);
    // After the five groups of four come codes 14, 15, 10 and 11 at entries 20 to 23. The value is
    // 0x00 + 0x10 * 256 = 4096.
    EXPECT_EQ(ValueIn(combine.TotalsList[23]->Value, "lb1ac-1"), 4096);
    // A combine keeps the totals of the destination it first heard.
    Accumulation(combine, 1, {{38, 1}});
    EXPECT_EQ(ValueIn(combine.TotalsList[0]->Value, "m2"), 1);
}

TEST_F(HarvestMonitor, ValuesTheTablesCannotHoldAreLoggedAndTheTaskRunsOn)
{
    // Each case ends without a report that would stop the task; its line is
    // in the history (where the case is no fault, a line it logs on the way).
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* line;
    };
    // The cases are stored as functions and run later, one by one in the loop below, so a machine
    // is made only after Again() and not while the table is built.
    const Case cases[] = {
        {"latency 0",
         [this] {
             auto& combine = ByHand<CAN_Combine>(0);
             for (std::uint16_t speed : {9216, 18432, 18432}) {
                 Speed(combine, speed);
                 MassFlow(combine, 10, 0, 0x08);
             }
             // With no latency the ring does not move on, and each flow is divided by the area of
             // its own second: 20 m * 1 m = 0.002 ha, so 10 kg give 5000 kg/ha.
             EXPECT_EQ(combine.AreaRing.GetIndex(), 0);
             EXPECT_NEAR(ValueIn(combine.FindMeterByNumber(2)->MeteredElement->Value, "kg1ha-1"), 10 / 0.002, 1e-6);
         },
         "ERROR - HANDLER_CAN61Type2 - latency 0 s"},
        {"latency 25",
         [this] {
             auto& combine = ByHand<CAN_Combine>(25);
             EXPECT_EQ(combine.AreaRing.GetLatency(), 20);
             // More frames than the ring has places, so the index has to wrap at least once
             // without leaving the ring.
             for (int i = 0; i < 25; ++i)
                 MassFlow(combine, 10, 0, 0x08);
         },
         "ERROR - HANDLER_CAN61Type2 - latency 25 s limited to 20 s"},
        {"mass unit exponent 4",
         [this] {
             auto& combine = ByHand<CAN_Combine>();
             MassFlow(combine, 1234, 0, 0x08, 2);
             MassFlow(combine, 1, 0, 0x08, 4);
             // The value of the frame before, 1234 / 100, is still there. The frame with exponent
             // 4 was dropped whole and not read with some other scale.
             EXPECT_NEAR(ValueIn(combine.FindMeterByNumber(2)->MeasuredElement->Value, "kg"), 12.34, 1e-9);
         },
         "ERROR - HANDLER_CAN60Type9 - mass unit exponent 4 dropped"},
        {"crop code 58",
         [this] {
             auto& combine = Make<CAN_Combine>();
             combine.RestartConfiguration();
             FirstAnswers(combine);
             Receive(211, {0x4B, 9, 58, 0, 2, 0, 1, 2});
             // Only the code beyond the table is left out. The other code of the same message is
             // published, and the list counts as complete although it is one shorter than
             // announced.
             EXPECT_EQ(PublishedCrops(), (std::vector<std::vector<std::uint16_t>>{{2}}));
         },
         "ERROR - HANDLER_CAN61Type9 - crop code 58 beyond the crop table dropped"},
        {"fuel without meter 5",
         [this] {
             Make<CAN_SPFH>().RestartConfiguration();
             Receive(0x00, {100, 1, 0, 0, 0, 0, 0, 0}, 8, 65266);
         },
         "ERROR - HandleCANMessage() - fuel rate without meter 5"},
        {"cutting length without meter 3",
         [this] {
             Make<CAN_SPFH>().RestartConfiguration();
             Receive(0x31, {0, 17, 0, 0, 0, 0, 0, 0}, 8, 65303);
         },
         "ERROR - HandleCANMessage() - cutting length without meter 3"},
        {"a forage harvester answering again before its totals",
         [this] {
             auto& forage = Make<CAN_SPFH>();
             forage.RestartConfiguration();
             FirstAnswers(forage);
             Receive(176, {0x4B, 9, 1, 0, 0, 0, 1, 1});
             Header(forage, 1, 9144, 762);
             Receive(176, {0x4B, 10, 1, 6, 0, 0, 0, 0});
             ReceiveStructure(176, 0x4B, {9, 1, 0, 0});
             ReceiveStructure(176, 0x4B, Calibration(1));
             // Inside a function object this leaves only the case, not the test, so the checks
             // after the call and the remaining cases still run.
             ASSERT_EQ(forage.ConfigStep, 9);
             // Running but not online: configuration and machine
             // information again move no step and build nothing twice.
             Receive(176, {0x4B, 2, 0, 0, 0, 3, 3, 0});
             Receive(176, {0x4B, 1, 5, 0, 0, 0, 0, 0});
             ReceiveStructure(176, 0x4B, {9, 1, 0, 0});
             EXPECT_EQ(forage.ConfigStep, 9);
             EXPECT_EQ(forage.GetMeterList().size(), 5u);
             EXPECT_EQ(forage.TotalsList.size(), 38u);
         },
         "Complete:REQUEST_PERIODIC_UPDATES"},
        {"dosing rate without a forage harvester's meter",
         [this] { Make<CAN_SPFH>().SetInoculantRate(2.0); },
         "ERROR - SetInoculantRate() - no inoculant meter"},
    };
    for (const Case& c : cases) {
        Again();
        // Made anew for each case and after Again(), so that a report is charged to the case that
        // caused it.
        testsupport::AssertionRecorder reports;
        c.run();
        // The text after the check is only evaluated when it fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(reports.Empty()) << c.name << ": " << reports.Expressions().front();
        EXPECT_TRUE(Logged(c.line)) << c.name << "\n" << History();
    }
}
