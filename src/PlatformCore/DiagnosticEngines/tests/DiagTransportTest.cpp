#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DiagnosticEngines/DiagTransport.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Sent {
    std::uint8_t priority;
    std::uint32_t pgn;
    std::uint8_t destination;
    Bytes data;
};

// The stack side: records what the layer sends and registers, answers with a
// scripted result.
class RecordingPort : public DiagStackPort {
public:
    std::vector<Sent> sent;
    std::vector<std::uint32_t> receiveRegs, requestRegs;
    std::vector<DiagClaimedNode> claimed;
    int sendResult = 0;

    int SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                std::uint32_t length) override
    {
        if (sendResult != 0)
            return sendResult;
        sent.push_back({priority, pgn, destination, Bytes(data, data + length)});
        return 0;
    }
    int RegisterReceive(std::uint32_t pgn) override
    {
        receiveRegs.push_back(pgn);
        return 0;
    }
    void UnregisterReceive(std::uint32_t pgn) override { std::erase(receiveRegs, pgn); }
    int RegisterRequest(std::uint32_t pgn) override
    {
        requestRegs.push_back(pgn);
        return 0;
    }
    void UnregisterRequest(std::uint32_t pgn) override { std::erase(requestRegs, pgn); }
    std::uint32_t ClaimedNodes(DiagClaimedNode* out, std::uint32_t max) override
    {
        std::uint32_t n = 0;
        for (; n < claimed.size() && n < max; ++n)
            out[n] = claimed[n];
        return n;
    }
    bool TransferInProgress(std::uint32_t, std::uint8_t) override { return false; }

    std::vector<Sent> Take()
    {
        auto out = std::move(sent);
        sent.clear();
        return out;
    }
};

constexpr std::uint8_t OWN = 0x80;
constexpr std::uint8_t PEER = 0x1C;
constexpr std::uint32_t TP_CM = 0xEC00;
constexpr std::uint32_t TP_DT = 0xEB00;

Bytes Message(std::size_t n)
{
    Bytes m(n);
    for (std::size_t i = 0; i < n; ++i)
        m[i] = std::uint8_t(i * 7 + 3);
    return m;
}

struct Completed {
    int calls = 0;
    DiagSessionState state = DiagSessionState::Free;
    Bytes data;
    static void Done(void* user, DiagSession& s)
    {
        auto& self = *static_cast<Completed*>(user);
        ++self.calls;
        self.state = s.state;
        if (s.state == DiagSessionState::Received)
            self.data.assign(s.buffer, s.buffer + s.size);
    }
};

class DiagTransportTest : public ::testing::Test {
protected:
    RecordingPort port;
    DiagTransport layer{port};

    void SetUp() override { layer.Init(DiagNameFields{}, "VTD", 0, OWN); }

    void FromPeer(std::uint32_t pgn, Bytes data, std::uint8_t destination = OWN, std::uint8_t source = PEER)
    {
        layer.Receive(pgn, source, destination, data.data(), std::uint32_t(data.size()));
    }
    void Rts(std::uint16_t size, std::uint8_t packets, std::uint8_t maxPerCts, std::uint32_t pgn = 0xD700)
    {
        FromPeer(TP_CM, {16, std::uint8_t(size), std::uint8_t(size >> 8), packets, maxPerCts, std::uint8_t(pgn),
                         std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)});
    }
    void Packet(const Bytes& message, std::uint8_t sequence, std::uint8_t destination = OWN)
    {
        Bytes dt(8, 0xFF);
        dt[0] = sequence;
        for (std::size_t i = 0; i < 7; ++i) {
            std::size_t at = std::size_t(sequence - 1) * 7 + i;
            if (at < message.size())
                dt[1 + i] = message[at];
        }
        FromPeer(TP_DT, dt, destination);
    }
    std::vector<Sent> Cycles(int n)
    {
        for (int i = 0; i < n; ++i)
            layer.Cycle();
        return port.Take();
    }
};

