// The task controller's node on the program's stack, on the virtual bus and a
// hand-stepped clock, against a working set made of raw frames: which
// messages and transfers reach the task's queue, and how they arrive.
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "ISOBUSHandler/TC_ISOBUSHandler.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::WaitFor;

constexpr std::uint8_t kServer = 0xF7;
constexpr std::uint8_t kClient = 0x85;
constexpr std::uint8_t kBus = 1;
constexpr std::uint32_t kProcessData = 0xCB00;
constexpr std::uint32_t kMaster = 0xFE0D;

// Connection management and data of the extended transport protocol
// (ISO 11783-3) with their control bytes.
constexpr std::uint32_t kEtpCm = 0xC800;
constexpr std::uint32_t kEtpDt = 0xC700;
constexpr std::uint8_t kEtpRts = 20;
constexpr std::uint8_t kEtpCts = 21;
constexpr std::uint8_t kEtpDpo = 22;
constexpr std::uint8_t kEtpEoma = 23;
constexpr std::uint8_t kAbort = 255;

// Builds the 29-bit identifier. A group sent to one node has its low byte replaced by the
// destination: Id(3, 0xCB00, 0xF7, 0x85) gives 0x0CCBF785. A group whose middle byte is 0xF0 or
// more keeps its low byte, and the destination is ignored: Id(7, 0xFE0D, 0xF7, 0x85) gives
// 0x1CFE0D85.
std::uint32_t Id(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, std::uint8_t source)
{
    if ((pgn & 0xFF00) >= 0xF000)  // a group of its own, to everyone
        return std::uint32_t(priority) << 26 | (pgn & 0x3FFFF) << 8 | source;
    return std::uint32_t(priority) << 26 | (pgn & 0x3FF00) << 8 | std::uint32_t(destination) << 8 | source;
}

// Drops the low byte, where the destination sits, so it suits only groups sent to one node. A
// frame of 0xFE0D would read as 0xFE00 here.
std::uint32_t PgnOf(const CanWireFrame& f) { return (f.id >> 8) & 0x3FF00; }
std::uint8_t DestinationOf(const CanWireFrame& f) { return std::uint8_t(f.id >> 8); }
std::uint8_t SourceOf(const CanWireFrame& f) { return std::uint8_t(f.id); }

// Reads a little-endian field, taking the highest byte first: 0x88, 0x13, 0, 0 gives 0x1388, which
// is 5000.
std::uint32_t Le(const CanWireFrame& f, int from, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | f.data[std::size_t(from + i)];
    return v;
}

// Test data that shows a misplaced block. With i * 7 alone the bytes would repeat every 256. The i
// / 251 term shifts them further, so data copied to an offset wrong by 256 no longer matches.
Bytes Pattern(std::size_t length, std::uint8_t seed)
{
    Bytes b(length);
    for (std::size_t i = 0; i < length; ++i)
        b[i] = std::uint8_t(seed + i * 7 + i / 251);
    return b;
}

constexpr std::array<std::uint8_t, 8> kClientName = {0x11, 0x22, 0x20, 0x55, 0x00, 0x82, 0x06, 0xA0};

// CanAddress 247 is kServer in decimal. The quit test searches for the exact text
// "SelfConfigurable = 1" and replaces its 20 characters, so keep the spelling and the spaces.
const std::string kSettings = "[ISOTaskController]\nSelfConfigurable = 1\nIndustryGroup = 2\nVehicleSystem = 0\n"
                              "VehicleSystemInstance = 0\nFunction = 130\nEcuInstance = 0\nManufacturerCode = 33\n"
                              "CanNode = 1\nCanAddress = 247\n";

// Process data "request value" of DDI 0x0074, element 1: a whole message.
const Bytes kMarker = {0x12, 0x00, 0x74, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};

