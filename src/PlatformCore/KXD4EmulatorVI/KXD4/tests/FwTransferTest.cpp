#include "PathStoreLoader.hpp"
#include "RasterFixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "KXD4/FwCommands.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTransfer.hpp"
#include "KXD4/FwTransferPages.hpp"
#include "SetupKeys.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/ScriptedDataDevice.hpp"

namespace {

using testsupport::ScriptedDataDevice;
using Frame = ScriptedDataDevice::Frame;

// The store's first bytes as the firmware would read them.
std::vector<std::uint8_t> Stored(std::size_t n)
{
    return std::vector<std::uint8_t>(PathStoreBacking().begin(), PathStoreBacking().begin() + n);
}

class TransferTest : public RasterFixture {
protected:
    void SetUp() override
    {
        RasterFixture::SetUp();
        PathReset();
        XferReset();
        Rings().addressClaimed = true;
        eeImage[kEeCurveSetNumber] = 7;
    }
    void TearDown() override
    {
        XferReset();
        PathReset();
        RasterFixture::TearDown();
    }

    // A used store of these bytes, as the recorder would report it.
    static void StoreHolds(const std::vector<std::uint8_t>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), PathStoreBacking().begin());
        Path().writePos = kPathFlashBase + static_cast<std::uint32_t>(bytes.size());
    }
    static std::vector<std::uint8_t> Pattern(std::size_t n)
    {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = static_cast<std::uint8_t>(i * 37 + 11);
        return v;
    }

    // The frames the display queued for the device, off the transmit ring.
    std::vector<Frame> TakeSent()
    {
        std::vector<Frame> out;
        while (const std::uint8_t* at = TxPeek()) {
            const std::uint32_t id =
                (std::uint32_t(at[1]) << 24 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 8 | at[4]) >> 3;
            EXPECT_EQ((id >> 16) & 0xFF, 0xEFu);
            EXPECT_EQ((id >> 8) & 0xFF, kXferDevice);
            EXPECT_EQ(id >> 26, 4u);
            EXPECT_EQ(at[5] >> 4, 8) << "every frame carries 8 bytes";
            Frame f{};
            std::memcpy(f.data(), at + 6, 8);
            out.push_back(f);
            TxPop();
        }
        return out;
    }
    void Deliver(const Frame& f, std::uint8_t source = kXferDevice)
    {
        std::uint8_t record[10] = {source, 8};
        std::memcpy(record + 2, f.data(), 8);
        lastStep = Xfer().step;
        CurveTransferReceive(record);
    }
    // Hands every frame the display sends to the device and its answers back,
    // one call without a frame per 33 ms frame, until the exchange ends.
    void Run(ScriptedDataDevice& device, int frames = 3000)
    {
        for (int i = 0; i < frames && Xfer().step != 0; ++i) {
            lastStep = Xfer().step;
            CurveTransferStep(nullptr);
            Exchange(device);
            ++NRV().frameCounter;
        }
    }
    void Exchange(ScriptedDataDevice& device)
    {
        std::deque<Frame> pending;
        for (const Frame& f : TakeSent())
            pending.push_back(f);
        while (!pending.empty()) {
            const Frame f = pending.front();
            pending.pop_front();
            for (const Frame& reply : device.Hear(f)) {
                Deliver(reply);
                for (const Frame& more : TakeSent())
                    pending.push_back(more);
            }
        }
    }
    static std::vector<Frame> Of(const std::vector<Frame>& frames, std::uint8_t group, std::uint8_t step)
    {
        std::vector<Frame> out;
        for (const Frame& f : frames)
            if (f[1] == group && f[2] == step)
                out.push_back(f);
        return out;
    }

    std::uint8_t lastStep = 0;
    // The flash stubs' lines stay out of the test log.
    testsupport::OutputCapture quiet_;
};

TEST_F(TransferTest, TheChecksumIsCrc16Mcrf4xxContinuedAcrossBlocks)
{
    const std::string check = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(check.data());
    EXPECT_EQ(Crc16Mcrf4xx(bytes, check.size(), 0xFFFF), 0x6F91);
    EXPECT_EQ(testsupport::ReferenceCrc16Mcrf4xx(check), 0x6F91);

    const std::vector<std::uint8_t> data = Pattern(1000);
    for (std::size_t split : {0u, 1u, 120u, 999u}) {
        const std::uint16_t first = Crc16Mcrf4xx(data.data(), split, 0xFFFF);
        EXPECT_EQ(Crc16Mcrf4xx(data.data() + split, data.size() - split, first),
                  testsupport::ReferenceCrc16Mcrf4xx(data.data(), data.size()))
            << split;
    }
}

