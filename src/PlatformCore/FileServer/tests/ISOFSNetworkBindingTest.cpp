// The file server's node on the program's stack, on the virtual bus and a
// hand-stepped clock, against a client made of raw frames: which frames and
// sessions reach the communication queue, and how answers leave.
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "FileServer/ISOFSNetworkBinding.hpp"
#include "FileServer/ISOFSRequestHandler.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::WaitFor;

constexpr std::uint8_t kServer = 0xF8;
constexpr std::uint8_t kClient = 0x81;
constexpr std::uint8_t kBus = 1;
constexpr std::uint32_t kRequestPgn = 0xAA00;
constexpr std::uint32_t kAnswerPgn = 0xAB00;

// Transport frames (ISO 11783-3): connection management and data of the
// transport protocol and of the extended one, with their control bytes.
constexpr std::uint32_t kTpCm = 0xEC00;
constexpr std::uint32_t kTpDt = 0xEB00;
constexpr std::uint32_t kEtpCm = 0xC800;
constexpr std::uint32_t kEtpDt = 0xC700;
constexpr std::uint8_t kTpRts = 16;
constexpr std::uint8_t kTpCts = 17;
constexpr std::uint8_t kTpEoma = 19;
constexpr std::uint8_t kEtpRts = 20;
constexpr std::uint8_t kEtpCts = 21;
constexpr std::uint8_t kEtpDpo = 22;
constexpr std::uint8_t kEtpEoma = 23;
constexpr std::uint8_t kAbort = 255;

// A destination-specific identifier.
std::uint32_t Id(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, std::uint8_t source)
{
    return std::uint32_t(priority) << 26 | (pgn & 0x3FF00) << 8 | std::uint32_t(destination) << 8 | source;
}

std::uint32_t PgnOf(const CanWireFrame& f) { return (f.id >> 8) & 0x3FF00; }
std::uint8_t DestinationOf(const CanWireFrame& f) { return std::uint8_t(f.id >> 8); }
std::uint8_t SourceOf(const CanWireFrame& f) { return std::uint8_t(f.id); }

std::uint32_t Le(const CanWireFrame& f, int from, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | f.data[std::size_t(from + i)];
    return v;
}

Bytes Pattern(std::size_t length, std::uint8_t seed)
{
    Bytes b(length);
    for (std::size_t i = 0; i < length; ++i)
        b[i] = std::uint8_t(seed + i * 7 + i / 251);
    return b;
}

// NAMEs as 64-bit values, byte 0 first: the client's, and one that wins
// every address against the server's self-configurable NAME.
constexpr std::array<std::uint8_t, 8> kClientName = {0x53, 0x4F, 0x20, 0x55, 0x00, 0x82, 0x02, 0xA0};
constexpr std::array<std::uint8_t, 8> kStrongName = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

const std::string kSettings = "[ISOFileServer]\nSelfConfigurable = 1\nIndustryGroup = 2\nVehicleSystem = 0\n"
                              "VehicleSystemInstance = 0\nFunction = 61\nEcuInstance = 0\nManufacturerCode = 33\n"
                              "CanNode = 1\nCanAddress = 248\n";

class FileServerBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        const std::string settings =
            FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm"));
        testsupport::WriteFileBytes(settings, kSettings);
        NetworkSettingsReset();
        ASSERT_EQ(NetworkSettingsInit(), 1u);
        GetSyncComponent();
        SyncComponent::SetQuitRequested(false);
        ISOFSCommLog().ResetAndStart();
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        m_queue = MsgQCreate(64, sizeof(ISOFSObjectMessage));
        ASSERT_NE(m_queue, 0u);
        m_peer = std::make_unique<VirtualCanPeer>(kBus);
    }

    void TearDown() override
    {
        ISOFSBindingStop();
        ISOShutdownStack();
        ISOFSBindingClose();
        CANControllerStop();
        m_peer.reset();
        Requests();
        MsgQDelete(m_queue);
        NetworkSettingsReset();
        SyncComponent::SetQuitRequested(false);
    }

    static SteppedClock& Clock() { return testsupport::SteppedTimerClock(); }

    // The stack's passes, until the server's receiver has run what they
    // posted and what they sent is on the bus.
    static void Passes()
    {
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }

    void Claim(std::uint8_t address, const std::array<std::uint8_t, 8>& name)
    {
        m_peer->Send(Id(6, 0xEE00, 0xFF, address), std::span<const std::uint8_t>(name.data(), name.size()));
    }

    // The server has claimed its address, then the client its own; the
    // server takes requests.
    void StartServer()
    {
        Initialize();
        Claim(kClient, kClientName);
        Passes();
        ASSERT_NE(ClientNode(), ISO_NO_NODE);
        ASSERT_TRUE(ISOFSBindingStart(true));
        m_heard.clear();
    }

    // Initialisation waits for the claim on the time base: it runs on a
    // thread of its own while time moves on.
    void Initialize()
    {
        std::atomic<bool> done{false};
        bool claimed = false;
        std::thread caller([&] {
            claimed = ISOFSBindingInitialize(m_queue);
            done = true;
        });
        const bool returned = WaitFor([&] {
            Clock().Advance(10);
            Passes();
            return done.load();
        });
        if (!returned)
            SyncComponent::SetQuitRequested(true);
        caller.join();
        ASSERT_TRUE(returned);
        ASSERT_TRUE(claimed);
    }

    std::uint8_t ClientNode() const { return ISOFindNodeByAddress(kClient, kBus, 0); }

    // Lets the stack run, moving the clock on by stepMs each round, until
    // the frames the client has heard since the last take satisfy done; the
    // frames stay in m_heard.
    template <typename Done> bool Hear(Done done, std::uint32_t stepMs = 0)
    {
        return WaitFor([&] {
            Clock().Advance(stepMs);
            Passes();
            for (const CanWireFrame& f : m_peer->TakeAll())
                if (SourceOf(f) != kClient && f.id != 0)
                    m_heard.push_back(f);
            return done(m_heard);
        });
    }

    // The first frame of that PGN with that control byte (0: any) from the
    // server to the client, waited for.
    bool HearControl(std::uint32_t pgn, std::uint8_t control, CanWireFrame* out)
    {
        auto match = [&](const CanWireFrame& f) {
            return PgnOf(f) == pgn && DestinationOf(f) == kClient && (control == 0 || f.data[0] == control);
        };
        const bool heard = Hear([&](const std::vector<CanWireFrame>& frames) {
            return std::any_of(frames.begin(), frames.end(), match);
        });
        if (heard)
            *out = *std::find_if(m_heard.begin(), m_heard.end(), match);
        return heard;
    }

    // The bytes the data packets of that PGN heard carried, in order.
    Bytes HeardData(std::uint32_t pgn) const
    {
        Bytes data;
        for (const CanWireFrame& f : m_heard)
            if (PgnOf(f) == pgn)
                data.insert(data.end(), f.data.begin() + 1, f.data.end());
        return data;
    }

    std::size_t Heard(std::uint32_t pgn)
    {
        return std::size_t(
            std::count_if(m_heard.begin(), m_heard.end(), [&](const CanWireFrame& f) { return PgnOf(f) == pgn; }));
    }

    void SendFrame(std::uint8_t priority, std::uint8_t destination, std::uint8_t source, const Bytes& data)
    {
        m_peer->Send(Id(priority, kRequestPgn, destination, source), std::span<const std::uint8_t>(data));
    }

    // A request by the transport protocol, the client answering the clear
    // to send with every packet.
    void SendByTp(const Bytes& request)
    {
        const std::uint8_t packets = std::uint8_t((request.size() + 6) / 7);
        m_peer->Send(Id(7, kTpCm, kServer, kClient), {kTpRts, std::uint8_t(request.size()),
                                                      std::uint8_t(request.size() >> 8), packets, packets, 0x00,
                                                      0xAA, 0x00});
        CanWireFrame cts;
        ASSERT_TRUE(HearControl(kTpCm, kTpCts, &cts));
        ASSERT_EQ(cts.data[2], 1);
        for (std::uint8_t seq = 1; seq <= packets; ++seq)
            m_peer->Send(Id(7, kTpDt, kServer, kClient), Packet(request, seq, 0));
        CanWireFrame eoma;
        ASSERT_TRUE(HearControl(kTpCm, kTpEoma, &eoma));
    }

    // The request to send of the extended transport protocol.
    void SendEtpRts(std::uint32_t size, std::uint32_t pgn)
    {
        m_peer->Send(Id(7, kEtpCm, kServer, kClient),
                     {kEtpRts, std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
                      std::uint8_t(size >> 24), std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)});
    }

    // The rest of an accepted extended session: for every clear to send the
    // data packet offset and the packets asked for, until the end of message
    // acknowledgement.
    void SendEtpWindows(const Bytes& request, std::uint32_t pgn)
    {
        for (;;) {
            CanWireFrame answer;
            ASSERT_TRUE(Hear([&](const std::vector<CanWireFrame>& frames) {
                for (const CanWireFrame& f : frames)
                    if (PgnOf(f) == kEtpCm && (f.data[0] == kEtpCts || f.data[0] == kEtpEoma || f.data[0] == kAbort)) {
                        answer = f;
                        return true;
                    }
                return false;
            }));
            m_heard.clear();
            if (answer.data[0] != kEtpCts) {
                ASSERT_EQ(answer.data[0], kEtpEoma);
                EXPECT_EQ(Le(answer, 1, 4), request.size());
                return;
            }
            const std::uint32_t count = answer.data[1];
            const std::uint32_t next = Le(answer, 2, 3);
            const std::uint32_t offset = next - 1;
            m_peer->Send(Id(7, kEtpCm, kServer, kClient),
                         {kEtpDpo, std::uint8_t(count), std::uint8_t(offset), std::uint8_t(offset >> 8),
                          std::uint8_t(offset >> 16), std::uint8_t(pgn), std::uint8_t(pgn >> 8),
                          std::uint8_t(pgn >> 16)});
            for (std::uint32_t seq = 1; seq <= count; ++seq)
                m_peer->Send(Id(7, kEtpDt, kServer, kClient), Packet(request, seq, offset * 7));
        }
    }

    // Data packet seq of the window starting at byte from: 7 bytes, 0xFF
    // after the message's end.
    static std::array<std::uint8_t, 8> Packet(const Bytes& message, std::uint32_t seq, std::size_t from)
    {
        std::array<std::uint8_t, 8> p;
        p.fill(0xFF);
        p[0] = std::uint8_t(seq);
        for (std::size_t i = 0; i < 7; ++i)
            if (const std::size_t at = from + (seq - 1) * 7 + i; at < message.size())
                p[1 + i] = message[at];
        return p;
    }

    // Every request the binding has handed to the communication queue so far.
    std::vector<std::unique_ptr<ISOProcessDataMessage>> Requests()
    {
        std::vector<std::unique_ptr<ISOProcessDataMessage>> requests;
        ISOFSObjectMessage msg{};
        while (MsgQReceive(m_queue, &msg, sizeof msg, 0) == int(sizeof msg)) {
            EXPECT_EQ(msg.BasicMessage.Header.MessageType, MT_ISOFS_REQUEST);
            requests.emplace_back(ISOFSGetPointer<ISOProcessDataMessage>(msg.Object));
        }
        return requests;
    }

    // Waits for the next request; null when none comes.
    std::unique_ptr<ISOProcessDataMessage> NextRequest()
    {
        ISOFSObjectMessage msg{};
        const bool got = WaitFor([&] {
            Passes();
            return MsgQReceive(m_queue, &msg, sizeof msg, 0) == int(sizeof msg);
        });
        return got ? std::unique_ptr<ISOProcessDataMessage>(ISOFSGetPointer<ISOProcessDataMessage>(msg.Object))
                   : nullptr;
    }

    static Bytes DataOf(const ISOProcessDataMessage& m) { return Bytes(m.GetData(), m.GetData() + m.dataLength); }

    // An answer as the communication task hands it over.
    static void Answer(std::uint8_t node, const Bytes& data)
    {
        ISOProcessDataMessage message;
        message.priority = 7;
        message.pgn = kAnswerPgn;
        message.destination = node;
        ASSERT_EQ(message.SetDataLength(std::uint32_t(data.size())), 1);
        std::memcpy(message.GetData(), data.data(), data.size());
        ISOFSBindingSendMessage(message);
    }

    testsupport::TempDir m_root{"fileserver-binding"};
    testsupport::OutputCapture m_quiet;
    std::uint32_t m_queue = 0;
    std::unique_ptr<VirtualCanPeer> m_peer;
    std::vector<CanWireFrame> m_heard;
};