// Brings up the settings, the CAN service and the stack around one handler. The tests play the
// client by sending raw frames through m_peer, and the task by reading m_queue. Bus time moves
// only when a test steps the clock, so a test that waits for a time-out must advance it itself.
class TaskControllerHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        testsupport::WriteFileBytes(
            FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm")),
            kSettings);
        // The settings are read only now, because the data root and the file beneath it must be in
        // place first.
        NetworkSettingsReset();
        ASSERT_EQ(NetworkSettingsInit(), 1u);
        GetSyncComponent();
        SyncComponent::SetQuitRequested(false);
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        // The message size must be that of TCPointerMessage: the readers below compare the
        // received length with it and treat any other result as no message.
        m_queue = MsgQCreate(64, sizeof(TCPointerMessage));
        ASSERT_NE(m_queue, 0u);
        m_peer = std::make_unique<VirtualCanPeer>(kBus);
        m_handler = std::make_unique<TC_ISOBUSHandler>();
    }

    void TearDown() override
    {
        // The handler is missing when an assertion ended SetUp early, and TearDown still runs
        // then.
        if (m_handler)
            m_handler->Unregister();
        // The stack goes down while the handler object still exists, after the handler has given
        // up its registrations.
        ISOShutdownStack();
        m_handler.reset();
        CANControllerStop();
        m_peer.reset();
        // Draining the queue frees the records still in it, as each queued pointer is the only
        // owner of its record. It has to happen before the queue is deleted.
        Messages();
        MsgQDelete(m_queue);
        NetworkSettingsReset();
        SyncComponent::SetQuitRequested(false);
    }

    static SteppedClock& Clock() { return testsupport::SteppedTimerClock(); }

    // Lets the stack work through what was just sent or became due. Waiting for two passes rather
    // than one allows for a pass that was already under way at the call.
    static void Passes()
    {
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }

    // The claim is waited for on the time base: the set-up runs on a thread
    // of its own while time moves on.
    void Initialize()
    {
        std::atomic<bool> done{false};
        // Starts as a failure, so that the 0 expected below can only come from the call itself.
        std::uint32_t status = 1;
        std::thread caller([&] {
            status = m_handler->Initialize(m_queue);
            done = true;
        });
        const bool returned = WaitFor([&] {
            Clock().Advance(10);
            Passes();
            return done.load();
        });
        // If the claim never comes, the quit request ends the wait inside the handler. Without it
        // the join below would block for ever.
        if (!returned)
            SyncComponent::SetQuitRequested(true);
        // The join comes before the assertions: leaving the function with a joinable thread would
        // terminate the program, and status may be read only once its writer has finished.
        caller.join();
        ASSERT_TRUE(returned);
        ASSERT_EQ(status, 0u);
    }

    // Ends with a claimed server, a client the stack knows and the handler registered. The client
    // announces itself with an address claim (0xEE00 to everyone, its NAME as data), because
    // messages from an address nobody claimed are not forwarded.
    void StartServer()
    {
        Initialize();
        m_peer->Send(Id(6, 0xEE00, 0xFF, kClient), std::span<const std::uint8_t>(kClientName));
        Passes();
        ASSERT_NE(ClientNode(), ISO_NO_NODE);
        // A cold boot, so the handler registers without claiming a second time.
        ASSERT_TRUE(m_handler->Register(true));
        // Throws away the frames of the set-up, so that HearControl sees only answers to what the
        // test sends.
        m_peer->TakeAll();
    }

    // Gives the stack's node number for the client, not its address 0x85. Forwarded messages carry
    // this number as their source.
    std::uint8_t ClientNode() const { return ISOFindNodeByAddress(kClient, kBus, 0); }

    void SendFrame(std::uint32_t pgn, std::uint8_t source, const Bytes& data, std::uint8_t priority = 3)
    {
        m_peer->Send(Id(priority, pgn, kServer, source), std::span<const std::uint8_t>(data));
    }

    // The next connection-management frame from the server to the client.
    bool HearControl(CanWireFrame* out, std::uint32_t stepMs = 0)
    {
        // Each try takes all frames heard so far, and those behind the match in the same batch are
        // lost. Call it once for each answer expected, before provoking the next. With stepMs 0
        // time stands still, so an answer that depends on a time-out needs a step.
        return WaitFor([&] {
            Clock().Advance(stepMs);
            Passes();
            for (const CanWireFrame& f : m_peer->TakeAll())
                if (SourceOf(f) == kServer && DestinationOf(f) == kClient && PgnOf(f) == kEtpCm) {
                    *out = f;
                    return true;
                }
            return false;
        });
    }

    // Announces an extended transfer: the size in bytes 1 to 4 and the group in bytes 5 to 7, both
    // little-endian. 5000 bytes of 0xCB00 become 20, 0x88, 0x13, 0, 0, 0x00, 0xCB, 0x00.
    void SendRts(std::uint32_t size, std::uint32_t pgn)
    {
        m_peer->Send(Id(7, kEtpCm, kServer, kClient),
                     {kEtpRts, std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
                      std::uint8_t(size >> 24), std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)});
    }

    // Answers one clear to send with its offset and packets; the number of
    // bytes the window carried.
    std::size_t SendWindow(const CanWireFrame& cts, const Bytes& message, std::uint32_t pgn)
    {
        // The server names how many packets it will take and the next packet's number, counted
        // from 1, while the offset sent back counts the packets before it. In the second window of
        // the 5000-byte pool the next packet is 256, so the offset is 255 and the data goes on at
        // byte 255 * 7 = 1785.
        const std::uint32_t count = cts.data[1];
        const std::uint32_t offset = Le(cts, 2, 3) - 1;
        m_peer->Send(Id(7, kEtpCm, kServer, kClient),
                     {kEtpDpo, std::uint8_t(count), std::uint8_t(offset), std::uint8_t(offset >> 8),
                      std::uint8_t(offset >> 16), std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)});
        // Sequence numbers start again at 1 in each window, and only the offset tells the windows
        // apart. They fit one byte because a window has at most 255 packets.
        for (std::uint32_t seq = 1; seq <= count; ++seq) {
            std::array<std::uint8_t, 8> p;
            p.fill(0xFF);
            p[0] = std::uint8_t(seq);
            // Places past the end of the message keep their 0xFF filling. Packet 205 of the pool's
            // third window starts at byte 3570 + 204 * 7 = 4998, so it carries two bytes of data
            // and five of filling.
            for (std::size_t i = 0; i < 7; ++i)
                if (const std::size_t at = offset * 7 + (seq - 1) * 7 + i; at < message.size())
                    p[1 + i] = message[at];
            m_peer->Send(Id(7, kEtpDt, kServer, kClient), std::span<const std::uint8_t>(p));
        }
        // The filling does not count: the third window has 5000 - 3570 = 1430 bytes left, even
        // though its packets have room for more.
        return std::min<std::size_t>(count * 7, message.size() - offset * 7);
    }

    // Takes what is in the queue now, without waiting, and becomes the owner of the records. An
    // empty result proves something only after the stack has had time to work, so callers first
    // run Passes or wait for a later message.
    std::vector<std::unique_ptr<ISOProcessDataMessage>> Messages()
    {
        std::vector<std::unique_ptr<ISOProcessDataMessage>> messages;
        TCPointerMessage msg{};
        while (MsgQReceive(m_queue, &msg, sizeof msg, 0) == int(sizeof msg)) {
            EXPECT_EQ(msg.BasicMessage.Header.MessageType, MT_TC_ISO_MESSAGE_RECEIVED);
            ISOProcessDataMessage* p = nullptr;
            std::memcpy(&p, msg.Object, sizeof p);
            messages.emplace_back(p);
        }
        return messages;
    }

    // Waits for one message and returns null when none arrives in time, so callers check the
    // result before reading it.
    std::unique_ptr<ISOProcessDataMessage> NextMessage()
    {
        TCPointerMessage msg{};
        const bool got = WaitFor([&] {
            Passes();
            return MsgQReceive(m_queue, &msg, sizeof msg, 0) == int(sizeof msg);
        });
        ISOProcessDataMessage* p = nullptr;
        if (got)
            std::memcpy(&p, msg.Object, sizeof p);
        return std::unique_ptr<ISOProcessDataMessage>(p);
    }

    static Bytes DataOf(const ISOProcessDataMessage& m) { return Bytes(m.GetData(), m.GetData() + m.dataLength); }

    // Declared first and therefore destroyed last: the directory outlasts the other members.
    testsupport::TempDir m_root{"tc-handler"};
    // Captures what the program prints. The quit test searches this text for the handler's log
    // lines.
    testsupport::OutputCapture m_quiet;
    std::uint32_t m_queue = 0;
    std::unique_ptr<VirtualCanPeer> m_peer;
    std::unique_ptr<TC_ISOBUSHandler> m_handler;
};