Bytes TpCm(std::uint8_t control, std::uint16_t size_or_count, std::uint8_t b3, std::uint8_t b4, std::uint32_t pgn)
{
    return {control, std::uint8_t(size_or_count), std::uint8_t(size_or_count >> 8), b3, b4,
            std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)};
}

void ExpectFrame(const Sent& s, std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const Bytes& data)
{
    EXPECT_EQ(s.priority, priority);
    EXPECT_EQ(s.pgn, pgn);
    EXPECT_EQ(s.destination, destination);
    EXPECT_EQ(s.data, data);
}

// ---- pool and queue ----------------------------------------------------------

TEST_F(DiagTransportTest, PoolHandsOutFifteenFramesAndRefusesStrangers)
{
    std::vector<DiagFrame*> taken;
    while (DiagFrame* f = layer.AllocateFrame()) {
        EXPECT_EQ(f->length, 0);
        EXPECT_EQ(f->data[7], 0xFF);
        taken.push_back(f);
    }
    EXPECT_EQ(taken.size(), DIAG_FRAME_POOL);
    DiagFrame stranger;
    EXPECT_FALSE(layer.ReleaseFrame(&stranger));
    EXPECT_TRUE(layer.ReleaseFrame(taken[0]));
    EXPECT_FALSE(layer.ReleaseFrame(taken[0]));  // twice would hand it out twice
    for (std::size_t i = 1; i < taken.size(); ++i)
        EXPECT_TRUE(layer.ReleaseFrame(taken[i]));
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL);
}

TEST_F(DiagTransportTest, SixthMessageIsRefusedAndItsFrameIsBackInThePool)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(layer.SendMessage(0xFECA, 0x20, Bytes{1, 2}.data(), 2));
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL - 5);
    DiagFrame* sixth = layer.AllocateFrame();
    sixth->pgn = 0xFECA;
    sixth->length = 8;
    EXPECT_EQ(layer.QueueFrame(sixth), 0);
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL - 5);
    layer.Flush();
    EXPECT_EQ(port.sent.size(), 5u);
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL);
}

struct TxLog {
    std::vector<bool> results;
    static void Done(void* user, const DiagFrame*, bool sent) { static_cast<TxLog*>(user)->results.push_back(sent); }
};

TEST_F(DiagTransportTest, FiveFailedSendsDropTheMessageAndTheNextGoesOut)
{
    TxLog log;
    for (std::uint8_t tag : {0xA1, 0xB2}) {
        DiagFrame* f = layer.AllocateFrame();
        f->pgn = 0xFECA;
        f->length = 8;
        f->data[0] = tag;
        ASSERT_EQ(layer.QueueFrame(f, &TxLog::Done, &log), 1);
    }
    port.sendResult = 1;
    for (int i = 0; i < 4; ++i)
        layer.Flush();
    EXPECT_TRUE(log.results.empty());
    layer.Flush();  // the fifth failure drops it
    EXPECT_EQ(log.results, std::vector<bool>{false});
    port.sendResult = 0;
    layer.Flush();
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].data[0], 0xB2);
    EXPECT_EQ(log.results, (std::vector<bool>{false, true}));
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL);
    EXPECT_EQ(layer.PendingTransmits(), 0u);
}

TEST_F(DiagTransportTest, LongMessagesToOneAddressGoToTheStackWhole)
{
    Bytes m = Message(100);
    ASSERT_TRUE(layer.SendMessage(0xD700, 0x20, m.data(), 100));
    layer.Flush();
    ASSERT_EQ(port.sent.size(), 1u);
    ExpectFrame(port.sent[0], 6, 0xD700, 0x20, m);
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL);
}

// ---- acknowledgement and request frames ----------------------------------------