// A marker request each case is followed by: whatever a case let through
// would reach the queue before it.
const Bytes kMarker = {0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST_F(FileServerBinding, OnlyWholeFramesFromAClientToTheServerAreRequests)
{
    StartServer();
    struct Case {
        const char* what;
        std::uint8_t destination;
        std::uint8_t source;
        Bytes data;
    };
    const Case ignored[] = {
        {"to the global address", 0xFF, kClient, {0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"from the server's own address", kServer, kServer, {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"of 7 bytes", kServer, kClient, {0x01, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"from an address nobody claimed", kServer, 0x90, {0x01, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.what);
        SendFrame(6, c.destination, c.source, c.data);
        SendFrame(6, kServer, kClient, kMarker);
        const auto first = NextRequest();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(DataOf(*first), kMarker);
        EXPECT_TRUE(Requests().empty());
    }

    // A whole frame comes with the client's node, its priority and the PGN.
    SendFrame(5, kServer, kClient, Pattern(8, 0x30));
    const auto request = NextRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(DataOf(*request), Pattern(8, 0x30));
    EXPECT_EQ(request->source, ClientNode());
    EXPECT_NE(request->source, ISO_NO_NODE);
    EXPECT_EQ(request->priority, 5u);
    EXPECT_EQ(request->pgn, kRequestPgn);
}

TEST_F(FileServerBinding, ANineByteRequestByTheTransportProtocolArrivesAsOneMessage)
{
    StartServer();
    const Bytes request = {0x20, 0x07, 0x00, 0x04, 0x00, 'L', 'O', 'G', 'S'};
    SendByTp(request);
    const auto got = NextRequest();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), request);
    EXPECT_EQ(got->source, ClientNode());
    EXPECT_EQ(got->pgn, kRequestPgn);
    SendFrame(6, kServer, kClient, kMarker);
    const auto next = NextRequest();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(DataOf(*next), kMarker) << "the request came once";
}

TEST_F(FileServerBinding, ExtendedSessionsAreTakenOnlyForRequestsUpToTheLargest)
{
    StartServer();
    // Whole: for the request PGN, the message arrives as it was sent.
    const Bytes large = Pattern(1786, 0x11);
    SendEtpRts(1786, kRequestPgn);
    SendEtpWindows(large, kRequestPgn);
    auto got = NextRequest();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), large);
    EXPECT_EQ(got->source, ClientNode());

    // The largest request is taken: the server clears the first window.
    m_heard.clear();
    SendEtpRts(kISOFSLargestRequest, kRequestPgn);
    CanWireFrame cts;
    ASSERT_TRUE(HearControl(kEtpCm, 0, &cts));
    EXPECT_EQ(cts.data[0], kEtpCts);
    EXPECT_EQ(Le(cts, 2, 3), 1u);
    m_peer->Send(Id(7, kEtpCm, kServer, kClient), {kAbort, 1, 0xFF, 0xFF, 0xFF, 0x00, 0xAA, 0x00});

    // One byte more is refused at once, before any data is sent.
    m_heard.clear();
    SendEtpRts(kISOFSLargestRequest + 1, kRequestPgn);
    CanWireFrame refused;
    ASSERT_TRUE(HearControl(kEtpCm, 0, &refused));
    EXPECT_EQ(refused.data[0], kAbort);
    EXPECT_EQ(Le(refused, 5, 3), kRequestPgn);

    // Another PGN's message never reaches the queue, however it ends.
    m_heard.clear();
    SendEtpRts(1786, kAnswerPgn);
    SendEtpWindows(Pattern(1786, 0x22), kAnswerPgn);
    SendFrame(6, kServer, kClient, kMarker);
    got = NextRequest();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), kMarker);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(FileServerBinding, AnAnswerOfAFullChunkGoesWithoutATableEntry)
{
    StartServer();
    const Bytes answer = Pattern(1785, 0x40);
    Answer(ClientNode(), answer);
    EXPECT_EQ(ISOFSBindingPendingAnswers(), 0u);
    CanWireFrame rts;
    ASSERT_TRUE(HearControl(kTpCm, kTpRts, &rts));
    EXPECT_EQ(Le(rts, 1, 2), 1785u);
    EXPECT_EQ(rts.data[3], 255);
    EXPECT_EQ(Le(rts, 5, 3), kAnswerPgn);
    m_heard.clear();
    m_peer->Send(Id(7, kTpCm, kServer, kClient), {kTpCts, 255, 1, 0xFF, 0xFF, 0x00, 0xAB, 0x00});
    ASSERT_TRUE(Hear([&](const std::vector<CanWireFrame>&) { return Heard(kTpDt) == 255; }));
    EXPECT_EQ(HeardData(kTpDt), answer);
}

