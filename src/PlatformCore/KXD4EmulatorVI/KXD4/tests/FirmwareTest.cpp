#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Board/Board.hpp"
#include "Board/BoardSim.hpp"
#include "CCDServ/CCDServ.hpp"
#include "KXD4/FwRelay.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwInfo.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwTexts.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWindows.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "ImageFixture.hpp"
#include "LanguageFolder.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The stepped clock of these tests: time moves only when a test steps it,
// and every 131 ms it crossed signals the tick event once.
struct SteppedHal {
    static inline std::uint32_t now = 0;
    static inline std::uint32_t nextTick = 0;
    static inline bool signalled = false;
    static inline std::uint32_t pauses = 0;
    static inline std::function<void()> onPause;
    // The waits asked for; while sleeping is set, a wait moves the clock.
    static inline std::vector<std::uint32_t> waits;
    static inline bool sleeping = false;
    // How late the timer signals each tick after its 131 ms.
    static inline std::uint32_t lateness = 0;

    static void Reset(std::uint32_t start)
    {
        now = start;
        nextTick = start + 131;
        signalled = false;
        pauses = 0;
        onPause = nullptr;
        waits.clear();
        sleeping = false;
        lateness = 0;
    }
    static void Advance(std::uint32_t ms)
    {
        now += ms;
        while (now >= nextTick + lateness) {
            signalled = true;
            nextTick += 131;
        }
    }
};

const KXD4Hal kStepped{
    [] { return SteppedHal::now; },
    [](std::uint32_t waitMs) {
        SteppedHal::waits.push_back(waitMs);
        // A waiting clock runs until the wait ends or the tick comes.
        if (SteppedHal::sleeping && !SteppedHal::signalled)
            SteppedHal::Advance(std::min(waitMs, SteppedHal::nextTick + SteppedHal::lateness - SteppedHal::now));
        const bool was = SteppedHal::signalled;
        SteppedHal::signalled = false;
        return was;
    },
    []() -> std::uint32_t {
        SteppedHal::nextTick = SteppedHal::now + 131;
        SteppedHal::signalled = false;
        return 0;
    },
    [] {},
    [](std::uint32_t) {
        ++SteppedHal::pauses;
        if (SteppedHal::onPause)
            SteppedHal::onPause();
    },
    [] { return true; },
};

struct McCall {
    bool show;
    std::uint8_t kind;
    std::uint16_t value;
};
std::vector<McCall> g_mcCalls;

class FirmwareTest : public ImageFixture {
protected:
    void SetUp() override
    {
        ImageFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Queues: the CCD receive queue, the tone task's.
        OSWrapperInit();
        ASSERT_EQ(EeBulkErase(), 0);
        EeInit();
        NRVReset();
        FwReset();
        RingsResetAll();
        SteppedHal::Reset(5000);
        NRVSetHal(&kStepped);
        g_mcCalls.clear();
        NRVHost host;
        host.messageCenterAlarm = [](bool show, std::uint8_t kind, std::uint16_t value) {
            g_mcCalls.push_back({show, kind, value});
        };
        NRVSetHost(host);
        NRV().video.reset(new std::uint8_t[kKXD4VideoBytes]());
        HalStartTicks();
    }
    void TearDown() override
    {
        NRVCleanup();
        NRVSetHal(nullptr);
        NRVSetHost({});
        NRVReset();
        ImageFixture::TearDown();
    }

    // The firmware started as the main task starts it, ready to send.
    void Start()
    {
        testsupport::OutputCapture quiet;
        FwInit();
        Rings().addressClaimed = true;
    }
    // Passes with the clock stepped by step ms before each, for ms in all.
    void Run(std::uint32_t ms, std::uint32_t step = 11)
    {
        for (std::uint32_t done = 0; done < ms; done += step) {
            SteppedHal::Advance(step);
            ASSERT_TRUE(FwPass());
        }
    }
    // The frame records waiting in the transmit ring, oldest first.
    std::vector<CanOutgoing> Queued()
    {
        std::vector<CanOutgoing> out;
        const RingState::Ring& ring = Rings().rings[kTxRing];
        std::uint32_t at = ring.read.load();
        while (at != ring.write.load()) {
            CanOutgoing frame;
            EXPECT_TRUE(CanDecodeRecord(ring.start + at, frame));
            out.push_back(frame);
            at += ring.start[at];
            if (ring.size - 1 - at <= 14)
                at = 0;
        }
        return out;
    }
    static Bytes DataOf(const CanOutgoing& frame) { return Bytes(frame.data, frame.data + frame.length); }
    std::vector<std::array<std::uint8_t, 3>> History() const
    {
        std::vector<std::array<std::uint8_t, 3>> out;
        for (std::uint32_t i = Rings().historyRead; i != Rings().historyWrite; i = (i + 1) % 12)
            out.push_back(Rings().history[i]);
        return out;
    }
};

// --- Pacing and the scheduler ---

TEST_F(FirmwareTest, TicksPaceTheFramesAndTheJobsRunAtTheirPeriods)
{
    Start();
    // Each tick advances the frame counter by 4.
    for (std::uint16_t tick = 1; tick <= 3; ++tick) {
        Run(131);
        EXPECT_EQ(NRV().frameCounter, 4 * tick) << "after tick " << tick;
    }
    const FwState before = Fw();
    // 128 ticks more.
    Run(128 * 131);
    const FwState& after = Fw();
    const std::uint32_t frames = 128 * 4;
    EXPECT_NEAR(double(after.frameJobRuns - before.frameJobRuns), frames / 2.0, 1);
    EXPECT_NEAR(double(after.frame16Runs - before.frame16Runs), frames / 16.0, 1);
    EXPECT_NEAR(double(after.tickChainRuns - before.tickChainRuns), 128 / 2.0, 1);
    EXPECT_NEAR(double(after.linkWatchRuns - before.linkWatchRuns), 128 / 4.0, 1);
    EXPECT_NEAR(double(after.secondJobRuns - before.secondJobRuns), 128 / 8.0, 1);
    EXPECT_NEAR(double(after.statusJobRuns - before.statusJobRuns), 128 / 32.0, 1);
    EXPECT_NEAR(double(after.slowJobRuns - before.slowJobRuns), 128 / 64.0, 1);
    // The first status job brought the firmware from mode 0 to 3.
    EXPECT_EQ(after.mode, 3);
}

// An idle firmware sleeps from one frame edge to the next: the scheduler
// sees every frame and tick while the loop wakes about 30 times a second,
// also when the timer signals its ticks a little late.
TEST_F(FirmwareTest, AnIdleLoopWaitsForTheNextFrameEdgeOrTick)
{
    Start();
    // Past the first status job, which brings RUN and draws its page.
    Run(6000);
    for (const std::uint32_t lateness : {0u, 3u}) {
        SCOPED_TRACE(lateness);
        SteppedHal::lateness = lateness;
        SteppedHal::waits.clear();
        SteppedHal::sleeping = true;
        const std::uint16_t frames = NRV().frameCounter;
        const std::uint32_t jobs = Fw().frameJobRuns;
        const std::uint32_t start = SteppedHal::now;
        int passes = 0;
        while (SteppedHal::now - start < 10000) {
            ASSERT_TRUE(FwPass());
            ++passes;
        }
        EXPECT_LT(passes, 330) << "about 31 wake-ups a second";
        EXPECT_NEAR(double(static_cast<std::uint16_t>(NRV().frameCounter - frames)), 10000.0 * 4 / 131, 2);
        EXPECT_NEAR(double(Fw().frameJobRuns - jobs), 10000.0 * 2 / 131, 2);
        for (std::uint32_t wait : SteppedHal::waits)
            ASSERT_LE(wait, 41u) << "a frame and the room for the tick's lateness";
    }

    // Queued work: a record to send waits only for the gap after the last.
    SteppedHal::waits.clear();
    const std::uint8_t msg[] = {1, 0xAA};
    ASSERT_EQ(CanQueueMessage(6, 0xEF, 128, 0x80, msg), 1);
    NRV().timeMark = SteppedHal::now - 4;
    ASSERT_TRUE(FwPass());
    ASSERT_FALSE(SteppedHal::waits.empty());
    EXPECT_LE(SteppedHal::waits.front(), 6u);
}