TEST_F(DiagTransportTest, AcknowledgementAndRequestFrames)
{
    ASSERT_TRUE(layer.SendAcknowledgement(0xFECA, true));
    ASSERT_TRUE(layer.SendAcknowledgement(0xD900, false));
    ASSERT_TRUE(layer.SendRequest(0xFF09, 0x1C));
    layer.Flush();
    ASSERT_EQ(port.sent.size(), 3u);
    ExpectFrame(port.sent[0], 0, 0xE800, 255, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xCA, 0xFE, 0x00});
    ExpectFrame(port.sent[1], 0, 0xE800, 255, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xD9, 0x00});
    ExpectFrame(port.sent[2], 6, 0xEA00, 0x1C, {0x09, 0xFF, 0x00});
}

TEST_F(DiagTransportTest, VerboseSwitchTracesTheTroubleCodeTraffic)
{
    SteppedClock clock{0x1234};
    TimerServiceSetClock(&clock);
    testsupport::OutputCapture capture;
    layer.SendRequest(0xFECA, 255);
    FromPeer(0xFECA, Bytes(8, 0), 255);
    EXPECT_EQ(capture.Text(), "");
    layer.SetVerbose(true);
    layer.SendRequest(0xFECB, 255);
    layer.SendRequest(0xFECE, 0x26);  // to one node: not traced
    layer.SendRequest(0xFF09, 255);
    FromPeer(0xFECE, Bytes(8, 0), 255, 0x26);
    EXPECT_EQ(capture.Text(), "Tx DM2: node=0xff tick=0x1234\nRx DM5: node=0x26 tick=0x1234\n");
}

// ---- registrations ---------------------------------------------------------------

struct Calls {
    std::vector<std::string> log;
    DiagTransport* layer = nullptr;
    static void A(void* u, const DiagRxRecord& r)
    {
        auto& c = *static_cast<Calls*>(u);
        c.log.push_back("A" + std::to_string(r.length));
        c.layer->UnregisterReceive(DiagPgn::DM1, &Calls::A, u);
    }
    static void B(void* u, const DiagRxRecord& r) { static_cast<Calls*>(u)->log.push_back("B" + std::to_string(r.length)); }
    static void Req(void* u, std::uint32_t pgn, std::uint8_t requester, bool global)
    {
        static_cast<Calls*>(u)->log.push_back("R" + std::to_string(pgn) + ":" + std::to_string(requester) +
                                              (global ? "g" : ""));
    }
};

TEST_F(DiagTransportTest, HandlersShareOneStackRegistrationAndMayUnregisterThemselves)
{
    Calls c;
    c.layer = &layer;
    EXPECT_EQ(layer.RegisterReceivePgn(0x1234, &Calls::B, &c), 1);
    ASSERT_EQ(layer.RegisterReceive(DiagPgn::DM1, &Calls::A, &c), 0);
    ASSERT_EQ(layer.RegisterReceivePgn(0xFECA, &Calls::B, &c), 0);
    EXPECT_EQ(std::count(port.receiveRegs.begin(), port.receiveRegs.end(), 0xFECAu), 1);
    Bytes dm1(300, 0);
    FromPeer(0xFECA, dm1, 255);
    FromPeer(0xFECA, Bytes(8, 0), 255);
    EXPECT_EQ(c.log, (std::vector<std::string>{"A300", "B300", "B8"}));
    EXPECT_EQ(layer.UnregisterReceive(DiagPgn::DM1, &Calls::B, &c), 0);
    EXPECT_EQ(std::count(port.receiveRegs.begin(), port.receiveRegs.end(), 0xFECAu), 0);

    // A second init, like a close, leaves nothing registered twice at the stack.
    layer.Init(DiagNameFields{}, "VTD", 0, OWN);
    auto registrations = port.receiveRegs;
    std::sort(registrations.begin(), registrations.end());
    EXPECT_EQ(registrations, (std::vector<std::uint32_t>{0xD700, 0xEB00, 0xEC00, 0xFF09}));
    layer.Close();
    EXPECT_TRUE(port.receiveRegs.empty());

    c.log.clear();
    ASSERT_EQ(layer.RegisterRequest(0xFECA, &Calls::Req, &c), 0);
    layer.OnRequest(0xFECA, 255);
    layer.OnRequest(0xFECA, 0x26);
    layer.OnRequest(0xFECB, 0x26);
    EXPECT_EQ(c.log, (std::vector<std::string>{"R65226:255g", "R65226:38"}));
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(layer.RegisterRequest(0xFECB, &Calls::Req, &c), 0);
    EXPECT_EQ(layer.RegisterRequest(0xFECB, &Calls::Req, &c), 1);  // table of 10 full
}

