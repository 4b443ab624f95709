#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwChain.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

class FwChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSWrapperInit();
        eeImage.fill(0);
        NRVReset();
        FwReset();
        RingsResetAll();
        NodesResetAll();
        GuidanceReset();
        ChainsReset();
        Rings().addressClaimed = true;
        Fw().machineType = 0x30;
    }

    // The frames of a chain as [data] lists.
    static std::vector<Bytes> Frames(const std::uint8_t* chain)
    {
        std::vector<Bytes> frames;
        for (; chain[0] != 0; chain += chain[0] + 1)
            frames.emplace_back(chain + 1, chain + 1 + chain[0]);
        return frames;
    }
    // Each frame as the dispatch hands it over: from the group byte on.
    static void Receive(std::uint8_t source, const std::vector<Bytes>& frames)
    {
        for (const Bytes& f : frames)
            PeerReceiveFrame(source, 255, f[0], f.data() + 1, static_cast<std::uint8_t>(f.size() - 1));
    }
    static Bytes Message(std::uint8_t seed, std::size_t length)
    {
        Bytes data(length);
        std::iota(data.begin(), data.end(), seed);
        return data;
    }
};

TEST_F(FwChainTest, AThirtyTwoByteMessageIsAChainOfNineFrames)
{
    const Bytes data = Message(1, 32);
    std::uint8_t chain[128];
    ASSERT_GT(ChainBuild(chain, sizeof chain, data.data(), 32, 0x4F, 14, 0), 0);
    const auto frames = Frames(chain);
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames[0], (Bytes{0x4F, 14, 0, 9}));
    std::uint8_t x = 0;
    for (std::uint8_t n = 1; n <= 7; ++n) {
        ASSERT_EQ(frames[n].size(), 8u);
        EXPECT_EQ(frames[n][2], n);
        for (std::uint8_t i = 0; i < 5; ++i) {
            const std::size_t at = (n - 1) * 5u + i;
            EXPECT_EQ(frames[n][3 + i], at < 32 ? data[at] : 0) << int(n) << "/" << int(i);
            x ^= frames[n][3 + i];
        }
    }
    EXPECT_EQ(frames[8], (Bytes{0x4F, 14, 0xFF, x, 0, 0, 0}));
}

TEST_F(FwChainTest, ABufferTooSmallGivesAnEmptyChain)
{
    const Bytes data = Message(1, 32);
    std::uint8_t chain[128];
    for (const std::uint16_t size : {9, 40, 76}) {
        std::memset(chain, 0xAA, sizeof chain);
        EXPECT_EQ(ChainBuild(chain, size, data.data(), 32, 0x4F, 14, 0), 0) << size;
        EXPECT_EQ(chain[0], 0) << size;
    }
    EXPECT_EQ(ChainBuild(chain, 77, data.data(), 32, 0x4F, 14, 0), 77);
}

TEST_F(FwChainTest, TheGuidanceLineGoesOutAsOneChain)
{
    for (std::size_t i = 0; i < 24; ++i)
        eeImage[96 + i] = static_cast<std::uint8_t>(0xA0 + i);
    PeerSendLine(252, 3, 1);
    std::vector<Bytes> sent;
    while (const std::uint8_t* r = TxPeek()) {
        const std::uint32_t id =
            (std::uint32_t(r[1]) << 24 | std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 8 | r[4]) >> 3;
        EXPECT_EQ(id >> 8 & 0x3FFFF, 0x0FFFCu);
        EXPECT_EQ(id >> 26, 4u);
        EXPECT_EQ(id & 0xFF, 128u);
        sent.emplace_back(r + 6, r + 6 + (r[5] >> 4));
        TxPop();
    }
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0], (Bytes{0x4F, 0x10, 0, 9}));
    EXPECT_EQ(sent[1], (Bytes{0x4F, 0x10, 1, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
    EXPECT_EQ(sent[5], (Bytes{0x4F, 0x10, 5, 0xB4, 0xB5, 0xB6, 0xB7, 3}));
    EXPECT_EQ(sent[6], (Bytes{0x4F, 0x10, 6, 1, 0, 0, 0, 0}));
}

TEST_F(FwChainTest, ElevenChainsInARowAreAllReceived)
{
    for (std::uint8_t k = 0; k < 11; ++k) {
        const Bytes data = Message(static_cast<std::uint8_t>(k * 7), 32);
        std::uint8_t chain[128];
        ASSERT_GT(ChainBuild(chain, sizeof chain, data.data(), 32, 0x4F, 14, 0), 0);
        Receive(40, Frames(chain));
        EXPECT_EQ(Chains().completed, k + 1u);
        // Only the first 30 bytes are kept.
        EXPECT_EQ(Chains().last.count, 30);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 30, Chains().last.data.begin()));
    }
    EXPECT_EQ(Chains().refused, 0u);
    for (const ChainSlot& slot : Chains().slots)
        EXPECT_EQ(slot.state, 0);
}