TEST_F(FirmwareTest, TwoTicksBetweenPassesCountAsOne)
{
    Start();
    Run(50);
    const std::uint16_t ticks = Fw().tickCounter;
    SteppedHal::Advance(262);
    ASSERT_TRUE(FwPass());
    EXPECT_EQ(Fw().tickCounter, ticks + 4);
}

TEST_F(FirmwareTest, AfterSleepAndWakeEveryJobIsArmedAgainAndTheGroupMessageGoesOut)
{
    Start();
    Run(40 * 131);
    ASSERT_EQ(Fw().mode, 3);
    while (!Queued().empty())
        Run(11);
    ASSERT_TRUE(NRVSleep(true));
    EXPECT_FALSE(NRVSleep(true)) << "a request is pending";
    SteppedHal::onPause = [] {
        EXPECT_TRUE(NRVIsAsleep());
        if (SteppedHal::pauses == 3) {
            EXPECT_TRUE(NRVSleep(false));
        }
    };
    SteppedHal::Advance(11);
    ASSERT_TRUE(FwPass());
    EXPECT_EQ(SteppedHal::pauses, 3u);
    EXPECT_FALSE(NRVIsAsleep());
    EXPECT_EQ(Fw().armed, 0xFFFF);
    EXPECT_EQ(Fw().tickCounter, 0);
    EXPECT_EQ(NRV().frameCounter, 0);
    EXPECT_EQ(Fw().mode, 0);
    const std::vector<CanOutgoing> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].pgn, 0xEF00u);
    EXPECT_EQ(queued[0].destination, 252);
    EXPECT_EQ(queued[0].priority, 4);
    EXPECT_EQ(DataOf(queued[0]), (Bytes{0x4F, 18}));
    // Started over: the second job runs again from its first stage, and
    // the first status job brings back mode 3.
    const std::uint32_t seconds = Fw().secondJobRuns;
    Run(20 * 131);
    EXPECT_GT(Fw().secondJobRuns, seconds);
    EXPECT_EQ(Fw().mode, 3);
}

TEST_F(FirmwareTest, AStopWhileAsleepEndsTheFirmware)
{
    Start();
    Run(131);
    ASSERT_TRUE(NRVSleep(true));
    SteppedHal::onPause = [] { NRVStopFirmware(); };
    SteppedHal::Advance(11);
    EXPECT_FALSE(FwPass());
    EXPECT_EQ(SteppedHal::pauses, 1u);
}

TEST_F(FirmwareTest, AKeyIsTakenOnceAndTheNextThreeFrameJobsDeliverNone)
{
    Start();
    NRVSetPendingKey(5, true);
    NRVSetPendingKey(9, false);
    const std::uint32_t runs = Fw().frameJobRuns;
    while (Fw().frameJobRuns == runs)
        Run(11);
    EXPECT_EQ(Fw().keyIndex, 5);
    EXPECT_EQ(Fw().keyCharacter, 'A');
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t before = Fw().frameJobRuns;
        NRVSetPendingKey(14, true);
        while (Fw().frameJobRuns == before)
            Run(11);
        EXPECT_NE(Fw().keyCharacter, '0') << "frame job " << i;
    }
    const std::uint32_t before = Fw().frameJobRuns;
    NRVSetPendingKey(14, true);
    while (Fw().frameJobRuns == before)
        Run(11);
    EXPECT_EQ(Fw().keyCharacter, '0');
}

TEST_F(FirmwareTest, AModeAboveFourIsResetAndRunsNoHandler)
{
    Start();
    Fw().modeRequest = 5;
    Run(11);
    EXPECT_EQ(Fw().mode, 0);
}

TEST_F(FirmwareTest, TheProgressWordHoldsTheLastTwoStepCodes)
{
    Start();
    Run(11);
    EXPECT_EQ(Fw().progress, 30 << 8 | 31);
}

// --- Receive routing ---

struct RouteCase {
    const char* name;
    std::uint32_t pgn;
    std::uint8_t pduFormat;
    std::uint8_t source;
    std::uint8_t destination;
    std::uint8_t priority;
    bool maker;
    int ring;  // -1 none
};

TEST_F(FirmwareTest, ReceivedMessagesGoToTheirRings)
{
    static const RouteCase kCases[] = {
        {"to the display at priority 6", 0xEF00, 0xEF, 0x26, 128, 6, true, 2},
        {"to the display at priority 3", 0xEF00, 0xEF, 0x26, 128, 3, true, 1},
        {"to another destination", 0xEF00, 0xEF, 0x26, 0x40, 6, true, 0},
        {"global from a non-tractor", 0xEF00, 0xEF, 0x26, 255, 6, true, -1},
        {"proprietary B", 0xFFFF, 0xFF, 0x26, 255, 6, true, 0},
        {"from another maker", 0xEF00, 0xEF, 0x27, 128, 6, false, -1},
    };
    Start();
    for (const RouteCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RingsResetAll();
        for (std::atomic<bool>& maker : makerNodes)
            maker = false;
        makerNodes[c.source] = c.maker;
        const std::uint32_t heard = CanIn().sourceCount.load();
        const std::uint8_t data[] = {0x33, 1, 2, 3, 4, 5, 6, 7};
        CanOnMessage(c.priority, c.destination, c.pduFormat, c.source, data, 8, c.pgn);
        for (int ring = 0; ring < 3; ++ring) {
            const std::uint8_t* record = RingPeek(static_cast<std::size_t>(ring));
            if (ring != c.ring) {
                EXPECT_EQ(record, nullptr) << "ring " << ring;
                continue;
            }
            ASSERT_NE(record, nullptr) << "ring " << ring;
            EXPECT_EQ(Bytes(record, record + 10), (Bytes{c.source, 8, 0x33, 1, 2, 3, 4, 5, 6, 7}));
        }
        EXPECT_GE(CanIn().sourceCount.load(), heard) << "every source is counted";
    }
    // A node of another maker is counted, not queued.
    bool counted = false;
    for (std::size_t i = 0; i < CanIn().sourceCount.load(); ++i)
        counted = counted || CanIn().sources[i].load() == 0x27;
    EXPECT_TRUE(counted);
}

TEST_F(FirmwareTest, ARingWith24FreeBytesRefusesAndItsAlarmFollowsOnTheNextPass)
{
    struct Case {
        std::size_t ring;
        std::uint8_t destination;
        std::uint8_t priority;
        std::uint8_t alarm;
    };
    static const Case kCases[] = {{2, 128, 6, 32}, {1, 128, 3, 164}, {0, 0x40, 6, 161}};
    Start();
    makerNodes[0x26] = true;
    const std::uint8_t data[] = {0x33, 1, 2, 3};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ring);
        RingState::Ring& ring = Rings().rings[c.ring];
        for (std::uint32_t free : {25u, 24u}) {
            ring.read = 100;
            ring.write = 100 - free;
            ASSERT_EQ(RingFree(c.ring), free);
            CanOnMessage(c.priority, c.destination, 0xEF, 0x26, data, 4, 0xEF00);
            EXPECT_EQ(ring.write.load() != 100 - free, free == 25) << free << " free";
        }
        Run(11);
        const auto history = History();
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back()[0], c.alarm);
        EXPECT_EQ(CanIn().overflow.load(), 0);
    }
}

TEST_F(FirmwareTest, RingRecordsNeverWrapAndA25ByteRoomIsKept)
{
    const std::uint8_t header[3] = {128, 22, 0x10};
    std::uint8_t params[21] = {};
    RingState::Ring& ring = Rings().rings[1];
    // Records of 24 bytes: after the 20th, 32 bytes are left before the end;
    // the 21st ends 8 before the last byte, so the next starts at 0.
    for (int i = 0; i < 21; ++i) {
        ASSERT_EQ(RingPut(1, header, params), 1) << i;
        RingPop(1);
    }
    EXPECT_EQ(ring.write.load(), 0u);
    EXPECT_EQ(ring.read.load(), 0u) << "the reader follows the same rule";
}