// ---- receiving a message in connection mode ----------------------------------------

TEST_F(DiagTransportTest, TwentyPacketsAreTakenInWindowsOfSixteenAndFour)
{
    Completed done;
    ASSERT_NE(layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done), nullptr);
    Bytes m = Message(137);
    Rts(137, 20, 255);
    auto out = Cycles(1);
    ASSERT_EQ(out.size(), 1u);
    ExpectFrame(out[0], 7, TP_CM, PEER, TpCm(17, 0x0110, 0xFF, 0xFF, 0xD700));
    for (std::uint8_t s = 1; s <= 16; ++s)
        Packet(m, s);
    out = Cycles(1);
    ASSERT_EQ(out.size(), 1u);
    ExpectFrame(out[0], 7, TP_CM, PEER, {17, 4, 17, 0xFF, 0xFF, 0x00, 0xD7, 0x00});
    for (std::uint8_t s = 17; s <= 20; ++s)
        Packet(m, s);
    out = Cycles(1);
    ASSERT_EQ(out.size(), 1u);
    ExpectFrame(out[0], 7, TP_CM, PEER, {19, 137, 0, 20, 0xFF, 0x00, 0xD7, 0x00});
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.state, DiagSessionState::Received);
    EXPECT_EQ(done.data, m);
}

TEST_F(DiagTransportTest, LargestMessageArrivesWhole)
{
    Completed done;
    ASSERT_NE(layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done), nullptr);
    Bytes m = Message(1785);
    Rts(1785, 255, 255);
    layer.Cycle();
    for (std::uint8_t s = 1;; ++s) {
        Packet(m, s);
        if (s == 255)
            break;
        if (s % 16 == 0)
            layer.Cycle();
    }
    layer.Cycle();
    EXPECT_EQ(done.state, DiagSessionState::Received);
    EXPECT_EQ(done.data, m);
    auto out = port.Take();
    ExpectFrame(out.back(), 7, TP_CM, PEER, {19, 0xF9, 0x06, 255, 0xFF, 0x00, 0xD7, 0x00});
}

struct RefusedCase {
    const char* what;
    std::uint16_t size;
    std::uint8_t packets;
    std::uint8_t maxPerCts;
    std::uint8_t reason;
};

TEST_F(DiagTransportTest, AnnouncementsThatCannotBeServedAreAborted)
{
    const RefusedCase cases[] = {
        {"no packets per CTS", 100, 15, 0, 250},
        {"more than 1785 bytes", 1786, 255, 16, 2},
        {"more packets than the size needs", 14, 3, 16, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Completed done;
        DiagSession* slot = layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done);
        ASSERT_NE(slot, nullptr);
        Rts(c.size, c.packets, c.maxPerCts);
        auto out = Cycles(1);
        ASSERT_EQ(out.size(), 1u);
        ExpectFrame(out[0], 7, TP_CM, PEER, {0xFF, c.reason, 0xFF, 0xFF, 0xFF, 0x00, 0xD7, 0x00});
        EXPECT_EQ(done.state, DiagSessionState::ClosedNoData);
        layer.ReleaseSession(slot);
    }
    EXPECT_EQ(layer.FreeBuffers(), DIAG_BUFFERS);
}