TEST_F(TransferTest, AnEmptyStoreEndsByTheDevicesAnswer)
{
    struct Case {
        std::uint8_t start;
        std::uint8_t lastStep;
        std::uint8_t result;
    };
    // Reply 0 without an earlier data set: nothing to send is a failure;
    // after the operator confirmed (reply 1) it is a send of nothing.
    for (const Case c : {Case{2, 20, 6}, Case{5, 18, 4}}) {
        XferReset();
        StoreHolds({});
        ScriptedDataDevice device({});
        CurveTransferStart(c.start);
        Run(device);
        EXPECT_EQ(Xfer().step, 0);
        EXPECT_EQ(lastStep, c.lastStep) << int(c.start);
        EXPECT_EQ(Xfer().result, c.result);
        EXPECT_EQ(Xfer().pageState, 23);
        ASSERT_FALSE(device.heard.empty());
        EXPECT_EQ(device.heard[0], ScriptedDataDevice::Make(0x17, c.start == 2 ? 0 : 1, {7}));
        EXPECT_FALSE(device.aborted);
        EXPECT_TRUE(Of(device.heard, 0x15, 1).empty()) << "no data link for an empty store";
    }
}

// The line the device's tool prints when an exchange has ended: the bytes
// it received and both CRCs, or the bytes it sent and the display's verdict,
// or the display's abort; nothing while the exchange runs.
TEST_F(TransferTest, TheDevicesOutcomeNamesTheBytesAndTheirCrcInEitherDirection)
{
    const std::vector<std::uint8_t> data = Pattern(250);
    char crc[8];
    std::snprintf(crc, sizeof crc, "0x%04X", unsigned(testsupport::ReferenceCrc16Mcrf4xx(data.data(), data.size())));
    struct Case {
        const char* what;
        std::uint8_t start;
        bool wrongCrc;
        std::uint8_t startAnswer;
        std::string outcome;
        bool matched;
    };
    const Case cases[] = {
        {"send", 2, false, 1, std::string("received 250 bytes, CRC ") + crc + ", the display's CRC " + crc + ": they match",
         true},
        {"receive", 1, false, 1, std::string("sent 250 bytes, CRC ") + crc + ", the display found it matching", true},
        {"receive, a wrong CRC sent", 1, true, 1, std::string("sent 250 bytes, CRC ") + crc + ", the display found it not matching",
         false},
        {"receive refused", 1, false, 0, "the display aborted the exchange of data set 7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XferReset();
        PathReset();
        ScriptedDataDevice::Script script;
        if (c.start == 2) {
            StoreHolds(data);
        } else {
            script.openAnswer = 1;
            script.data = data;
        }
        script.wrongCrc = c.wrongCrc;
        script.startAnswer = c.startAnswer;
        ScriptedDataDevice device(script);
        CurveTransferStart(c.start);
        EXPECT_EQ(device.Outcome(), "");
        for (int i = 0; i < 40 && Xfer().step != 0; ++i) {
            lastStep = Xfer().step;
            CurveTransferStep(nullptr);
            Exchange(device);
            if (LinkStatus() != 0 && Xfer().step < 18) {
                EXPECT_EQ(device.Outcome(), "") << "while the data link runs";
            }
            ++NRV().frameCounter;
        }
        Run(device);
        EXPECT_EQ(device.Outcome(), c.outcome);
        EXPECT_EQ(device.Matched(), c.matched);
    }
}

// A finished exchange takes its pop-up (the display's own, 254) off with the
// display's close request for that code, the last record the main loop reads
// off the local queue; the queue is read to its end without running past a
// record.
TEST_F(TransferTest, TheEndOfAnExchangeClosesItsPopupThroughTheLocalQueue)
{
    for (const std::uint8_t start : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(int(start));
        XferReset();
        PathReset();
        CmdLocalReset();
        ScriptedDataDevice::Script script;
        if (start == 2) {
            StoreHolds(Pattern(130));
        } else {
            script.openAnswer = 1;
            script.data = Pattern(130);
        }
        ScriptedDataDevice device(script);
        CurveTransferStart(start);
        // The main loop's order: the exchange, then the local queue.
        int records = 0;
        std::vector<std::uint8_t> last;
        for (int i = 0; i < 3000 && (Xfer().step != 0 || CmdLocalPeek() != nullptr); ++i) {
            lastStep = Xfer().step;
            CurveTransferStep(nullptr);
            Exchange(device);
            while (const std::uint8_t* record = CmdLocalPeek()) {
                last.assign(record, record + 2 + record[1]);
                LocalCmdPoll();
                if (++records > 100000)
                    break;
            }
            ++NRV().frameCounter;
        }
        ASSERT_EQ(Xfer().result, start == 1 ? 3 : 4);
        EXPECT_GT(records, 0);
        EXPECT_EQ(CmdLocalPeek(), nullptr);
        EXPECT_FALSE(Rings().pagePending);
        // Its last record is the display's close request for pop-up 254.
        EXPECT_EQ(last, (std::vector<std::uint8_t>{kOwnSource, 2, 0x07, 254}));
    }
}

TEST_F(TransferTest, ADeviceWithADataSetMakesThePageAskFirst)
{
    StoreHolds(Pattern(40));
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;
    ScriptedDataDevice device(script);
    CurveTransferStart(2);
    Run(device);
    EXPECT_EQ(Xfer().pageState, 25);
    EXPECT_EQ(Xfer().rememberedAnswer, 2);
    EXPECT_EQ(device.heard.size(), 1u);
}

TEST_F(TransferTest, SendingMakesBlocksOf120BytesAndACrcTheDeviceAccepts)
{
    PathSetReference(48.125, -97.5);
    const std::vector<std::uint8_t> data = Pattern(121);
    StoreHolds(data);
    ScriptedDataDevice device({});
    CurveTransferStart(2);
    Run(device);

    EXPECT_EQ(lastStep, 18);
    EXPECT_EQ(Xfer().result, 4);
    EXPECT_EQ(device.sizeFrames, 25u);
    EXPECT_EQ(device.sizeBytes, 121u);
    EXPECT_EQ(device.received, data);
    EXPECT_EQ(device.acknowledgements, (std::vector<std::uint8_t>{1, 2}));
    const std::vector<Frame> dataFrames = Of(device.heard, 0x15, 2);
    ASSERT_EQ(dataFrames.size(), 25u);
    EXPECT_EQ(dataFrames.back(), (Frame{0x4F, 0x15, 2, data[120], 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(device.crcSeen);
    EXPECT_TRUE(device.crcMatched);
    EXPECT_EQ(device.displayCrc, testsupport::ReferenceCrc16Mcrf4xx(data.data(), data.size()));

    // The reference point: index 0 with the data set number, then the two
    // doubles in four little-endian pieces.
    const std::vector<Frame> ref = Of(device.heard, 0x17, 2);
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_EQ(ref[0], (Frame{0x4F, 0x17, 2, 0, 7, 0xFF, 0xFF, 0xFF}));
    double lat = 0.0;
    double lon = 0.0;
    std::memcpy(&lat, device.reference.data(), 8);
    std::memcpy(&lon, device.reference.data() + 8, 8);
    EXPECT_EQ(lat, 48.125);
    EXPECT_EQ(lon, -97.5);
}

TEST_F(TransferTest, ABlockTheDeviceAsksForAgainIsSentAgainAndCountedOnce)
{
    const std::vector<std::uint8_t> data = Pattern(121);
    StoreHolds(data);
    ScriptedDataDevice::Script script;
    script.refuseFirstBlock = true;
    ScriptedDataDevice device(script);
    CurveTransferStart(2);
    Run(device);
    EXPECT_EQ(Xfer().result, 4);
    EXPECT_EQ(device.acknowledgements, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(Of(device.heard, 0x15, 2).size(), 24u + 24u + 1u);
    EXPECT_EQ(device.received, data);
    EXPECT_TRUE(device.crcMatched) << "the CRC runs over the block once";
}

TEST_F(TransferTest, AMissingDataFrameIsAskedForAgainAfterItsDeadline)
{
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;
    script.data = Pattern(130);
    script.dropFrame = 7;
    ScriptedDataDevice device(script);
    CurveTransferStart(1);
    Run(device);
    EXPECT_EQ(Xfer().result, 3);
    EXPECT_EQ(device.crcResult, 1);
    const std::vector<Frame> acks = Of(device.heard, 0x15, 32);
    ASSERT_EQ(acks.size(), 3u);
    EXPECT_EQ(acks[0][3], 0);
    EXPECT_EQ(acks[1][3], 1);
    EXPECT_EQ(acks[2][3], 2);
    EXPECT_EQ(Stored(131), [&] {
        std::vector<std::uint8_t> expected = Pattern(130);
        expected.push_back(0xFF);
        return expected;
    }()) << "120 + 10 bytes, the repeated frame's once";
}

TEST_F(TransferTest, TheDevicesAbortEndsTheExchangeAtOnce)
{
    StoreHolds(Pattern(30));
    ScriptedDataDevice::Script script;
    script.abortOnReference = true;
    ScriptedDataDevice device(script);
    CurveTransferStart(2);
    Run(device);
    EXPECT_EQ(lastStep, 8);
    EXPECT_EQ(Xfer().step, 0);
    EXPECT_EQ(Xfer().result, 6);
    EXPECT_FALSE(device.aborted) << "no abort is sent back";
    EXPECT_TRUE(Of(device.heard, 0x15, 1).empty());
}

TEST_F(TransferTest, TheDevicesVerdictOnTheCrcEndsTheSend)
{
    struct Case {
        const char* what;
        bool reject, ignore;
        std::uint8_t result;
        int crcFrames;
        bool aborted;
    };
    const Case cases[] = {
        {"accepted", false, false, 4, 1, false},
        {"rejected: no abort", true, false, 6, 1, false},
        {"unanswered: sent once more, then aborted", false, true, 6, 2, true},
    };
    for (const Case& c : cases) {
        XferReset();
        StoreHolds(Pattern(60));
        ScriptedDataDevice::Script script;
        script.rejectCrc = c.reject;
        script.ignoreCrc = c.ignore;
        ScriptedDataDevice device(script);
        CurveTransferStart(2);
        Run(device);
        EXPECT_EQ(Xfer().step, 0) << c.what;
        EXPECT_EQ(Xfer().result, c.result) << c.what;
        EXPECT_EQ(device.crcFrames, c.crcFrames) << c.what;
        EXPECT_EQ(device.aborted, c.aborted) << c.what;
    }
}

TEST_F(TransferTest, AStoreLargerThanTheDeviceEndsBeforeAnyData)
{
    StoreHolds(Pattern(200));
    ScriptedDataDevice::Script script;
    script.capacity = 200;
    ScriptedDataDevice device(script);
    CurveTransferStart(2);
    Run(device);
    EXPECT_EQ(Xfer().result, 1);
    EXPECT_EQ(device.heard.size(), 1u);
}

TEST_F(TransferTest, ReceivingWritesEachBlockAndAcknowledgesTheLastWithTwo)
{
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;
    script.data = Pattern(120);
    script.latitude = 52.25;
    script.longitude = 13.5;
    ScriptedDataDevice device(script);
    PathStoreLoadPoint(kPathRecords - 1, 5, 5);
    CurveTransferStart(1);
    Run(device);

    EXPECT_EQ(lastStep, 18);
    EXPECT_EQ(Xfer().result, 3);
    EXPECT_EQ(PathStoreBacking()[kPathStoreBytes - 8], 0xFF) << "the four sectors are erased first";
    std::vector<std::uint8_t> expected = Pattern(120);
    expected.push_back(0xFF);
    EXPECT_EQ(Stored(121), expected) << "one block of 60 words";
    const std::vector<Frame> acks = Of(device.heard, 0x15, 32);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0][3], 2);
    EXPECT_EQ(device.crcResult, 1);
    EXPECT_EQ(PathRefLat(), 52.25);
    EXPECT_EQ(PathRefLon(), 13.5);
    EXPECT_EQ(Of(device.heard, 0x15, 16).size(), 1u);
}

TEST_F(TransferTest, TheBlockIsWrittenExactlyAfterItsTwentyFourthFrame)
{
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;
    script.data = Pattern(120);
    ScriptedDataDevice device(script);
    CurveTransferStart(1);
    // Up to the device's size frame and the display's acceptance.
    for (int i = 0; i < 400 && Link().state != 48; ++i) {
        CurveTransferStep(nullptr);
        for (const Frame& f : TakeSent())
            if (f[1] != 0x15 || f[2] != 16)
                for (const Frame& reply : device.Hear(f))
                    Deliver(reply);
        ++NRV().frameCounter;
    }
    ASSERT_EQ(Link().state, 48);
    ASSERT_EQ(TakeSent().size(), 0u);
    const std::vector<std::uint8_t> data = Pattern(120);
    const std::vector<std::uint8_t> erased(120, 0xFF);
    for (int frame = 0; frame < 24; ++frame) {
        Frame f = ScriptedDataDevice::Make(0x15, 2, {});
        std::memcpy(f.data() + 3, data.data() + frame * 5, 5);
        Deliver(f);
        EXPECT_EQ(Stored(120), erased) << frame;
    }
    CurveTransferStep(nullptr);
    EXPECT_EQ(Stored(120), data);
    const std::vector<Frame> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Frame{0x4F, 0x15, 32, 2, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(TransferTest, ACrcMismatchEndsWithoutAnAbort)
{
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;
    script.data = Pattern(250);
    script.wrongCrc = true;
    ScriptedDataDevice device(script);
    CurveTransferStart(1);
    Run(device);
    EXPECT_EQ(device.crcResult, 0);
    EXPECT_EQ(lastStep, 20);
    EXPECT_EQ(Xfer().result, 5);
    EXPECT_FALSE(device.aborted);
}

TEST_F(TransferTest, ASilentDeviceEndsAtTheReplyDeadlineWithAnAbort)
{
    for (std::uint8_t start : {1, 2}) {
        XferReset();
        StoreHolds(Pattern(10));
        ScriptedDataDevice::Script script;
        script.silent = true;
        ScriptedDataDevice device(script);
        NRV().frameCounter = 65500;  // the deadline lies past the wrap
        CurveTransferStart(start);
        Run(device);
        EXPECT_EQ(Xfer().step, 0);
        EXPECT_EQ(Xfer().result, start == 1 ? 5 : 6);
        const std::uint16_t took = static_cast<std::uint16_t>(NRV().frameCounter - 65500);
        EXPECT_GE(took, 93);
        EXPECT_LE(took, 96);
        ASSERT_EQ(device.heard.size(), 2u);
        EXPECT_EQ(device.heard[1], (Frame{0x4F, 0x17, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

TEST_F(TransferTest, ASizeBeyondTheStoreOrTheBlockIsRefusedBeforeAnyWrite)
{
    struct Case {
        const char* what;
        std::uint32_t bytes;
        std::uint32_t frames;
    };
    const Case cases[] = {
        {"one byte more than the store", kPathStoreBytes + 1, (kPathStoreBytes + 5) / 5},
        {"the largest 24-bit size", 0xFFFFFF, 0xFFFF},
        {"more frames than the bytes need", 120, 30},
        {"fewer frames than the bytes need", 120, 10},
    };
    for (const Case& c : cases) {
        XferReset();
        ScriptedDataDevice::Script script;
        script.openAnswer = 1;
        script.data = Pattern(120);
        script.announcedBytes = c.bytes;
        script.announcedFrames = c.frames;
        ScriptedDataDevice device(script);
        CurveTransferStart(1);
        Run(device);
        EXPECT_EQ(lastStep, 19) << c.what;
        EXPECT_EQ(Xfer().result, 5) << c.what;
        EXPECT_TRUE(device.aborted) << c.what;
        EXPECT_EQ(Stored(120), std::vector<std::uint8_t>(120, 0xFF)) << c.what;
        EXPECT_TRUE(Of(device.heard, 0x15, 16).empty()) << c.what;
    }
}

TEST_F(TransferTest, OnlyTheDevicesFramesReachTheExchangeThroughTheDispatcher)
{
    StoreHolds({});
    ScriptedDataDevice device({});
    CurveTransferStart(2);
    CurveTransferStep(nullptr);
    CurveTransferStep(nullptr);
    ASSERT_EQ(Xfer().step, 4);
    TakeSent();
    const Frame reply = ScriptedDataDevice::Make(0x18, 0, {0, 0, 4, 0, 0});
    const auto post = [&](std::uint8_t source) {
        const std::uint8_t header[3] = {source, 8, 0x4F};
        ASSERT_EQ(RingPut(0, header, reply.data() + 1), 1);
        ASSERT_TRUE(RxRing0Poll());
    };
    post(0x26);
    EXPECT_EQ(Xfer().step, 4) << "another node's frame is ignored";
    post(kXferDevice);
    EXPECT_EQ(Xfer().step, 20);
    EXPECT_EQ(Xfer().capacity, 0x40000u);
}

TEST_F(TransferTest, AReceivedStoreOfRepeatedPointsHasNoSegmentsToDivideBy)
{
    std::vector<std::uint8_t> data(8 * 4);
    for (std::uint32_t r = 0; r < 4; ++r) {
        const auto words = PathEncodePoint(r == 0 ? 0 : 1200, r == 0 ? 0 : -300, 0);
        for (std::size_t w = 0; w < 4; ++w) {
            data[r * 8 + 2 * w] = static_cast<std::uint8_t>(words[w]);
            data[r * 8 + 2 * w + 1] = static_cast<std::uint8_t>(words[w] >> 8);
        }
    }
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;
    script.data = data;
    ScriptedDataDevice device(script);
    CurveTransferStart(1);
    Run(device);
    ASSERT_EQ(Xfer().result, 3);
    // The emulated flash keeps nothing; what a real one would hold is loaded.
    std::copy(data.begin(), data.end(), PathStoreBacking().begin());
    for (std::uint16_t index : {1, 2}) {
        PathSegment s;
        s.index = index;
        EXPECT_EQ(PathReadSegment(s), 0) << index;
        PathProjectOnSegment(s, 1000, 1000);
        EXPECT_EQ(s.along, 0);
        EXPECT_EQ(s.cross, 0);
    }
}

// The operator's side: keys on the transfer pages as the SETUP mode hands
// them over, one main-loop pass (and one exchange step) per key.
class TransferPagesExchangeTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        SetupScreensReset();
        TransferPagesReset();
        Fw().mode = 2;
        Fw().setupState = 7;
        Track().sharingLevel = 16;
        Spd().groundSpeed = 0;
    }
    void Pass(ScriptedDataDevice& device, std::uint8_t key = 0)
    {
        KeyIs(key);
        SetupScreenStep();
        KeyIs(0);
        if (Xfer().step != 0) {
            lastStep = Xfer().step;
            CurveTransferStep(nullptr);
        }
        Exchange(device);
        ++NRV().frameCounter;
    }
    // Passes without a key until the screen is no longer screen.
    void PassWhile(ScriptedDataDevice& device, std::uint8_t screen, int passes = 3000)
    {
        for (int i = 0; i < passes && SetupScreens().screen == screen; ++i)
            Pass(device);
    }
    // From the transfer page with B (receive) or C (send) to the running
    // pop-up.
    void Choose(ScriptedDataDevice& device, std::uint8_t key)
    {
        SetupScreens().screen = 20;
        Pass(device);
        ASSERT_EQ(SetupScreens().screen, 21);
        Pass(device, key);
        ASSERT_EQ(SetupScreens().screen, 25);
        Pass(device);
        ASSERT_EQ(SetupScreens().screen, 26);
        Pass(device, kKeyC);
        ASSERT_EQ(SetupScreens().screen, 27);
    }
};

TEST_F(TransferPagesExchangeTest, ASendTheDeviceQuestionsIsConfirmedOnItsPageAndEndsOnTheResultPage)
{
    const std::vector<std::uint8_t> data = Pattern(121);
    StoreHolds(data);
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;  // the device holds this data set already
    ScriptedDataDevice device(script);
    Choose(device, kKeyC);
    Pass(device);
    EXPECT_EQ(Xfer().direction, 2);
    PassWhile(device, 27);

    // The device's question brings the confirmation page back with the
    // exchange's own texts, and nothing has been sent yet.
    ASSERT_EQ(SetupScreens().screen, 25);
    EXPECT_EQ(TransferPages().choice, 2);
    EXPECT_TRUE(device.received.empty());
    Pass(device);
    ASSERT_EQ(SetupScreens().screen, 26);
    Pass(device, kKeyC);
    ASSERT_EQ(SetupScreens().screen, 27);
    EXPECT_EQ(Of(device.heard, 0x17, 1).size(), 1u) << "the send after confirmation";
    PassWhile(device, 27);

    EXPECT_EQ(Of(device.heard, 0x17, 0).size(), 1u);
    EXPECT_EQ(Of(device.heard, 0x17, 1).size(), 1u);
    EXPECT_EQ(device.received, data);
    ASSERT_EQ(SetupScreens().screen, 23);
    EXPECT_EQ(TransferPages().result, 4);
    Pass(device);
    EXPECT_EQ(SetupScreens().screen, 24);
    Pass(device, kKeyG);
    EXPECT_EQ(SetupScreens().screen, 0);
}

TEST_F(TransferPagesExchangeTest, EachEndOfTheExchangeShowsItsResult)
{
    struct Case {
        const char* what;
        std::uint8_t key;
        std::uint8_t openAnswer;
        bool silent;
        std::uint8_t result;
        std::uint8_t afterG;
    };
    static const Case kCases[] = {
        {"receive refused", kKeyB, 0, false, 2, 20},
        {"received", kKeyB, 1, false, 3, 0},
        {"silent on send", kKeyC, 0, true, 6, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ScriptedDataDevice::Script script;
        script.openAnswer = c.openAnswer;
        script.silent = c.silent;
        script.data = Pattern(130);
        StoreHolds(Pattern(10));
        ScriptedDataDevice device(script);
        Choose(device, c.key);
        Pass(device);
        EXPECT_EQ(Xfer().direction, c.key == kKeyB ? 1 : 2);
        // While the exchange waits, the pop-ups stay as they are drawn.
        for (int i = 0; i < 10 && !Xfer().waiting && SetupScreens().screen == 27; ++i)
            Pass(device);
        const std::uint32_t drawn = Rings().localWrite;
        for (int i = 0; i < 20 && SetupScreens().screen == 27; ++i)
            Pass(device);
        if (c.silent) {
            EXPECT_EQ(Rings().localWrite, drawn);
        }
        PassWhile(device, 27);
        ASSERT_EQ(SetupScreens().screen, 23);
        EXPECT_EQ(TransferPages().result, c.result);
        EXPECT_EQ(Xfer().step, 0);
        Pass(device);
        Pass(device, kKeyG);
        EXPECT_EQ(SetupScreens().screen, c.afterG);
    }
}

// Whether tracks are shared is what the device itself says with its track
// number (group 17): below 16 the confirmation ends on result 0 and nothing
// goes on the bus; from 16 on the same key starts the exchange.
TEST_F(TransferPagesExchangeTest, TheDevicesTrackNumberDecidesWhetherTheConfirmationStartsAnExchange)
{
    struct Case {
        std::uint8_t high;
        std::uint8_t low;
        bool starts;
    };
    for (const Case c : {Case{0, 3, false}, Case{0, 15, false}, Case{1, 0, true}, Case{15, 10, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.high) << " " << int(c.low));
        SetUp();
        Track().sharingLevel = 0;
        std::uint8_t record[] = {kXferDevice, 4, 0x4F, 17, c.high, c.low};
        gCurMsg = record;
        gCurNode = nullptr;
        gCurRing = 0;
        CmdDispatch();
        (void)TakeSent();
        ScriptedDataDevice device(ScriptedDataDevice::Script{});
        SetupScreens().screen = 20;
        Pass(device);
        Pass(device, kKeyC);
        Pass(device);
        ASSERT_EQ(SetupScreens().screen, 26);
        Pass(device, kKeyC);
        if (c.starts) {
            EXPECT_EQ(SetupScreens().screen, 27);
            Pass(device);
            EXPECT_EQ(Xfer().direction, 2);
        } else {
            EXPECT_EQ(SetupScreens().screen, 23);
            EXPECT_EQ(TransferPages().result, 0);
            Pass(device);
            EXPECT_TRUE(device.heard.empty());
        }
    }
}

}  // namespace
