#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Board/BoardSim.hpp"
#include "CCDServ/CCDServ.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCCDLink.hpp"
#include "TestSupport/WaitFor.hpp"
#include "VTCanFixture.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The terminal's CCD link on the simulated CCD bus, its second-stage pump
// tapped in place of the terminal's thread.
class CCDLinkTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        BoardSimReset();
        BoardSimCcdConnect();
        ASSERT_EQ(CCDServInit(), 0u);
        VT& vt = TheVT();
        vt.Initialize();
        tap = std::make_unique<VTPumpTap>(vt.GetConnection());
        VTCCDStart();
        ASSERT_NE(MsgQFindByName("VTCCDRxQ"), MSGQ_NULL_ID);
        BoardSimCcdTakeSent();
    }
    void TearDown() override
    {
        VTCCDStop();
        tap.reset();
        CCDServSetBusConnected(false);
        CCDServShutdown();
        VTCanFixture::TearDown();
        TheVT().Destroy();
    }
    // What the link posted for one message from the bus.
    std::vector<Bytes> Posted(const Bytes& message)
    {
        // A known message behind it closes the list: the link handles its
        // queue in order.
        BoardSimCcdDeliver(message);
        BoardSimCcdDeliver({0x69, 0x33});
        std::vector<Bytes> posted;
        for (;;) {
            std::unique_ptr<VTMessage> next = tap->Next();
            if (next == nullptr)
                break;
            const Bytes bytes = VTPumpTap::Copy(*next).bytes;
            EXPECT_EQ(next->GetKind(), VT_MSG_KIND_PROPRIETARY);
            EXPECT_EQ(next->GetSource(), 255u);
            if (bytes == Bytes{0x24, 1, 0, 20})
                break;
            posted.push_back(bytes);
        }
        return posted;
    }
    std::unique_ptr<VTPumpTap> tap;
};

TEST_F(CCDLinkTest, TheDimmerAndTheLightSwitchBecomeBrightnessEvents)
{
    struct Case {
        const char* name;
        Bytes message;
        std::vector<Bytes> posted;
    };
    const Case cases[] = {
        {"FullBrightness", {0x69, 255}, {{0x24, 1, 0, 100}}},
        {"HalfBrightness", {0x69, 128}, {{0x24, 1, 0, 50}}},
        {"NoValue", {0x69, 0}, {}},
        {"LightsBitNotValid", {0xBC, 0x08, 0x00}, {}},
        {"LightsOn", {0xBC, 0x08, 0x08}, {{0x24, 1, 1, 1}}},
        {"LightsOff", {0xBC, 0x00, 0x08}, {{0x24, 1, 1, 0}}},
        // Messages shorter than their fields carry nothing.
        {"BrightnessCutShort", {0x69}, {}},
        {"LightsCutShort", {0xBC, 0x08}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Posted(c.message), c.posted);
    }
}

TEST_F(CCDLinkTest, BrightnessChangesGoOutAsStepsOfOneByte)
{
    BoardSimCcdDeliver({0x41});  // the bus is connected once it carried traffic
    ASSERT_TRUE(testsupport::WaitFor([] { return CCDServIsBusConnected(); }));
    struct Case {
        std::int32_t from;
        std::int32_t to;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {20, 100, {{0x69, 0, 0, 0x7F}, {0x69, 0, 0, 0x4C}}},
        {100, 0, {{0x69, 0, 0, 0x80}, {0x69, 0, 0, 0x82}}},
        {50, 50, {}},
        {50, 60, {{0x69, 0, 0, 25}}},
        {-1, 60, {}},  // the dimmer's level is not known yet
    };
    for (const Case& c : cases) {
        VTCCDSendBrightness(c.to, c.from);
        EXPECT_EQ(BoardSimCcdTakeSent(), c.sent) << c.from << " to " << c.to;
    }
    // The bus hands each step back to the link: it carries no dimmer level
    // and moves nothing.
    EXPECT_TRUE(Posted({0x69, 0}).empty());
}

TEST_F(CCDLinkTest, TheStopEndsTheThreadAndRemovesTheQueue)
{
    VTCCDStop();
    EXPECT_EQ(MsgQFindByName("VTCCDRxQ"), MSGQ_NULL_ID);
    EXPECT_FALSE(BoardSimCcdIdEnabled(0x69));
    EXPECT_FALSE(BoardSimCcdIdEnabled(0xBC));
    VTCCDStart();
    EXPECT_TRUE(BoardSimCcdIdEnabled(0x69));
    EXPECT_TRUE(BoardSimCcdIdEnabled(0xBC));
}

}  // namespace