// ISO 11783-3's reasons: 7 for a packet out of sequence, 8 for one sent twice.
TEST_F(DiagTransportTest, SequenceFaultsAbortWithTheirReasons)
{
    struct Case {
        const char* what;
        std::uint8_t second;
        std::uint8_t reason;
    };
    for (const Case c : {Case{"gap", 3, 7}, Case{"duplicate", 1, 8}}) {
        SCOPED_TRACE(c.what);
        Completed done;
        DiagSession* slot = layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done);
        ASSERT_NE(slot, nullptr);
        Bytes m = Message(30);
        Rts(30, 5, 16);
        Cycles(1);
        Packet(m, 1);
        Packet(m, c.second);
        auto out = Cycles(1);
        ASSERT_EQ(out.size(), 1u);
        ExpectFrame(out[0], 7, TP_CM, PEER, {0xFF, c.reason, 0xFF, 0xFF, 0xFF, 0x00, 0xD7, 0x00});
        EXPECT_EQ(done.state, DiagSessionState::ClosedNoData);
        layer.ReleaseSession(slot);
    }
    EXPECT_EQ(layer.FreeBuffers(), DIAG_BUFFERS);
}

TEST_F(DiagTransportTest, PeerAbortClosesWithoutAnAnswer)
{
    Completed done;
    layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done);
    Rts(30, 5, 16);
    Cycles(1);
    FromPeer(TP_CM, TpCm(255, 0xFF03, 0xFF, 0xFF, 0xD700));
    EXPECT_EQ(done.state, DiagSessionState::ClosedNoData);
    EXPECT_TRUE(Cycles(40).empty());
}

TEST_F(DiagTransportTest, SilentPeerIsAbortedAfterT2OrT1)
{
    struct Case {
        const char* what;
        int packetsFirst;
        int silentCyclesBefore;  // no abort yet
    };
    const Case cases[] = {{"before the first packet", 0, 1250 / 50 - 1}, {"after a packet", 1, 750 / 50 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Completed done;
        DiagSession* slot = layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done);
        Bytes m = Message(30);
        Rts(30, 5, 16);
        Cycles(1);
        for (int s = 1; s <= c.packetsFirst; ++s)
            Packet(m, std::uint8_t(s));
        if (c.packetsFirst)
            Cycles(1);  // the cycle that sees the packet
        EXPECT_TRUE(Cycles(c.silentCyclesBefore).empty());
        auto out = Cycles(1);
        ASSERT_EQ(out.size(), 1u);
        ExpectFrame(out[0], 7, TP_CM, PEER, {0xFF, 3, 0xFF, 0xFF, 0xFF, 0x00, 0xD7, 0x00});
        EXPECT_EQ(done.state, DiagSessionState::ClosedNoData);
        layer.ReleaseSession(slot);
    }
}

TEST_F(DiagTransportTest, AnnouncementWithoutSlotAndShortFramesAreIgnored)
{
    Rts(30, 5, 16);
    EXPECT_TRUE(Cycles(2).empty());
    Completed done;
    layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done);
    FromPeer(TP_CM, {16, 30, 0, 5, 16});  // cut after the per-CTS limit
    EXPECT_TRUE(Cycles(2).empty());
    EXPECT_EQ(done.calls, 0);
}

TEST_F(DiagTransportTest, BroadcastDataIsCollectedIntoTheOpenSlot)
{
    Completed done;
    layer.OpenReceiveSlot(0xFECA, PEER, &Completed::Done, &done);
    Bytes m = Message(20);
    FromPeer(TP_CM, TpCm(32, 20, 3, 0xFF, 0xFECA), 255);
    for (std::uint8_t s = 1; s <= 3; ++s) {
        Packet(m, s, 255);
        layer.Cycle();
    }
    EXPECT_EQ(done.state, DiagSessionState::Received);
    EXPECT_EQ(done.data, m);
    EXPECT_TRUE(port.Take().empty());  // a broadcast is never answered
}