TEST_F(FirmwareTest, GpsRecordsAndSpeedsComeFromTheirSources)
{
    Start();
    const std::uint8_t position[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CanOnMessage(6, 255, 0xFE, 29, position, 8, 0xFEF3);
    EXPECT_EQ(CanIn().gpsReceived.load(), 0) << "only from source 28";
    CanOnMessage(6, 255, 0xFE, 28, position, 8, 0xFEF3);
    EXPECT_EQ(CanIn().gpsReceived.load(), CanInputs::kGpsPosition);
    EXPECT_EQ(CanIn().gps[0][7].load(), 8);

    const std::uint8_t speed[] = {0xE8, 0x03, 0, 0, 0, 0, 0, 0};  // 1000 mm/s
    CanOnMessage(3, 255, 0xFE, 0x30, speed, 8, 0xFE48);
    EXPECT_EQ(CanIn().wheelSpeed.load(), 3600u);
    EXPECT_EQ(CanIn().stopCountDown.load(), 5);
    const std::uint8_t unknown[] = {0x00, 0xFB, 0, 0, 0, 0, 0, 0x0C};  // 64256: not available
    CanOnMessage(3, 255, 0xFE, 0x30, unknown, 8, 0xFE49);
    EXPECT_EQ(CanIn().groundSpeed.load(), 0u);

    CanOnMessage(3, 255, 0xFE, 0x30, speed, 0, 0xFE48);
    EXPECT_EQ(CanIn().receiveStatus.load() & CanInputs::kBadLength, CanInputs::kBadLength);
}

// --- Transmit ---

TEST_F(FirmwareTest, UntilTheAddressIsClaimedOnlyAddressClaimAndAcknowledgementLeave)
{
    const std::uint8_t msg[] = {2, 0x4F, 18};
    Rings().addressClaimed = false;
    EXPECT_EQ(CanQueueMessage(6, 0xEE, 128, 255, msg), 1);
    EXPECT_EQ(CanQueueMessage(6, 0xE8, 128, 255, msg), 1);
    EXPECT_EQ(CanQueueMessage(6, 0xEF, 128, 0x26, msg), 0);
    EXPECT_EQ(Queued().size(), 2u);
    Rings().addressClaimed = true;
    EXPECT_EQ(CanQueueMessage(6, 0xEF, 128, 0x26, msg), 1);
    Rings().nullAddressMode = true;
    EXPECT_EQ(CanQueueMessage(6, 0xEF, 128, 0x26, msg), 0);
    EXPECT_EQ(CanQueueMessage(6, 0xEF, 254, 0x26, msg), 1);
}

TEST_F(FirmwareTest, RecordsLeaveAsTheirParameterGroups)
{
    Rings().addressClaimed = true;
    const std::uint8_t msg[] = {3, 0x4E, 7, 9};
    ASSERT_EQ(CanQueueMessage(3, 0xEF, 128, 0x2A, msg), 1);
    ASSERT_EQ(CanQueueMessage(6, 0xF0, 128, 0x12, msg), 1);
    const std::vector<CanOutgoing> queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].pgn, 0xEF00u);
    EXPECT_EQ(queued[0].destination, 0x2A);
    EXPECT_EQ(queued[0].priority, 3);
    EXPECT_EQ(DataOf(queued[0]), (Bytes{0x4E, 7, 9}));
    EXPECT_EQ(queued[1].pgn, 0xF012u);
    EXPECT_EQ(queued[1].destination, 0);
    EXPECT_EQ(queued[1].priority, 6);
    // The record's own layout: length + 6, identifier << 3, length * 16 + 12.
    const std::uint8_t* record = Rings().rings[kTxRing].start;
    EXPECT_EQ(Bytes(record, record + 6), (Bytes{9, 0x67, 0x79, 0x54, 0x00, 0x3C}));
}

TEST_F(FirmwareTest, TwoQueuedRecordsLeaveAtLeastTenMillisecondsApart)
{
    Rings().addressClaimed = true;
    const std::uint8_t msg[] = {2, 0x4F, 18};
    ASSERT_EQ(CanQueueMessage(4, 0xEF, 128, 252, msg), 1);
    ASSERT_EQ(CanQueueMessage(4, 0xEF, 128, 252, msg), 1);
    NRV().timeMark = SteppedHal::now - 10;
    std::vector<std::uint32_t> left;
    for (int ms = 0; ms < 40 && left.size() < 2; ++ms) {
        const std::size_t before = Queued().size();
        CanTxPoll();
        if (Queued().size() < before)
            left.push_back(SteppedHal::now);
        SteppedHal::Advance(1);
    }
    ASSERT_EQ(left.size(), 2u);
    EXPECT_GE(left[1] - left[0], 10u);
    EXPECT_LE(left[1] - left[0], 11u);
}

TEST_F(FirmwareTest, AFullTransmitRingRaisesAlarm25WhichIsStoredButNotBroadcast)
{
    Rings().addressClaimed = true;
    const std::uint8_t msg[] = {8, 1, 2, 3, 4, 5, 6, 7, 8};
    int queued = 0;
    while (CanQueueMessage(6, 0xEF, 128, 0x26, msg) == 1)
        ++queued;
    EXPECT_EQ(queued, 72);
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0][0], 25);
}

// A buffer the CCD service refuses stays pending and is tried again before
// the next one is built; a bus that is not connected drops it.
TEST_F(FirmwareTest, ARefusedCcdBufferStaysPendingUntilTheBusIsGone)
{
    const std::uint8_t first[] = {100, 1, 2, 3};
    const std::uint8_t second[] = {100, 9};
    // Connected, but the service does not take it (it is not running).
    CCDServ.SetBusConnected(true);
    EXPECT_TRUE(CcdSetTx(first, sizeof first));
    EXPECT_TRUE(CcdTxBusy());
    EXPECT_FALSE(CcdSetTx(second, sizeof second)) << "the refused one goes first";
    EXPECT_EQ(NRV().ccdTxLength, sizeof first);
    EXPECT_EQ(NRV().ccdTx[3], 3);
    CCDServ.SetBusConnected(false);
    EXPECT_FALSE(CcdTxBusy());
    EXPECT_EQ(NRV().ccdTxLength, 0u);
    EXPECT_TRUE(CcdSetTx(second, sizeof second));
    EXPECT_EQ(NRV().ccdTxLength, 0u) << "dropped at once without a bus";
}

// The tractor and the steering controller on the simulated CCD bus: their
// frames reach the handlers through the receive queue, the 2-tick chain
// chooses the speed from them, and the steering command goes out on the bus.
class FirmwareCcdTest : public FirmwareTest {
protected:
    void SetUp() override
    {
        FirmwareTest::SetUp();
        if (HasFatalFailure())
            return;
        SpeedReset();
        GpsReset();
        BoardSimCcdConnect();
        ASSERT_EQ(CCDServInit(), 0u);
        Start();
        BoardSimCcdTakeSent();
    }
    void TearDown() override
    {
        NRVCleanup();
        CCDServSetBusConnected(false);
        CCDServShutdown();
        FirmwareTest::TearDown();
    }
    // Passes on the stepped clock until the firmware shows what is waited
    // for; the CCD service hands frames over on its own thread.
    template <typename Pred>
    bool PassUntil(Pred pred)
    {
        return testsupport::WaitFor([&] {
            SteppedHal::Advance(11);
            return FwPass() && pred();
        });
    }
    std::vector<Bytes> sent;
    bool SentFrame(const Bytes& frame)
    {
        for (Bytes& b : BoardSimCcdTakeSent())
            sent.push_back(b);
        for (const Bytes& b : sent)
            if (b == frame)
                return true;
        return false;
    }
};