TEST_F(FileServerBinding, ALongerAnswerIsFetchedChunkByChunkFromItsEntry)
{
    StartServer();
    const Bytes answer = Pattern(1786, 0x50);
    Answer(ClientNode(), answer);
    EXPECT_EQ(ISOFSBindingPendingAnswers(), 1u);
    CanWireFrame rts;
    ASSERT_TRUE(HearControl(kEtpCm, kEtpRts, &rts));
    EXPECT_EQ(Le(rts, 1, 4), 1786u);
    EXPECT_EQ(Le(rts, 5, 3), kAnswerPgn);

    // Chunk 0: the first 1785 bytes; the entry stays for the last one.
    Bytes got;
    const auto window = [&](std::uint32_t next, std::uint8_t packets) {
        m_heard.clear();
        m_peer->Send(Id(7, kEtpCm, kServer, kClient), {kEtpCts, packets, std::uint8_t(next), std::uint8_t(next >> 8),
                                                       std::uint8_t(next >> 16), 0x00, 0xAB, 0x00});
        ASSERT_TRUE(Hear([&](const std::vector<CanWireFrame>&) { return Heard(kEtpDt) == packets; }));
        CanWireFrame dpo;
        ASSERT_TRUE(HearControl(kEtpCm, kEtpDpo, &dpo));
        EXPECT_EQ(dpo.data[1], packets);
        EXPECT_EQ(Le(dpo, 2, 3), next - 1);
        const Bytes window = HeardData(kEtpDt);
        got.insert(got.end(), window.begin(), window.end());
    };
    window(1, 255);
    EXPECT_EQ(ISOFSBindingPendingAnswers(), 1u);
    window(256, 1);
    EXPECT_EQ(ISOFSBindingPendingAnswers(), 0u);
    got.resize(answer.size());
    EXPECT_EQ(got, answer);
    m_peer->Send(Id(7, kEtpCm, kServer, kClient), {kEtpEoma, 0xFA, 0x06, 0x00, 0x00, 0x00, 0xAB, 0x00});
    Passes();
}