TEST_F(DiagTransportTest, SingleFrameDm16TakesItsCountPlusOne)
{
    Completed done;
    layer.OpenReceiveSlot(0xD700, PEER, &Completed::Done, &done);
    FromPeer(0xD700, {3, 0xA, 0xB, 0xC, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(done.state, DiagSessionState::Received);
    EXPECT_EQ(done.data, (Bytes{3, 0xA, 0xB, 0xC}));
}

// ---- broadcast sender ----------------------------------------------------------------

struct BamOwner {
    Bytes message;
    std::vector<DiagBamState> states;
    static void Done(void* user, DiagBroadcastSender& b, DiagBamState state)
    {
        auto& self = *static_cast<BamOwner*>(user);
        self.states.push_back(state);
        if (state == DiagBamState::WindowExhausted)
            for (std::size_t i = 0; i < DIAG_BAM_WINDOW; ++i) {
                std::size_t at = b.block * DIAG_BAM_WINDOW + i;
                b.window[i] = at < self.message.size() ? self.message[at] : 0;
            }
    }
};

TEST_F(DiagTransportTest, TwoHundredBytesGoOutAsBamAndTwentyNinePackets)
{
    BamOwner owner{Message(200), {}};
    DiagSession* s = layer.OpenSendSession(0xFECA, 255, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(layer.OpenSendSession(0xFECB, 255, nullptr, nullptr), nullptr);  // busy
    std::copy_n(owner.message.begin(), DIAG_BAM_WINDOW, layer.Broadcast().window.begin());
    ASSERT_TRUE(layer.StartBroadcast(0xFECA, 200, &BamOwner::Done, &owner));
    auto out = Cycles(40);
    ASSERT_EQ(out.size(), 30u);
    ExpectFrame(out[0], 7, TP_CM, 255, {32, 200, 0, 29, 0xFF, 0xCA, 0xFE, 0x00});
    Bytes received;
    for (std::size_t i = 1; i < out.size(); ++i) {
        ASSERT_EQ(out[i].pgn, TP_DT);
        EXPECT_EQ(out[i].destination, 255);
        EXPECT_EQ(out[i].priority, 7);
        EXPECT_EQ(out[i].data[0], i);
        received.insert(received.end(), out[i].data.begin() + 1, out[i].data.end());
    }
    Bytes expected = owner.message;
    expected.resize(29 * 7, 0xFF);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(owner.states, (std::vector<DiagBamState>{DiagBamState::WindowExhausted, DiagBamState::Finished}));
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL);
    EXPECT_NE(layer.OpenSendSession(0xFECB, 255, nullptr, nullptr), nullptr);  // idle again
}

TEST_F(DiagTransportTest, BroadcastFailsWhenItsFramesCannotBeSent)
{
    BamOwner owner{Message(20), {}};
    layer.OpenSendSession(0xFECA, 255, nullptr, nullptr);
    ASSERT_TRUE(layer.StartBroadcast(0xFECA, 20, &BamOwner::Done, &owner));
    port.sendResult = 1;
    Cycles(4);
    EXPECT_EQ(owner.states, std::vector<DiagBamState>{DiagBamState::Failed});
    port.sendResult = 0;
    Cycles(10);
    EXPECT_EQ(layer.FreeFrames(), DIAG_FRAME_POOL);
    EXPECT_EQ(layer.PendingTransmits(), 0u);
}

// ---- node table and TLA ----------------------------------------------------------------

class FailingReader : public DiagTlaReader {
public:
    std::vector<std::uint8_t> started;
    bool StartTlaRead(std::uint8_t address, std::uint8_t) override
    {
        started.push_back(address);
        return true;
    }
};

class DiagTlaTest : public DiagTransportTest {
protected:
    FailingReader reader;
    DiagTransport tool{port, &reader};

    static std::array<std::uint8_t, 8> Name(std::uint8_t id, std::uint8_t functionInstance = 0)
    {
        return {id, 0, 0, 0, std::uint8_t(functionInstance << 3), 0x81, 0, 0x01};
    }
    void SetUp() override
    {
        tool.Init(DiagNameFields{}, "TOL", 0, OWN);
        port.claimed = {{OWN, 0, {}, true}, {0x1C, 0, Name(1), false}, {0x26, 0, Name(2, 3), false},
                        {0x30, 1, Name(3), false}};
        tool.ScanNodes(false);
        tool.SetOwnAddress(OWN, true);
    }
    std::vector<Sent> ToolCycles(int n)
    {
        for (int i = 0; i < n; ++i)
            tool.Cycle();
        return port.Take();
    }
};

TEST_F(DiagTlaTest, NodesOfTheOwnBusAreKnown)
{
    EXPECT_EQ(tool.SlotOfAddress(OWN), 0);
    EXPECT_NE(tool.SlotOfAddress(0x1C), DIAG_NO_SLOT);
    EXPECT_EQ(tool.SlotOfAddress(0x30), DIAG_NO_SLOT);  // other bus
    std::uint8_t slot = tool.SlotOfAddress(0x26);
    // A controller that takes an address over gets it; the old holder has none.
    std::uint8_t newcomer = tool.AddNode(0x26, Name(9));
    EXPECT_EQ(tool.SlotOfAddress(0x26), newcomer);
    EXPECT_NE(newcomer, slot);
    EXPECT_EQ(tool.AddressOfSlot(slot), DIAG_NO_ADDRESS);
}

TEST_F(DiagTlaTest, RequestAnswerGivesTheLettersAndSilenceGivesTheAddress)
{
    EXPECT_TRUE(ToolCycles(5).empty());  // start-up wait
    ToolCycles(1);
    EXPECT_EQ(reader.started, (std::vector<std::uint8_t>{0x1C, 0x26}));
    std::uint8_t s1c = tool.SlotOfAddress(0x1C), s26 = tool.SlotOfAddress(0x26);
    tool.TlaReadDone(s1c, false, nullptr);
    tool.TlaReadDone(s26, false, nullptr);
    auto out = ToolCycles(1);
    ASSERT_EQ(out.size(), 2u);
    ExpectFrame(out[0], 6, 0xEA00, 0x1C, {0x09, 0xFF, 0x00});
    ExpectFrame(out[1], 6, 0xEA00, 0x26, {0x09, 0xFF, 0x00});

    tool.Receive(0xFF09, 0x26, 255, Bytes{'S', 'P'}.data(), 2);  // too short
    EXPECT_STREQ(tool.TlaOfAddress(0x26), "");
    tool.Receive(0xFF09, 0x26, 255, Bytes{'S', 'P', 'R', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}.data(), 8);
    EXPECT_STREQ(tool.TlaOfAddress(0x26), "SPR");
    EXPECT_EQ(tool.TlaEntry(s26).instance, 1 * 32 + 3 + 1);

    int requests = 1;
    for (int cycle = 0; cycle < 3 * 5 && !tool.TlaReadsComplete(); ++cycle)
        for (const auto& s : ToolCycles(1))
            requests += s.pgn == 0xEA00;
    EXPECT_EQ(requests, 3);
    EXPECT_STREQ(tool.TlaOfAddress(0x1C), "?1C");
    EXPECT_TRUE(tool.TlaReadsComplete());

    EXPECT_EQ(tool.FirstSlot(), s26);
    EXPECT_EQ(tool.NextSlot(s26), s1c);
    EXPECT_EQ(tool.NextSlot(s1c), DIAG_NO_SLOT);
    EXPECT_EQ(tool.PreviousSlot(s1c), s26);
    EXPECT_EQ(tool.PreviousSlot(s26), DIAG_NO_SLOT);
}

TEST_F(DiagTlaTest, MemoryReadStoresTheLettersOnce)
{
    ToolCycles(6);
    std::uint8_t slot = tool.SlotOfAddress(0x1C);
    const std::uint8_t tla[3] = {'a', 'b', 'c'};
    tool.TlaReadDone(slot, true, tla);
    EXPECT_STREQ(tool.TlaOfSlot(slot), "abc");
    EXPECT_TRUE(tool.TlaEntry(slot).byMemoryAccess);
    EXPECT_EQ(tool.FirstSlot(), slot);
    EXPECT_EQ(tool.NextSlot(slot), DIAG_NO_SLOT);
}

}  // namespace