TEST_F(FirmwareCcdTest, MachineFramesChooseTheSpeedAndTheSteeringCommandGoesOut)
{
    BoardSimCcdDeliver({0x48, 0x27, 0x10});  // CCD ground speed 10000 m/h
    BoardSimCcdDeliver({0x28, 0x27, 0x74});  // CCD wheel speed 10100 m/h
    ASSERT_TRUE(PassUntil([] { return Spd().ccdWheelSpeed == 10100; }));
    EXPECT_EQ(Spd().ccdGroundSpeed, 10000);
    Run(600);  // two ticks: the 2-tick chain ran
    EXPECT_EQ(Spd().speedType, 2) << "ground agrees with wheel";
    EXPECT_EQ(Spd().groundSpeed, 10000);
    EXPECT_EQ(Spd().agreeTotal, Spd().periodCount);

    // The ISO ground speed, 2778 mm/s, joins the sources; the CCD pair's
    // cross-check still decides.
    const std::uint8_t iso[] = {0xDA, 0x0A, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    CanOnMessage(3, 255, 0xFE, 0x30, iso, 8, 0xFE49);
    Run(600);
    EXPECT_EQ(Spd().speedSources, kSrcCcdGround | kSrcCcdWheel | kSrcIsoGround);
    EXPECT_EQ(Spd().isoGroundSpeed, 10000);
    EXPECT_EQ(Spd().speedType, 2);

    // A frame of another length changes nothing.
    BoardSimCcdDeliver({0x28, 0x00, 0x10, 0x00});
    BoardSimCcdDeliver({0x19, 0x05, 0x00, 0x01, 0x02});  // engine hours behind it
    ASSERT_TRUE(PassUntil([] { return Spd().engineHours == 0x102; }));
    EXPECT_EQ(Spd().ccdWheelSpeed, 10100);

    Gps().fix.quality = '3';
    Spd().steerStatus = 0x01;
    Spd().crossTrackWord = 32000;
    Spd().headingError = 0;
    Spd().steerCommandDue = true;
    EXPECT_TRUE(PassUntil([&] { return SentFrame({0x64, 0x01, 0x7D, 0x00, 0x64, 0x00, 0x7C}); }));

    // The tractor falls silent: within two slow jobs every source ages out,
    // the speed drops to 0 and the display asks for a speed on the bus.
    Run(2 * 8400);
    EXPECT_EQ(Spd().speedSources, 0);
    EXPECT_EQ(Spd().speedType, 0);
    EXPECT_EQ(Spd().groundSpeed, 0);
    EXPECT_TRUE(PassUntil([&] { return SentFrame({0x72, 0, 0, 0, 0, 0}); }));
}

// A display as it leaves the factory, with no controller registered: its
// settings image holds a speed window on row D of run page 1, and the
// tractor's CCD ground speed of 10 km/h shows there once RUN comes.
TEST_F(FirmwareCcdTest, AFreshDisplayShowsTheTractorsGroundSpeedInItsSpeedWindow)
{
    ASSERT_EQ(Nodes().count, 0);
    EXPECT_EQ(Areas().windows[0].kind, kWindowSpeed);
    EXPECT_EQ(Areas().windows[0].position, 200);
    auto rowD = [] {
        const std::uint8_t* page = NRVVideoMemory() + HalPageOffset(1) + kKXD4PageHead;
        int set = 0;
        for (int x = 20; x < 180; ++x)
            for (int y = 126; y < 168; ++y)
                set += (page[kKXD4ColumnBytes * x + y / 8] & (0x80 >> (y % 8))) != 0 ? 1 : 0;
        return set;
    };
    ASSERT_TRUE(PassUntil([] { return Fw().mode == 3; }));
    Run(600);
    const int zero = rowD();
    EXPECT_GT(zero, 0) << "the window and its 0.0";
    BoardSimCcdDeliver({0x48, 0x27, 0x10});
    ASSERT_TRUE(PassUntil([] { return Spd().ccdGroundSpeed == 10000; }));
    Run(1200);
    EXPECT_EQ(Spd().groundSpeed, 10000);
    EXPECT_EQ(Windows().shown[kWindowSpeed], SpeedWindowValue());
    EXPECT_GT(rowD(), zero) << "10.0 (or 6.2 mph) has a digit more than 0.0";
    // The window's frame, its rules at the bottom and the top of row D,
    // whole: the page's clearing at start was played before it was drawn.
    const std::uint8_t* page = NRVVideoMemory() + HalPageOffset(1) + kKXD4PageHead;
    for (int y : {126, 168}) {
        int set = 0;
        for (int x = 0; x < 200; ++x)
            set += (page[kKXD4ColumnBytes * x + y / 8] & (0x80 >> (y % 8))) != 0 ? 1 : 0;
        EXPECT_EQ(set, 200) << "rule at y " << y;
    }
}

// A further display at 129 subscribes to a CCD frame id; the frame from the
// simulated CCD bus goes to it in chunks.
TEST_F(FirmwareCcdTest, ACcdFrameGoesToTheDisplayThatSubscribedToIt)
{
    makerNodes[129] = true;
    const std::uint8_t subscribe[] = {0x3F, 0, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    CanOnMessage(5, 128, 0xEF, 129, subscribe, 8, 0xEF00);
    ASSERT_TRUE(PassUntil([] { return Relay().table[0].id == 0x5A; }));
    EXPECT_EQ(Relay().table[0].address, 129);
    BoardSimCcdDeliver({0x5A, 1, 2, 3, 4, 5, 6});
    std::vector<Bytes> relayed;
    ASSERT_TRUE(PassUntil([&] {
        relayed.clear();
        for (const CanOutgoing& frame : Queued())
            if (frame.destination == 129 && frame.pgn == 0xEF00 && frame.length > 0 && frame.data[0] == 0x3F)
                relayed.push_back(DataOf(frame));
        return relayed.size() >= 2;
    }));
    EXPECT_EQ(relayed[0], (Bytes{0x3F, 0x21, 0x5A, 1, 2, 3, 4, 5}));
    EXPECT_EQ(relayed[1], (Bytes{0x3F, 0x22, 6}));
    makerNodes[129] = false;
}

// --- Language command ---

Bytes LanguageCommand(const char* code, std::uint8_t decimal, std::uint8_t time, std::uint8_t date, std::uint8_t units)
{
    return {static_cast<std::uint8_t>(code[0]),
            static_cast<std::uint8_t>(code[1]),
            static_cast<std::uint8_t>(decimal << 6 | time << 4 | 0x0F),
            date,
            0xFF,
            static_cast<std::uint8_t>(0xFC | units),
            0xFF,
            0xFF};
}

TEST_F(FirmwareTest, TheLanguageCommandSetsLanguageRegionUnitsAndFormats)
{
    struct Case {
        const char* name;
        Bytes command;
        std::uint8_t language;
        std::uint16_t region;
        std::uint8_t metric, dayFirst, clock24, decimalComma;
    };
    const Case kCases[] = {
        {"English, imperial", LanguageCommand("en", 1, 1, 2, 1), 1, 2, 0, 0, 0, 0},
        {"English, metric", LanguageCommand("en", 0, 0, 0, 0), 1, 1, 1, 1, 1, 1},
        {"English, US units", LanguageCommand("en", 2, 2, 5, 2), 1, 1, 0, 1, 1, 1},
        {"German", LanguageCommand("de", 3, 0, 1, 0), 2, 3, 1, 1, 1, 1},
        {"Polish", LanguageCommand("pl", 1, 0, 3, 0), 12, 13, 1, 0, 1, 0},
        {"Czech", LanguageCommand("cs", 0, 0, 0, 0), 14, 14, 1, 1, 1, 1},
        {"Norwegian", LanguageCommand("no", 0, 0, 0, 0), 15, 15, 1, 1, 1, 1},
        {"Russian", LanguageCommand("ru", 0, 0, 0, 0), 16, 0, 1, 1, 1, 1},
        {"unknown", LanguageCommand("xx", 0, 0, 0, 0), 1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LangOnCommand(c.command.data(), 8);
        LangApplyCommand();
        EXPECT_EQ(LangNumberOf(static_cast<char>(c.command[0]), static_cast<char>(c.command[1])), c.language);
        EXPECT_EQ(eeImage[404] | eeImage[405] << 8, c.region);
        EXPECT_EQ(eeImage[443], c.metric);
        EXPECT_EQ(eeImage[489], c.dayFirst);
        EXPECT_EQ(eeImage[490], c.clock24);
        EXPECT_EQ(eeImage[491], c.decimalComma);
    }
    // Written to the image file by the next flush.
    EXPECT_FALSE(EeFlush());
    EXPECT_EQ(static_cast<std::uint8_t>(File()[404]), 1);
}

TEST_F(FirmwareTest, TheSameCommandTwiceChangesNothingAndASecondWithinOnePassIsRefused)
{
    Start();
    const Bytes english = LanguageCommand("en", 1, 1, 2, 1);
    LangOnCommand(english.data(), 8);
    Run(11);
    ASSERT_EQ(eeImage[404], 2);
    ASSERT_FALSE(EeIsMarked());
    while (!Queued().empty())
        Run(11);
    LangOnCommand(english.data(), 8);
    EXPECT_FALSE(NRV().languagePending.load());
    Run(11);
    EXPECT_FALSE(EeIsMarked());

    testsupport::OutputCapture out;
    const Bytes german = LanguageCommand("de", 0, 0, 0, 0);
    const Bytes french = LanguageCommand("fr", 0, 0, 0, 0);
    LangOnCommand(german.data(), 8);
    LangOnCommand(french.data(), 8);
    EXPECT_EQ(out.Count("KXD4E: ERROR - settings change received too quickly\n"), 1u);
    Run(11);
    EXPECT_EQ(eeImage[404], 3) << "the first one holds";
    LangOnCommand(german.data(), 7);
    EXPECT_TRUE(out.Contains("KXD4E: ERROR - invalid length for PGN 0xFE0F\n"));
}

// Start-up takes the terminal's language at once and writes it before the
// firmware runs; a missing image is created first.
TEST_F(FirmwareTest, StartUpCreatesTheImageAndAppliesTheTerminalsLanguageAtOnce)
{
    testsupport::TempDir data;
    const Bytes german = LanguageCommand("de", 0, 0, 1, 0);
    testsupport::OutputCapture out;
    // Without its language files the firmware cannot start.
    EXPECT_EQ(NRVKXD4Init(0xFF, data.Str().c_str(), "KXD4EEPROM.dat", german.data(), "LANGUAGE", nullptr, 0), 3);
    EXPECT_TRUE(out.Contains("LANGUAGE\\LANG01.LAN'\n"));
    NRVCleanup();
    std::filesystem::create_directories(data.Path() / "LANGUAGE");
    std::filesystem::copy_file(ShippedEnglishFile(), data.Path() / "LANGUAGE" / "LANG01.LAN");
    ASSERT_EQ(NRVKXD4Init(0xFF, data.Str().c_str(), "KXD4EEPROM.dat", german.data(), "LANGUAGE", nullptr, 0), 0);
    EXPECT_EQ(Lang().primarySize, std::filesystem::file_size(data.Path() / "LANGUAGE" / "LANG01.LAN"));
    EXPECT_TRUE(out.Contains("KXD4E: Bulk erase EEPROM\n"));
    EXPECT_EQ(NRV().eepromPath, data.Str() + "\\KXD4EEPROM.dat");
    EXPECT_EQ(NRV().languagePath, data.Str() + "\\LANGUAGE\\");
    EXPECT_FALSE(NRV().languagePending.load());
    EXPECT_FALSE(EeIsMarked());
    const std::string file = testsupport::ReadFileBytes(data.Path() / "KXD4EEPROM.dat");
    ASSERT_EQ(file.size(), 1024u);
    EXPECT_EQ(static_cast<std::uint8_t>(file[404]), 3);
    EXPECT_EQ(static_cast<std::uint8_t>(file[443]), 1);
    EXPECT_EQ(NRV().frameCounter, 0);
    EXPECT_FALSE(NRV().messageHandling.load()) << "set once the firmware registered its callbacks";
    ASSERT_NE(NRVVideoMemory(), nullptr);
    NRVCleanup();
    EXPECT_EQ(NRVVideoMemory(), nullptr);
    EXPECT_EQ(Lang().block, nullptr) << "the language block is released";
}

// The host may cut the power while the display sleeps: a command taken in
// the pass that goes to sleep is in the image file before the firmware
// sleeps, and the file is written once.
TEST_F(FirmwareTest, ASettingTakenAsTheFirmwareGoesToSleepIsWrittenBeforeItSleeps)
{
    Start();
    Run(131);
    ASSERT_FALSE(EeIsMarked());
    ASSERT_EQ(static_cast<std::uint8_t>(File()[404]), 1);
    const Bytes german = LanguageCommand("de", 0, 0, 1, 0);
    LangOnCommand(german.data(), 8);
    ASSERT_TRUE(NRVSleep(true));
    std::string whileAsleep;
    bool markedAsleep = true;
    SteppedHal::onPause = [&] {
        whileAsleep = File();
        markedAsleep = EeIsMarked();
        NRVSleep(false);
    };
    SteppedHal::Advance(11);
    ASSERT_TRUE(FwPass());
    ASSERT_EQ(whileAsleep.size(), 1024u);
    EXPECT_EQ(static_cast<std::uint8_t>(whileAsleep[404]), 3);
    EXPECT_FALSE(markedAsleep);
    EXPECT_TRUE(File() == whileAsleep) << "the wake writes nothing more";
}

// The firmware starts in the language kept in the image when its file is
// there, else in language 1; the terminal's command selects one the same way.
TEST_F(FirmwareTest, TheKeptLanguageIsSelectedAtStartAndLanguageOneStandsInForAMissingFile)
{
    LanguageFiles files(false);
    files.InstallShipped();
    lan::Language german = LanguageFiles::Numbered(2, 3, "de ");
    files.Write(german);
    testsupport::OutputCapture quiet;
    ASSERT_EQ(LangInit(), 0);
    struct Case {
        std::uint16_t kept;
        std::uint16_t current;
    };
    for (const Case c : {Case{0, 1}, Case{2, 2}, Case{5, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.kept);
        eeImage[EE_LANGUAGE] = static_cast<std::uint8_t>(c.kept);
        eeImage[EE_LANGUAGE + 1] = 0;
        LangSelect(1);
        Start();
        EXPECT_EQ(LangCurrentNumber(), c.current);
        EXPECT_EQ(eeImage[EE_LANGUAGE], c.kept == 0 ? 1 : c.kept) << "0 reads as 1; the rest is left";
    }
    eeImage[EE_LANGUAGE] = 1;
    LangSelect(1);
    const Bytes command = LanguageCommand("de", 0, 0, 0, 0);
    LangOnCommand(command.data(), 8);
    LangApplyCommand();
    EXPECT_EQ(LangCurrentNumber(), 2);
    EXPECT_STREQ(LangText(1), "de 1");
    EXPECT_STREQ(LangText(kTxtCalibrationDone), "Calibration done") << "from language 1";
}

// --- Alarms and the local queue ---

TEST_F(FirmwareTest, RaisedAlarmsFillTheHistoryInOrderAndAreBroadcastByRule)
{
    Start();
    while (!Queued().empty())
        Run(11);
    for (std::uint8_t code : {1, 6, 7})
        AlarmRaise(code, code, static_cast<std::uint8_t>(code + 1));
    AlarmRaise(210, 0, 0);
    AlarmRaise(25, 0, 0);
    auto history = History();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0], (std::array<std::uint8_t, 3>{1, 1, 2}));
    EXPECT_EQ(history[2], (std::array<std::uint8_t, 3>{7, 7, 8}));
    EXPECT_EQ(history[3][0], 25);
    const std::vector<CanOutgoing> queued = Queued();
    ASSERT_EQ(queued.size(), 3u) << "210 and 25 are not broadcast";
    EXPECT_EQ(queued[0].pgn, 0xFFFFu);
    EXPECT_EQ(queued[0].priority, 5);
    EXPECT_EQ(DataOf(queued[0]), (Bytes{0x4E, 1, 1, 2}));
    // Twelve slots: the twelfth record moves the read index on, the 13th
    // overwrites the first.
    for (std::uint8_t code = 40; code < 49; ++code)
        AlarmRaise(code, 0, 0);
    history = History();
    ASSERT_EQ(history.size(), 11u);
    EXPECT_EQ(history.front()[0], 7);
    EXPECT_EQ(Rings().history[0][0], 48);
    EXPECT_EQ(history.back()[0], 48);
}

TEST_F(FirmwareTest, MessageCenterAlarmsKeepTheirRankOrderAndReachTheHost)
{
    EXPECT_EQ(McAlarmInsert(0x26, 1, 5), 1);
    EXPECT_EQ(McAlarmInsert(128, 231, 7), 1);
    EXPECT_EQ(McAlarmInsert(0x27, 2, 5), 1);
    const auto& list = Rings().mcAlarms;
    EXPECT_EQ(list[0].code, 231);
    EXPECT_EQ(list[1].code, 1);
    EXPECT_EQ(list[2].code, 2);
    EXPECT_EQ(Rings().ownAlarmMask & (1u << 16), 0u);
    for (std::uint8_t code = 3; Rings().mcCount < 16; ++code)
        ASSERT_EQ(McAlarmInsert(0x26, code, 1), 1);
    EXPECT_EQ(McAlarmInsert(0x26, 99, 9), 0) << "the list is full";
    EXPECT_TRUE(McAlarmCancel(0x26, 0));
    EXPECT_EQ(Rings().mcCount, 2u);

    HalMessageCenterAlarm(0x80E7, true, true);
    HalMessageCenterAlarm(0x80E7, false, false);
    ASSERT_EQ(g_mcCalls.size(), 2u);
    EXPECT_TRUE(g_mcCalls[0].show);
    EXPECT_EQ(g_mcCalls[0].kind, 1);
    EXPECT_EQ(g_mcCalls[0].value, 0x80E7);
    EXPECT_FALSE(g_mcCalls[1].show);
    EXPECT_EQ(g_mcCalls[1].kind, 2);
}

TEST_F(FirmwareTest, TheLocalQueueFollowsChainsAndResetsOnOverflow)
{
    // A constant chain of two records closing a page (0, 255).
    static const std::uint8_t kChain[] = {128, 2, 0x10, 1, 128, 1, 0x20, 0, 255};
    Rings().pageBufferRecord = kChain;
    ASSERT_EQ(CmdPostLocal(kChain), 1);
    EXPECT_TRUE(Rings().pagePending);
    EXPECT_EQ(CmdLocalPeek(), kChain);
    CmdLocalConsume();
    EXPECT_EQ(CmdLocalPeek(), kChain + 4) << "the chain goes on";
    CmdLocalConsume();
    EXPECT_EQ(CmdLocalPeek(), nullptr);
    EXPECT_FALSE(Rings().pagePending);

    const std::uint8_t header[3] = {128, 3, 0x11};
    const std::uint8_t params[2] = {12, 1};
    ASSERT_EQ(CmdPostLocalCopy(header, params), 1);
    const std::uint8_t* copy = CmdLocalPeek();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Bytes(copy, copy + 5), (Bytes{128, 3, 0x11, 12, 1}));
    CmdLocalConsume();
    EXPECT_EQ(RingPeek(kLocalCopyRing), nullptr) << "the copy is freed";

    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(CmdPostLocal(kChain + 4), 1) << i;
    EXPECT_EQ(CmdPostLocal(kChain + 4), 0);
    EXPECT_EQ(CmdLocalPeek(), nullptr) << "reset";
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0][0], 23);
}