TEST_F(TaskControllerHandler, ClaimsF7WithTheTaskControllersName)
{
    Initialize();
    EXPECT_EQ(TC_ISOBUSHandler::Address(), kServer);
    EXPECT_EQ(ISOGetNodeAddress(TC_ISOBUSHandler::Node()), kServer);
    ISO_NAME name{};
    ASSERT_EQ(ISOGetNodeNAME(TC_ISOBUSHandler::Node(), &name), 0u);
    EXPECT_EQ(ISODecodeNAME(name).function, 130u);
    // The value kept by the settings is compared with the node number, not with the bus address
    // 0xF7.
    EXPECT_EQ(NetworkSettingsGetClaimedAddress(NS_ISO_TASK_CONTROLLER), TC_ISOBUSHandler::Node());
}

TEST_F(TaskControllerHandler, OnlyWholeMessagesFromKnownPeersAreForwarded)
{
    StartServer();
    struct Case {
        const char* what;
        std::uint8_t source;
        Bytes data;
    };
    // The last two have the full 8 bytes and differ from kMarker in their last byte, so one let
    // through by mistake could not pass for the marker.
    const Case ignored[] = {
        {"of 7 bytes", kClient, {0x12, 0x00, 0x74, 0x00, 0xFF, 0xFF, 0xFF}},
        {"from an address nobody claimed", 0x90, {0x12, 0x00, 0x74, 0x00, 0xFF, 0xFF, 0xFF, 0x01}},
        {"from the server's own address", kServer, {0x12, 0x00, 0x74, 0x00, 0xFF, 0xFF, 0xFF, 0x02}},
    };
    // A dropped message leaves nothing to wait for, so a good one is sent after it. If the marker
    // is the first to arrive and the queue is then empty, the one before it was dropped.
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.what);
        SendFrame(kProcessData, c.source, c.data);
        SendFrame(kProcessData, kClient, kMarker);
        const auto first = NextMessage();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(DataOf(*first), kMarker);
        EXPECT_TRUE(Messages().empty());
    }

    // An object-pool transfer is as long as what it carries, even nothing:
    // the engine must see it to answer it.
    for (const Bytes& transfer : {Bytes{0x61}, Bytes{0x61, 'D', 'V', 'C'}}) {
        SendFrame(kProcessData, kClient, transfer);
        const auto got = NextMessage();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(DataOf(*got), transfer);
    }

    // Whole messages of each group come with the sender's node, the priority
    // and the group.
    struct Served {
        std::uint32_t pgn;
        std::uint8_t priority;
    };
    // The pattern's seed is the low byte of the group (0x00, 0x0D, 0x0C), so the three payloads
    // differ. The two working set groups go to everyone, and only process data is addressed to the
    // server.
    for (const Served s : {Served{kProcessData, 5}, Served{kMaster, 7}, Served{0xFE0C, 7}}) {
        SCOPED_TRACE(s.pgn);
        SendFrame(s.pgn, kClient, Pattern(8, std::uint8_t(s.pgn)), s.priority);
        const auto got = NextMessage();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(DataOf(*got), Pattern(8, std::uint8_t(s.pgn)));
        EXPECT_EQ(got->source, ClientNode());
        EXPECT_EQ(got->priority, s.priority);
        EXPECT_EQ(got->pgn, s.pgn);
    }

    // Unregistered, nothing more comes.
    m_handler->Unregister();
    // Nothing can follow as a marker here, since the handler no longer listens, so the stack's
    // passes set the length of the wait.
    SendFrame(kProcessData, kClient, kMarker);
    Passes();
    Passes();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TaskControllerHandler, A5000BytePoolArrivesInThreeBlocksAndIsForwardedOnce)
{
    StartServer();
    const Bytes pool = Pattern(5000, 0x61);
    SendRts(5000, kProcessData);
    std::vector<std::size_t> blocks;
    // Each turn answers one clear to send with one window of packets. The loop ends with the
    // end-of-message acknowledgement, which repeats the full size.
    for (;;) {
        CanWireFrame answer;
        ASSERT_TRUE(HearControl(&answer));
        if (answer.data[0] != kEtpCts) {
            ASSERT_EQ(answer.data[0], kEtpEoma);
            EXPECT_EQ(Le(answer, 1, 4), 5000u);
            break;
        }
        // Nothing reaches the task before the last block.
        EXPECT_TRUE(Messages().empty());
        // The transfer counts from its announcement, so this holds on the first turn too, before
        // any data was sent.
        EXPECT_EQ(TC_ISOBUSHandler::TransfersInProgress(), 1u);
        blocks.push_back(SendWindow(answer, pool, kProcessData));
    }
    EXPECT_EQ(blocks, (std::vector<std::size_t>{1785, 1785, 1430}));
    auto got = NextMessage();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), pool);
    EXPECT_EQ(got->source, ClientNode());
    EXPECT_EQ(got->pgn, kProcessData);
    EXPECT_EQ(TC_ISOBUSHandler::TransfersInProgress(), 0u);
    // Were the pool forwarded twice, the second copy would arrive ahead of this marker.
    SendFrame(kProcessData, kClient, kMarker);
    got = NextMessage();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), kMarker) << "the pool came once";
}