TEST_F(FwChainTest, BrokenChainsFreeTheirSlots)
{
    const Bytes data = Message(3, 10);
    std::uint8_t chain[64];
    ASSERT_GT(ChainBuild(chain, sizeof chain, data.data(), 10, 0x4F, 14, 0), 0);
    auto frames = Frames(chain);  // header (4 frames), 1, 2, end

    // A frame number not below the expected count - 1.
    Receive(40, {frames[0]});
    EXPECT_EQ(Chains().slots[0].state, 1);
    Bytes late = frames[2];
    late[2] = 3;
    Receive(40, {late});
    EXPECT_EQ(Chains().slots[0].state, 0);
    EXPECT_EQ(Chains().orphans, 1u);

    // A wrong checksum.
    Bytes bad = frames[3];
    bad[3] ^= 0x01;
    Receive(40, {frames[0], frames[1], frames[2], bad});
    EXPECT_EQ(Chains().completed, 0u);
    EXPECT_EQ(Chains().badChecksums, 1u);
    EXPECT_EQ(Chains().slots[0].state, 0);

    // Frames of another sender have no slot.
    Receive(41, {frames[1]});
    EXPECT_EQ(Chains().orphans, 2u);

    // A header announcing many frames: numbers beyond the slot's data
    // are taken without being stored.
    Bytes header = frames[0];
    header[3] = 255;
    Receive(40, {header});
    for (std::uint8_t n = 1; n < 250; ++n) {
        Bytes f = frames[1];
        f[2] = n;
        Receive(40, {f});
    }
    EXPECT_EQ(Chains().slots[0].count, 30);
}

TEST_F(FwChainTest, TenOpenChainsRefuseTheEleventh)
{
    const Bytes header{0x4F, 14, 0, 4};
    for (std::uint8_t source = 1; source <= 11; ++source)
        Receive(source, {header});
    EXPECT_EQ(Chains().refused, 1u);
}

TEST_F(FwChainTest, PartnerGroupsReachTheChainsAndClearTheLine)
{
    // Group 16 is addressed to this display.
    std::uint8_t record[] = {40, 4, 0x4F, 16, 0, 3};
    gCurMsg = record;
    gCurNode = nullptr;
    gCurRing = 0;
    CmdDispatch();
    EXPECT_EQ(Chains().slots[0].state, 1);
    EXPECT_EQ(Chains().slots[0].destination, 128);
    EXPECT_EQ(Chains().slots[0].expected, 3);

    const float north = 1.0F;
    const double lat = 52.0;
    std::memcpy(eeImage.data() + 96, &lat, 8);
    std::memcpy(eeImage.data() + 104, &lat, 8);
    std::memcpy(eeImage.data() + 112, &north, 4);
    GuidanceReference();
    ASSERT_TRUE(Guidance().lineValid);
    std::uint8_t clear[] = {40, 2, 0x4F, 19};
    gCurMsg = clear;
    CmdDispatch();
    EXPECT_FALSE(Guidance().lineValid);
    for (std::size_t i = 0; i < 24; ++i)
        EXPECT_EQ(eeImage[96 + i], 0);
}

TEST_F(FwChainTest, ClearingTheLineDuringAnEditOnTheLinePageClearsOnlyTheEdit)
{
    LinePageReset();
    const float north = 1.0F;
    const double lat = 52.0;
    std::memcpy(eeImage.data() + 96, &lat, 8);
    std::memcpy(eeImage.data() + 104, &lat, 8);
    std::memcpy(eeImage.data() + 112, &north, 4);
    GuidanceReference();
    ASSERT_TRUE(Guidance().lineValid);
    LinePage().editPending = true;
    LinePage().lineSel = 9;
    LinePage().remoteLine = LineRecord{52.0, 10.0, 1.0F, 0.0F};
    std::uint8_t clear[] = {40, 2, 0x4F, 19};
    gCurMsg = clear;
    gCurNode = nullptr;
    gCurRing = 0;
    CmdDispatch();
    EXPECT_FALSE(LinePage().editPending);
    EXPECT_TRUE(LinePage().remoteSource);
    EXPECT_EQ(LinePage().remoteLine.latitude, 0.0);
    EXPECT_EQ(LinePage().remoteLine.first, 0.0F);
    EXPECT_TRUE(Guidance().lineValid) << "the line in use stays";
    double kept = 0.0;
    std::memcpy(&kept, eeImage.data() + 96, 8);
    EXPECT_EQ(kept, 52.0);
    // Without the edit the next clear takes the line in use.
    CmdDispatch();
    EXPECT_FALSE(Guidance().lineValid);
    LinePageReset();
}

} // namespace