TEST_F(FirmwareTest, AValueTextIsCentredOnTheValueFieldAsOnePage)
{
    Rings().valueX = 100;
    Rings().valueY = 50;
    Rings().valueAttribute = 1;
    static const std::uint8_t kText[] = {128, 4, 0x13, '1', '2', '3'};
    ASSERT_EQ(CmdPostValueText(kText, 4, 12), 1);
    std::vector<Bytes> posted;
    for (const std::uint8_t* record = CmdLocalPeek(); record != nullptr; record = CmdLocalPeek()) {
        posted.emplace_back(record, record + record[1] + 2);
        CmdLocalConsume();
    }
    // Font 48 has cells of 12: three characters start 2 * 6 left of the centre.
    EXPECT_EQ(posted, (std::vector<Bytes>{{128, 3, 0x10, 12, 255},
                                          {128, 3, 0x11, 48, 1},
                                          {128, 4, 0x12, 0x00, 88, 50},
                                          {128, 4, 0x13, '1', '2', '3'},
                                          {128, 2, 0x10, 0}}));
    EXPECT_FALSE(Rings().pagePending);
    EXPECT_EQ(RingPeek(kLocalCopyRing), nullptr) << "every copy freed";
    EXPECT_EQ(CmdPostValueText(kText, 5, 12), 0) << "five fonts only";
}