TEST_F(TaskControllerHandler, TransfersTooLargeOrOfAnotherGroupAreRefused)
{
    StartServer();
    // The largest message is taken: its first window is cleared.
    SendRts(TC_ISOBUSHandler::kLargestMessage, kProcessData);
    CanWireFrame answer;
    ASSERT_TRUE(HearControl(&answer));
    EXPECT_EQ(answer.data[0], kEtpCts);
    EXPECT_EQ(Le(answer, 2, 3), 1u);
    // The client gives up the accepted transfer, so that the next request does not meet one still
    // open. The last three bytes name the group, 0xCB00.
    m_peer->Send(Id(7, kEtpCm, kServer, kClient), {kAbort, 1, 0xFF, 0xFF, 0xFF, 0x00, 0xCB, 0x00});
    Passes();

    // One byte more is refused at once.
    SendRts(TC_ISOBUSHandler::kLargestMessage + 1, kProcessData);
    // No time passes while waiting here, so this abort is a direct answer to the 1048576 bytes
    // announced and not a time-out.
    ASSERT_TRUE(HearControl(&answer));
    EXPECT_EQ(answer.data[0], kAbort);
    EXPECT_EQ(Le(answer, 5, 3), kProcessData);

    // Another group's transfer is never cleared: it ends with an abort once
    // the wait for the receiver runs out.
    SendRts(2000, 0xCA00);
    // Each try moves the clock on by 100 ms, since this abort comes only when a time-out expires.
    ASSERT_TRUE(HearControl(&answer, 100));
    EXPECT_EQ(answer.data[0], kAbort);
    EXPECT_EQ(Le(answer, 5, 3), 0xCA00u);
    SendFrame(kProcessData, kClient, kMarker);
    const auto got = NextMessage();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), kMarker);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TaskControllerHandler, ASecondTransferFromOneSenderDiscardsTheFirst)
{
    StartServer();
    SendRts(4000, kProcessData);
    CanWireFrame answer;
    ASSERT_TRUE(HearControl(&answer));
    ASSERT_EQ(answer.data[0], kEtpCts);
    SendWindow(answer, Pattern(4000, 0x10), kProcessData);
    ASSERT_TRUE(HearControl(&answer));
    ASSERT_EQ(answer.data[0], kEtpCts);
    // The sender gives up half way and starts again with another message.
    m_peer->Send(Id(7, kEtpCm, kServer, kClient), {kAbort, 1, 0xFF, 0xFF, 0xFF, 0x00, 0xCB, 0x00});
    Passes();
    // The abort does not take the transfer off the handler's count. Its buffer stays until the
    // same sender announces the next one, which takes its place.
    EXPECT_EQ(TC_ISOBUSHandler::TransfersInProgress(), 1u);
    // 1800 bytes need a second window of 15 bytes after the first 1785. The other seed makes any
    // leftover of the first message visible.
    const Bytes second = Pattern(1800, 0x20);
    SendRts(1800, kProcessData);
    for (;;) {
        ASSERT_TRUE(HearControl(&answer));
        if (answer.data[0] != kEtpCts)
            break;
        SendWindow(answer, second, kProcessData);
    }
    const auto got = NextMessage();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DataOf(*got), second);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(TC_ISOBUSHandler::TransfersInProgress(), 0u);
}