TEST_F(FileServerBinding, AnExtendedSendToAClientWithoutAPendingAnswerGetsNoData)
{
    StartServer();
    // A long answer waits for another client: nothing of it goes to this one.
    Claim(0x82, {0x54, 0x4F, 0x20, 0x55, 0x00, 0x82, 0x02, 0xA0});
    Passes();
    const std::uint8_t other = ISOFindNodeByAddress(0x82, kBus, 0);
    ASSERT_NE(other, ISO_NO_NODE);
    Answer(other, Pattern(2000, 0x60));
    m_heard.clear();
    const Bytes stray = Pattern(2000, 0x70);
    ASSERT_EQ(ISOSendPGN(7, kAnswerPgn, kClient, stray.data(), std::uint32_t(stray.size()), ISOFSBindingNode()), 0u);
    CanWireFrame rts;
    ASSERT_TRUE(HearControl(kEtpCm, kEtpRts, &rts));
    m_heard.clear();
    m_peer->Send(Id(7, kEtpCm, kServer, kClient), {kEtpCts, 255, 1, 0, 0, 0x00, 0xAB, 0x00});
    Passes();
    // The session ends by the sender's time-out without a data packet.
    ASSERT_TRUE(Hear(
        [](const std::vector<CanWireFrame>& frames) {
            return std::any_of(frames.begin(), frames.end(), [](const CanWireFrame& f) {
                return PgnOf(f) == kEtpCm && DestinationOf(f) == kClient && f.data[0] == kAbort;
            });
        },
        100));
    EXPECT_EQ(Heard(kEtpDt), 0u);
    EXPECT_EQ(ISOFSBindingPendingAnswers(), 1u) << "the other client's answer still waits";
}

TEST_F(FileServerBinding, WithItsAddressTakenTheServerClaimsTheNextFreeOne)
{
    // A stronger NAME holds 0xF8 and defends it against every other claim.
    m_peer->SetResponder([](VirtualCanPeer& self, const CanWireFrame& heard) {
        if (PgnOf(heard) == 0xEE00 && SourceOf(heard) == kServer &&
            !std::equal(kStrongName.begin(), kStrongName.end(), heard.data.begin()))
            self.Send(Id(6, 0xEE00, 0xFF, kServer), std::span<const std::uint8_t>(kStrongName));
    });
    Initialize();
    m_peer->SetResponder(nullptr);
    // 249 and 250 are kept for others by the network's rules.
    const std::uint8_t next = 0xFB;
    EXPECT_EQ(ISOFSBindingAddress(), next);
    EXPECT_EQ(ISOGetNodeAddress(ISOFSBindingNode()), next);
    EXPECT_NE(testsupport::HistoryText(ISOFSCommLog()).find("ISO TaskController AddressClaim error: Try again with "
                                                           "address 0xfb."),
              std::string::npos)
        << testsupport::HistoryText(ISOFSCommLog());

    // Requests come to the new address.
    Claim(kClient, kClientName);
    Passes();
    ASSERT_TRUE(ISOFSBindingStart(true));
    SendFrame(6, next, kClient, kMarker);
    const auto got = NextRequest();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), kMarker);
}

}  // namespace