TEST_F(FirmwareTest, SoundsGoToTheToneTaskAndSleepStopsThem)
{
    const std::uint32_t queue = MsgQCreate(8, 1);
    ASSERT_NE(queue, 0u);
    NRV().audioQueue = queue;
    auto next = [&] {
        std::uint8_t byte = 0xEE;
        return MsgQReceive(queue, &byte, 1, 0) == 1 ? int(byte) : -1;
    };
    SndPlay(4, 0);
    EXPECT_EQ(NRV().soundPattern, 4);
    EXPECT_EQ(next(), 4);
    SndStop();
    EXPECT_EQ(NRV().soundPattern, 0);
    EXPECT_EQ(next(), -1) << "forgetting the pattern sends nothing";

    Start();
    ASSERT_TRUE(NRVSleep(true));
    SteppedHal::onPause = [] { NRVSleep(false); };
    Run(11);
    EXPECT_EQ(next(), 0) << "sleep stops every sound";

    // The tone task waits for its queue without a time-out while nothing
    // plays: a sound wakes it.
    std::promise<int> heard;
    std::atomic<pid_t> waiter{0};
    std::thread task([&] {
        waiter = static_cast<pid_t>(::syscall(SYS_gettid));
        std::uint8_t byte = 0xEE;
        heard.set_value(MsgQReceive(queue, &byte, 1, MSGQ_WAIT_FOREVER) == 1 ? int(byte) : -1);
    });
    std::future<int> sound = heard.get_future();
    // Its thread asleep in the receive, as the tone task is between sounds.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const std::string stat =
            waiter.load() == 0 ? std::string()
                               : testsupport::ReadFileBytes("/proc/self/task/" + std::to_string(waiter.load()) + "/stat");
        const std::size_t name = stat.rfind(')');
        return name != std::string::npos && stat.compare(name, 3, ") S") == 0;
    }));
    SndPlay(3, 0);
    const bool woken = sound.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!woken) {
        const std::uint8_t release = 0;
        MsgQSend(queue, &release, 1, 0);
    }
    task.join();
    EXPECT_TRUE(woken) << "the waiting tone task never heard the sound";
    EXPECT_EQ(sound.get(), 3);
    MsgQDelete(queue);
}

// --- Initialisation checks ---

TEST_F(FirmwareTest, ASerialNumberOutsideItsRangeIsReplaced)
{
    struct Case {
        std::uint8_t bytes[3];
        std::uint8_t expected[3];
    };
    static const Case kCases[] = {
        {{0x00, 0x09, 0x99}, {0x00, 0x20, 0x01}},
        {{0x99, 0x99, 0x99}, {0x00, 0x20, 0x01}},
        {{0x00, 0x47, 0x11}, {0x00, 0x47, 0x11}},
        {{0x99, 0x99, 0x98}, {0x99, 0x99, 0x98}},
        {{0x00, 0x4A, 0x11}, {0x00, 0x20, 0x01}},
    };
    for (const Case& c : kCases) {
        std::memcpy(eeImage.data() + EE_SERIAL_NUMBER, c.bytes, 3);
        FwCheckSerialNumber();
        EXPECT_EQ(Bytes(eeImage.begin() + EE_SERIAL_NUMBER, eeImage.begin() + EE_SERIAL_NUMBER + 3),
                  Bytes(c.expected, c.expected + 3));
    }
}

TEST_F(FirmwareTest, SpeedCalibrationCountsOutsideTheirRangeAreRejected)
{
    struct Case {
        std::uint32_t count;
        std::uint16_t text;
    };
    // Scaled by 24030 / 65536: 272 gives 99, 273 gives 100, 40911 gives
    // 15000 and 40912 gives 15001.
    static const Case kCases[] = {{272, 203}, {273, 204}, {40911, 204}, {40912, 203}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.count);
        eeImage[EE_SPEED_CALIBRATION] = 0x6E;
        eeImage[EE_SPEED_CALIBRATION + 1] = 0x16;
        Fw().calibrationCount = c.count;
        FwEvaluateCalibration(false);
        EXPECT_EQ(Fw().calibrationText, c.text);
        const std::uint16_t stored =
            static_cast<std::uint16_t>(eeImage[EE_SPEED_CALIBRATION] | eeImage[EE_SPEED_CALIBRATION + 1] << 8);
        EXPECT_EQ(stored, c.text == 204 ? c.count * 24030 / 65536 : 5742u);
    }
}

}  // namespace

// --- The INFO mode in the running firmware ---