// A block the stack hands over that would pass the end announced drops the
// transfer instead of writing past its buffer.
TEST_F(TaskControllerHandler, ABlockPassingTheAnnouncedEndDropsTheTransfer)
{
    StartServer();
    // The callbacks are called directly, without frames on the bus, so that the block sizes can
    // contradict the announcement.
    TC_ISOBUSHandler::OnMultiPacketRequest(ISO_DIRECTION_RECEIVE, kProcessData, 2000, kClient);
    ASSERT_EQ(TC_ISOBUSHandler::TransfersInProgress(), 1u);
    const Bytes block = Pattern(1785, 0x33);
    CANFrame frame{};
    frame.sourceAddress = kClient;
    // This field carries the handler's node number here, not the bus number kBus.
    frame.bus = TC_ISOBUSHandler::Node();
    frame.pgn = kProcessData;
    frame.dataLength = 1785;
    TC_ISOBUSHandler::OnMultiPacketData(ISO_DIRECTION_RECEIVE, block.data(), &frame, 1, 2);
    EXPECT_EQ(TC_ISOBUSHandler::TransfersInProgress(), 1u);
    // After the first block 2000 - 1785 = 215 bytes are left, and this one brings 1785 again.
    TC_ISOBUSHandler::OnMultiPacketData(ISO_DIRECTION_RECEIVE, block.data(), &frame, 2, 2);
    EXPECT_EQ(TC_ISOBUSHandler::TransfersInProgress(), 0u);
    Passes();
    EXPECT_TRUE(Messages().empty());
}