namespace {

void StoreSlot(std::uint8_t slot, double latitude, float north, float east)
{
    ReferenceWrite(72 + 24u * slot, ReferenceRecord{latitude, 10.0, north, east});
}

void PartnerClears()
{
    static std::uint8_t clear[] = {40, 2, 0x4F, 19};
    gCurMsg = clear;
    gCurNode = nullptr;
    gCurRing = 0;
    CmdDispatch();
}

} // namespace

TEST_F(FwChainTest, WhileTracksAreSharedTheGuidanceFollowsTheLineHeldInMemory)
{
    TrackReset();
    StoreSlot(1, 52.0, 1.0F, 0.0F);
    StoreSlot(3, 52.5, 0.0F, 1.0F);
    Guidance().trackSlot = 1;
    Track().sharedReference = ReferenceRecord{53.0, 11.0, -1.0F, 0.0F};
    struct Case {
        const char* name;
        std::uint8_t level;
        std::uint8_t track;
        std::uint16_t heading;
    };
    // Headings in tenths of a degree: slot 1 north, slot 3 east, memory south.
    const Case cases[] = {
        {"not shared: the own slot", 15, 40, 0},
        {"shared, track 3: its slot", 16, 3, 900},
        {"shared, track 40: the line in memory", 16, 40, 1800},
        {"shared, track 0: the line in memory", 200, 0, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track().sharingLevel = c.level;
        eeImage[kEeTrackNumber] = c.track;
        GuidanceReference();
        EXPECT_TRUE(Guidance().lineValid);
        EXPECT_EQ(Guidance().gDesiredHeadingTenths, c.heading);
    }

    // A circle while tracks are shared is the other display's too.
    Fw().machineType = 0x90;
    ReferenceWrite(520, ReferenceRecord{51.0, 9.0, 0.0F, 0.0F});
    eeImage[kEeTrackNumber] = 3;
    GuidanceReference();
    EXPECT_EQ(Gps().referenceLatitude, 53.0);
    Track().sharingLevel = 15;
    GuidanceReference();
    EXPECT_EQ(Gps().referenceLatitude, 51.0);
    Fw().machineType = 0x30;

    // The line sent to the other display is the one guided along.
    Track().sharingLevel = 16;
    eeImage[kEeTrackNumber] = 40;
    PeerSendLine(252, 40, 0);
    std::vector<Bytes> data;
    while (const std::uint8_t* r = TxPeek()) {
        data.emplace_back(r + 6, r + 6 + (r[5] >> 4));
        TxPop();
    }
    ASSERT_EQ(data.size(), 9u);
    double latitude = 0.0;
    std::uint8_t first[10];
    std::memcpy(first, data[1].data() + 3, 5);
    std::memcpy(first + 5, data[2].data() + 3, 5);
    std::memcpy(&latitude, first, 8);
    EXPECT_EQ(latitude, 53.0);

    // Clearing the shared line clears the memory and leaves the slots alone.
    PartnerClears();
    EXPECT_FALSE(Guidance().lineValid);
    EXPECT_EQ(Track().sharedReference.latitude, 0.0);
    EXPECT_EQ(ReferenceRead(72 + 24).latitude, 52.0);
    TrackReset();
}

TEST_F(FwChainTest, AClearedLineRedrawsTheSetupRowsOrSendsTheLinePageBackToItsList)
{
    StoreSlot(1, 52.0, 1.0F, 0.0F);
    GuidancePageReset();
    LinePageReset();
    Fw().mode = 2;
    SetupScreens().screen = 2;
    PartnerClears();
    EXPECT_EQ(GuidancePage().setupRowsRequest, 1);
    EXPECT_FALSE(LinePage().leave);

    GuidancePageReset();
    StoreSlot(1, 52.0, 1.0F, 0.0F);
    Fw().mode = 1;
    Nodes().infoState = 6;
    LinePage().state = 2;
    LinePage().editPending = true;
    PartnerClears();
    EXPECT_TRUE(LinePage().leave) << "also when only the edit was cleared";
    EXPECT_EQ(GuidancePage().setupRowsRequest, 0);

    // Elsewhere nobody is told.
    LinePageReset();
    Fw().mode = 3;
    PartnerClears();
    EXPECT_FALSE(LinePage().leave);
    EXPECT_EQ(GuidancePage().setupRowsRequest, 0);
    Nodes().infoState = 0;
    LinePageReset();
    SetupScreensReset();
}