// A controller of the maker registers for the page list while the display
// runs; the I key shows it on row A and A hands it the screen.
TEST_F(FirmwareTest, TheInfoKeyListsARegisteredControllerAndAOpensItsPage)
{
    LanguageFiles files(false);
    files.InstallShipped();
    {
        testsupport::OutputCapture quiet;
        ASSERT_EQ(LangInit(), 0);
    }
    Start();
    constexpr std::uint8_t kController = 0x70;
    makerNodes[kController] = true;
    auto command = [&](Bytes data) {
        data.resize(8, 0xFF);
        CanOnMessage(7, 128, 0xEF, kController, data.data(), 8, 0xEF00);
    };
    Run(2000);
    command({0x1F, 1, 'S', 'p', 'r', 'a', 'y', 'e'});
    command({0x1F, 2, 'r'});
    command({0x1F, 4, 0x04});
    command({0x1F, 6});
    Run(3000);
    ASSERT_NE(NodeFind(kController), nullptr);
    Fw().modeRequest = 3;
    Run(500);
    ASSERT_EQ(Fw().mode, 3);
    NRVSetPendingKey(3, true);
    Run(100);
    NRVSetPendingKey(3, false);
    Run(1500);
    ASSERT_EQ(Fw().mode, 1);
    EXPECT_FALSE(Rings().pagePending);
    EXPECT_EQ(Nodes().infoState, 2);
    // Row A is the guidance map entry; the controller follows on row B.
    EXPECT_EQ(Info().slots[1], kController);
    const std::uint8_t* layer = NRVVideoMemory() + HalPageOffset(13) + kKXD4PageHead;
    auto setIn = [&](int top) {
        int set = 0;
        for (int x = 1; x < 100; ++x)
            for (int y = top; y < top + 36; ++y)
                set += (layer[kKXD4ColumnBytes * x + y / 8] & (0x80 >> (y % 8))) != 0 ? 1 : 0;
        return set;
    };
    EXPECT_GT(setIn(255), 20) << "the guidance map entry on row A";
    EXPECT_GT(setIn(213), 20) << "the controller's name on row B";
    NRVSetPendingKey(6, true);
    Run(100);
    NRVSetPendingKey(6, false);
    Run(500);
    EXPECT_EQ(Nodes().infoState, 3);
    EXPECT_EQ(Nodes().pageOwner, kController);
}

// --- The guidance keys in the running firmware ---

// With guidance on, sub-mode 1, the display shows its guidance page; F there
// opens the point-navigation page and G returns to it; the page's close key
// leaves for the run page, whose row B belongs to the guidance texts and
// opens the navigation page too; G on it returns to the run page.
TEST_F(FirmwareTest, TheNavigationPageIsReachedFromTheGuidancePageAndFromTheRunPage)
{
    LanguageFiles files(false);
    files.InstallShipped();
    {
        testsupport::OutputCapture quiet;
        ASSERT_EQ(LangInit(), 0);
    }
    // The modules the pages live in start afresh, as in a new program.
    InfoReset();
    ModesResetAll();
    NavReset();
    RunQueueReset();
    GuidanceReset();
    eeImage[468] = 0x31;
    Start();
    Fw().modeRequest = 3;
    auto press = [&](std::uint8_t key) {
        NRVSetPendingKey(key, true);
        Run(100);
        NRVSetPendingKey(key, false);
        Run(1500);
    };
    // Something drawn on the page: its frame survived the mode's clearing.
    auto drawn = [] {
        const std::uint8_t* layer = NRVVideoMemory() + HalPageOffset(8) + kKXD4PageHead;
        int set = 0;
        for (unsigned i = 0; i < 200 * kKXD4ColumnBytes; ++i)
            set += layer[i] != 0 ? 1 : 0;
        return set;
    };
    Run(1500);
    ASSERT_EQ(Fw().mode, 4);
    EXPECT_EQ(Nodes().pageOwner, 128);
    EXPECT_TRUE(RunQueue().in.guidancePageActive);
    EXPECT_EQ(NRV().shownOffset.load(), HalPageOffset(8));
    EXPECT_GT(drawn(), 100);

    press(10);
    EXPECT_TRUE(Nav().pageActive);
    EXPECT_EQ(Fw().mode, 4);
    press(11);
    EXPECT_FALSE(Nav().pageActive);
    EXPECT_EQ(Fw().mode, 4) << "back on the guidance page";
    EXPECT_TRUE(RunQueue().in.guidancePageActive);

    press(1);
    ASSERT_EQ(Fw().mode, 3);
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
    EXPECT_FALSE(RunQueue().in.guidancePageActive);
    EXPECT_EQ(NRV().shownOffset.load(), HalPageOffset(1));
    EXPECT_EQ(EeGet32(484), 0u);
    ASSERT_EQ(Areas().routing[0][2], 145);

    press(6);
    EXPECT_EQ(Fw().mode, 4);
    EXPECT_EQ(Nodes().pageOwner, 128);
    EXPECT_TRUE(Nav().pageActive);
    EXPECT_EQ(NRV().shownOffset.load(), HalPageOffset(8));
    EXPECT_GT(drawn(), 100);
    press(11);
    EXPECT_EQ(Fw().mode, 3);
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
    EXPECT_FALSE(Nav().pageActive);
    EXPECT_EQ(NRV().shownOffset.load(), HalPageOffset(1));
}

// A kept guidance view setting (EEPROM dword 484) with guidance on brings the
// guidance page up when RUN starts, and the setting is given up; with
// guidance on the full page (sub-mode 3) the page key's way back to run
// page 1 leads to it too.
TEST_F(FirmwareTest, TheGuidancePageComesUpForAKeptSettingAndInPlaceOfRunPageOne)
{
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        SetUp();
        LanguageFiles files(false);
        files.InstallShipped();
        {
            testsupport::OutputCapture quiet;
            ASSERT_EQ(LangInit(), 0);
        }
        InfoReset();
        ModesResetAll();
        NavReset();
        RunQueueReset();
        GuidanceReset();
        // Sub-mode 3 leaves the guidance area's set-up out, so only the
        // setting or the page key bring the page.
        eeImage[468] = 0x33;
        eeImage[484] = kept ? 1 : 0;
        Start();
        Fw().modeRequest = 3;
        Run(1500);
        if (kept) {
            EXPECT_EQ(Fw().mode, 4);
            EXPECT_EQ(Nodes().pageOwner, 128);
            EXPECT_TRUE(RunQueue().in.guidancePageActive);
            EXPECT_EQ(EeGet32(484), 0u);
        } else {
            ASSERT_EQ(Fw().mode, 3);
            NRVSetPendingKey(1, true);
            Run(100);
            NRVSetPendingKey(1, false);
            Run(1000);
            EXPECT_EQ(Nodes().runPage, 2);
            EXPECT_EQ(Fw().mode, 3);
            NRVSetPendingKey(1, true);
            Run(100);
            NRVSetPendingKey(1, false);
            Run(1000);
            EXPECT_EQ(Fw().mode, 4);
            EXPECT_TRUE(RunQueue().in.guidancePageActive);
        }
        EXPECT_EQ(NRV().shownOffset.load(), HalPageOffset(8));
        TearDown();
    }
}

// A display as it leaves the factory (a freshly formatted image, no settings
// written by anyone) reaches guidance by keys alone: S, A opens the guidance
// setup page and A chooses "Straight"; the INFO list's guidance map shows.
TEST_F(FirmwareTest, AFreshDisplayReachesGuidanceByItsKeys)
{
    LanguageFiles files(false);
    files.InstallShipped();
    {
        testsupport::OutputCapture quiet;
        ASSERT_EQ(LangInit(), 0);
    }
    InfoReset();
    ModesResetAll();
    NavReset();
    RunQueueReset();
    GuidanceReset();
    Start();
    Run(6000);
    ASSERT_EQ(Fw().mode, 3) << "the status job brings the run mode";
    auto press = [&](std::uint8_t key) {
        NRVSetPendingKey(key, true);
        Run(100);
        NRVSetPendingKey(key, false);
        Run(1500);
    };
    press(2);
    EXPECT_EQ(Fw().mode, 2);
    press(5);
    press(5);
    EXPECT_EQ(SetupScreens().liveMode >> 5, 1) << "Straight";
    EXPECT_NE(SetupScreens().liveMode & 0x10, 0);

    // G twice leaves the setup; the INFO list's "Guidance map" on A draws
    // on the page that is shown.
    press(11);
    press(11);
    press(3);
    ASSERT_EQ(Fw().mode, 1);
    press(5);
    EXPECT_EQ(LinePage().state, 2) << "drawn, waiting for its keys";
    const std::uint32_t shown = NRV().shownOffset.load();
    int set = 0;
    for (unsigned i = 0; i < 200 * kKXD4ColumnBytes; ++i)
        set += NRVVideoMemory()[shown + kKXD4PageHead + i] != 0 ? 1 : 0;
    EXPECT_GT(set, 500) << "the page's frame, rows and texts";
}