// A NAME that cannot move on waits for its claim until the program quits,
// telling every 2 s that it still waits.
TEST_F(TaskControllerHandler, AQuitEndsTheWaitForAClaimThatKeepsFailing)
{
    std::string fixed = kSettings;
    fixed.replace(fixed.find("SelfConfigurable = 1"), 20, "SelfConfigurable = 0");
    testsupport::WriteFileBytes(
        FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm")), fixed);
    // SetUp has already read the self-configurable settings, so they are dropped and read again
    // from the new file.
    NetworkSettingsReset();
    ASSERT_EQ(NetworkSettingsInit(), 1u);
    // A stronger NAME holds 0xF7 and defends it.
    constexpr std::array<std::uint8_t, 8> kStrongName = {0x01, 0, 0, 0, 0, 0, 0, 0};
    // NAMEs compare as little-endian numbers and the lower one wins, so this NAME, the number 1,
    // beats the server's. Each claim the server makes for 0xF7 is answered with a claim of the
    // same address. The comparison passes over claims that carry the strong NAME itself.
    m_peer->SetResponder([&](VirtualCanPeer& self, const CanWireFrame& heard) {
        if (PgnOf(heard) == 0xEE00 && SourceOf(heard) == kServer &&
            !std::equal(kStrongName.begin(), kStrongName.end(), heard.data.begin()))
            self.Send(Id(6, 0xEE00, 0xFF, kServer), std::span<const std::uint8_t>(kStrongName));
    });
    std::atomic<bool> done{false};
    // Starts as success, so that the non-zero status expected below must come from the call.
    std::uint32_t status = 0;
    std::thread caller([&] {
        status = m_handler->Initialize(m_queue);
        done = true;
    });
    // The wait goes on past the 2 s of the first line about it.
    EXPECT_TRUE(WaitFor([&] {
        Clock().Advance(10);
        Passes();
        return m_quiet.Text().find("Task Controller Error: still no address claimed at 0xf7") != std::string::npos;
    }));
    EXPECT_FALSE(done.load());
    SyncComponent::SetQuitRequested(true);
    // Time has to go on here, because the handler's wait runs on the stepped clock and notices the
    // quit only when it wakes.
    EXPECT_TRUE(WaitFor([&] {
        Clock().Advance(50);
        return done.load();
    }));
    caller.join();
    // The responder refers to locals of this test, so it must be gone before they are.
    m_peer->SetResponder(nullptr);
    EXPECT_NE(status, 0u);
    EXPECT_EQ(TC_ISOBUSHandler::Address(), kServer) << "a NAME that cannot move on keeps its address";
    EXPECT_NE(m_quiet.Text().find("ISO TaskController AddressClaim error: Try again with address 0xf7."),
              std::string::npos);
}

}  // namespace