// Guidance switched on on the guidance setup page (A for "Straight", F to
// apply it) takes effect when the operator leaves the page: the display's
// own menu comes first, with the working machine type taken from the
// settings, and R from there brings RUN with the guidance rows set up.
TEST_F(FirmwareTest, GuidanceSwitchedOnTakesEffectThroughTheOwnMenuOnLeavingTheSetupPage)
{
    LanguageFiles files(false);
    files.InstallShipped();
    {
        testsupport::OutputCapture quiet;
        ASSERT_EQ(LangInit(), 0);
    }
    InfoReset();
    ModesResetAll();
    NavReset();
    RunQueueReset();
    GuidanceReset();
    Start();
    Run(6000);
    ASSERT_EQ(Fw().mode, 3);
    auto press = [&](std::uint8_t key) {
        NRVSetPendingKey(key, true);
        Run(100);
        NRVSetPendingKey(key, false);
        Run(1500);
    };
    press(2);
    press(5);
    press(5);
    press(10);
    EXPECT_EQ(eeImage[468], 0x30) << "applied";
    EXPECT_EQ(Fw().machineType, 0) << "not while the page is open";
    EXPECT_FALSE(Guidance().areaSetUp);
    press(4);
    EXPECT_EQ(Fw().mode, 2);
    EXPECT_EQ(Fw().setupState, 6) << "the own menu";
    EXPECT_EQ(NRV().shownOffset.load(), HalPageOffset(12));
    EXPECT_EQ(Fw().machineType, 0x30);
    press(4);
    EXPECT_NE(Fw().mode, 2);
    EXPECT_TRUE(Guidance().areaSetUp) << "the guidance rows of the run page";
}

// --- The second job's watches and the steps they raise alarms from ---

namespace {

// The alarms waiting to be shown, as the codes that raised them (each of
// these codes has a pop-up of its own).
std::vector<int> AlarmCodes()
{
    std::vector<int> codes;
    const DiagState& d = Diag();
    for (std::uint8_t i = d.popupRead; i != d.popupWrite; i = static_cast<std::uint8_t>((i + 1) % d.popupQueue.size()))
        codes.push_back(d.popupQueue[i] == 227 ? 215 : d.popupQueue[i] == 236 ? 217 : d.popupQueue[i] == 238 ? 219 : 0);
    return codes;
}

bool Raised(int code)
{
    const std::vector<int> codes = AlarmCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Whether a list the display posted to its local queue holds a text.
bool PostedText(const std::string& text)
{
    const RingState& r = Rings();
    for (std::uint32_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size()) {
        const std::uint8_t* list = r.local[i];
        for (std::size_t at = 0; list != nullptr && at < 926 && list[at] != 0; at += list[at + 1] + 2u)
            if (std::string(reinterpret_cast<const char*>(list + at), list[at + 1] + 2u).find(text) !=
                std::string::npos)
                return true;
    }
    return false;
}

}  // namespace

TEST_F(FirmwareTest, AlarmsOfTheWatchesFollowTheirConditions)
{
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint16_t steer;
        std::uint8_t alert;
        std::vector<std::uint8_t> statuses;  // one a call
        bool raises219;
    };
    const Case cases[] = {
        {"remote off for the limit", 0x31, 0x0E, 0, {1, 0, 0, 0, 0}, true},
        {"remote back on", 0x31, 0x0E, 0, {1, 0, 0, 1, 0, 0}, false},
        {"the alert already on", 0x31, 0x0E, 1, {1, 0, 0, 0, 0}, false},
        {"steering not engaged", 0x31, 0x00, 0, {1, 0, 0, 0, 0}, false},
        {"a curve type", 0x71, 0x0E, 0, {1, 0, 0, 0, 0}, false},
        {"type 150", 150, 0x0E, 0, {1, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RingsResetAll();
        DiagResetAll();
        FwReset();
        Fw().machineType = c.type;
        gSteerStatus = c.steer;
        eeImage[496] = c.alert;
        Spd().engageWatchLimit = 3;
        for (std::uint8_t status : c.statuses) {
            CanIn().remoteStatus = status;
            RemoteStatusWatch();
        }
        EXPECT_EQ(Raised(219), c.raises219);
        EXPECT_EQ(eeImage[496], c.raises219 ? 2 : c.alert) << "the alert is switched on with the alarm";
    }
    gSteerStatus = 0;

    // The guidance refresh stops: alarm 215 unless the machine is known to stand.
    for (const std::uint8_t stop : {0, 5}) {
        SCOPED_TRACE(int(stop));
        RingsResetAll();
        DiagResetAll();
        FwReset();
        eeImage[504] = 1;
        CanIn().stopCountDown = stop;
        Fw().refreshMark = true;
        RefreshWatch();
        Fw().refreshMark = true;
        RefreshWatch();
        EXPECT_FALSE(Raised(215)) << "still refreshed";
        RefreshWatch();
        EXPECT_EQ(Raised(215), stop == 0);
        RefreshWatch();
        EXPECT_EQ(AlarmCodes().size(), stop == 0 ? 1u : 0u) << "once at the stop";
    }
    CanIn().stopCountDown = 0;
}

TEST_F(FirmwareTest, SteeringEngagedOnAGuidanceTypeRaisesAlarm217Once)
{
    struct Case {
        std::uint8_t type;
        std::uint8_t option;
        std::uint16_t steer;
        bool raises;
    };
    const Case cases[] = {
        {0x31, 1, 0x0E, true}, {0x51, 1, 0x0E, false}, {0x21, 1, 0x0E, false},
        {0x31, 0, 0x0E, false}, {0x31, 1, 0x0C, false}, {0x91, 1, 0x02, true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        RingsResetAll();
        DiagResetAll();
        Rings().addressClaimed = true;
        Fw().alarm217Raised = false;
        Fw().machineType = c.type;
        eeImage[504] = c.option;
        gSteerStatus = c.steer;
        FwStatusJob();
        FwStatusJob();
        const std::vector<int> codes = AlarmCodes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 217), c.raises ? 1 : 0);
    }
    gSteerStatus = 0;
}

TEST_F(FirmwareTest, ASecondaryDisplayNamesItselfAtStartUp)
{
    LanguageFiles files(false);
    files.InstallShipped();
    {
        testsupport::OutputCapture quiet;
        ASSERT_EQ(LangInit(), 0);
    }
    for (const auto& [address, text] : {std::pair{128, ""}, std::pair{129, "Secondary display"},
                                        std::pair{130, "Secondary display 130"},
                                        std::pair{131, "Secondary display 131"}}) {
        SCOPED_TRACE(address);
        eeImage[EE_OWN_ADDRESS] = static_cast<std::uint8_t>(address);
        RingsResetAll();
        testsupport::OutputCapture quiet;
        FwInit();
        // The large font fits only the text's start on the screen's width.
        EXPECT_EQ(PostedText("Secondary"), address != 128) << text;
        if (address != 128) {
            EXPECT_TRUE(PostedText(text)) << "text " << text;
        }
    }
    eeImage[EE_OWN_ADDRESS] = 128;
}

TEST_F(FirmwareTest, TheCalibrationPageShowsTheResultAndAWakeForgetsTheSpeeds)
{
    LanguageFiles files(false);
    files.InstallShipped();
    {
        testsupport::OutputCapture quiet;
        ASSERT_EQ(LangInit(), 0);
    }
    Start();
    Fw().mode = 2;
    for (const auto& [count, text] : {std::pair{273u, "Calibration done"}, std::pair{272u, "Calibration failed"}}) {
        SCOPED_TRACE(text);
        RingsResetAll();
        Fw().calibrationCount = count;
        FwEvaluateCalibration(false);
        EXPECT_TRUE(PostedText(text));
    }

    Fw().mode = 3;
    Spd().groundSpeed = 2778;
    Spd().speedType = 4;
    Spd().speedSources = kSrcIsoGround;
    CanIn().groundSpeed = 10000;
    ASSERT_TRUE(NRVSleep(true));
    SteppedHal::onPause = [] { NRVSleep(false); };
    ASSERT_TRUE(FwPass());
    EXPECT_EQ(Spd().groundSpeed, 0);
    EXPECT_EQ(Spd().speedType, 0);
    EXPECT_EQ(Spd().speedSources, 0);
    EXPECT_EQ(CanIn().groundSpeed.load(), 0u);
}
