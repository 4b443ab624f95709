#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTServiceMessages.hpp"
#include "SystemState/SystemState.hpp"
#include "VTCanFixture.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kNavigation = 0x1C;  // NAME function 23, another maker
constexpr std::uint8_t kMakersNavigation = 0x1D;  // NAME function 23, the display's maker
constexpr std::uint8_t kImplement = 0x90;  // NAME function 130
constexpr std::uint8_t kStranger = 0x91;   // never claimed

// J1939 identifiers: priority, PGN, source.
constexpr std::uint32_t Id(std::uint8_t priority, std::uint32_t pgn, std::uint8_t source)
{
    return std::uint32_t(priority) << 26 | pgn << 8 | source;
}

std::array<std::uint8_t, 8> NameBytes(std::uint32_t function, std::uint32_t manufacturer, std::uint32_t identity)
{
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, function, 0, 0, manufacturer, identity, &name);
    std::array<std::uint8_t, 8> bytes;
    std::memcpy(bytes.data(), name.bytes, 8);
    return bytes;
}

// The terminal's nodes, a listener and sender on each bus, and the
// terminal's first stage read by a recorder. On the implement bus a
// navigation controller of another maker, one of the display's maker and an
// implement have claimed their addresses.
class ServiceMessagesTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        ASSERT_TRUE(TheVT().GetHandConnection().Initialize("VTHandConSvc", 64, 8));
        recorder = std::make_unique<VTPumpTap>(TheVT().GetHandConnection());
        Init();
        ASSERT_EQ(VTCanGetAddress(true), kVtAddress);
        Claim(kNavigation, NameBytes(23, 100, 1));
        Claim(kMakersNavigation, NameBytes(23, 33, 2));
        Claim(kImplement, NameBytes(130, 100, 3));
        for (auto& peer : peers)
            peer->TakeAll();
    }
    void TearDown() override
    {
        peers[0].reset();
        peers[1].reset();
        recorder.reset();
        VTCanFixture::TearDown();
        TheVT().GetHandConnection().Close();
        VTMetricsReset();
    }

    void Claim(std::uint8_t address, const std::array<std::uint8_t, 8>& name)
    {
        peers[1]->Send(Id(6, 0xEE00 | 0xFF, address), std::span<const std::uint8_t>(name));
        StackPasses();
        ASSERT_NE(ISOFindNodeByAddress(address, 1, 0), ISO_NO_NODE);
    }

    // A frame from a peer on the implement bus, then the stack's passes.
    void FromImplementBus(std::uint32_t id, std::initializer_list<std::uint8_t> data)
    {
        peers[1]->Send(id, data);
        StackPasses();
    }

    // What the terminal's first stage got next, in order; nullopt when
    // nothing more had come.
    std::optional<VTPumpTap::Posted> NextPosted()
    {
        if (m_pending.empty())
            for (const std::unique_ptr<VTMessage>& message : recorder->TakeAll()) {
                EXPECT_NE(message, nullptr) << "the marker never came";
                if (message != nullptr)
                    m_pending.push_back(VTPumpTap::Copy(*message));
            }
        if (m_pending.empty())
            return std::nullopt;
        VTPumpTap::Posted next = m_pending.front();
        m_pending.pop_front();
        return next;
    }
    bool NothingPosted()
    {
        const bool nothing = m_pending.empty() && !NextPosted().has_value();
        m_pending.clear();
        return nothing;
    }

    std::vector<Bytes> Heard(int bus, std::uint32_t id)
    {
        StackPasses();
        std::vector<Bytes> found;
        for (const CanWireFrame& f : peers[bus]->TakeAll())
            if (f.id == id)
                found.emplace_back(f.data.begin(), f.data.begin() + f.length);
        return found;
    }

    std::uint8_t Handle(std::uint8_t address) { return ISOFindNodeByAddress(address, 1, 0); }

    std::unique_ptr<VTPumpTap> recorder;
    std::deque<VTPumpTap::Posted> m_pending;
    std::unique_ptr<VirtualCanPeer> peers[2] = {std::make_unique<VirtualCanPeer>(0),
                                                std::make_unique<VirtualCanPeer>(1)};
};

TEST_F(ServiceMessagesTest, ALanguageRequestIsAnsweredByOneBroadcastOnEachBus)
{
    ASSERT_EQ(VTMetricsSetActiveLanguage("DE", false), 1);
    ASSERT_EQ(VTMetricsSetSystemUnitFormat(3, false), 0);  // stored: a mix of units
    for (auto [set, value] : {std::pair{&VTMetricsSetDecimalFormat, 0}, {&VTMetricsSetTimeFormat, 1},
                              {&VTMetricsSetDateFormat, 5}, {&VTMetricsSetDistanceUnitFormat, 1},
                              {&VTMetricsSetAreaUnitFormat, 0}, {&VTMetricsSetVolumeUnitFormat, 2},
                              {&VTMetricsSetMassUnitFormat, 1}, {&VTMetricsSetTemperatureUnitFormat, 1},
                              {&VTMetricsSetPressureUnitFormat, 0}, {&VTMetricsSetForceUnitFormat, 1}})
        ASSERT_EQ(set(value, false), 1);
    StartWorkingSet(0x80);
    for (auto& peer : peers)
        peer->TakeAll();
    ws->RequestPGN(0xFE0F, ISO_GLOBAL_ADDRESS);
    Passes();

    // ISO 11783-7 Language command: bytes 1-2 the language code; byte 3
    // decimal symbol in bits 8-7, time format 6-5, bits 4-1 reserved (1);
    // byte 4 date format; byte 5 distance 8-7, area 6-5, volume 4-3, mass 2-1;
    // byte 6 temperature 8-7, pressure 6-5, force 4-3, units system 2-1.
    const Bytes expected = {'d', 'e', 0b00'01'1111, 5, 0b01'00'10'01, 0b01'00'01'11, 0xFF, 0xFF};
    for (int bus : {0, 1}) {
        SCOPED_TRACE(bus);
        const std::vector<Bytes> heard = Heard(bus, Id(6, 0xFE0F, kVtAddress));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], expected);
    }
}

TEST(TimeDateMessage, FieldsFollowTheClockAndTheOffsets)
{
    struct Case {
        const char* name;
        std::uint32_t day, hour, minute, second, tickMs;
        std::int32_t hourOffset, minuteOffset;
        std::optional<std::array<std::uint8_t, 8>> expected;
    };
    // PGN 65254: seconds 0.25 s/bit, minutes, hours, month, day 0.25 d/bit,
    // year from 1985, local minute and hour offsets at an offset of 125.
    const Case cases[] = {
        {"FirstAtHalfPastSeven", 1, 7, 30, 0, 0, 0, 0, {{1, 30, 7, 3, 2, 39, 125, 125}}},
        {"ThirtyFirstAtEleven", 31, 23, 0, 59, 750, 0, 0, {{240, 0, 23, 3, 124, 39, 125, 125}}},
        {"WestOfGreenwich", 15, 12, 0, 10, 1250, -6, -30, {{42, 0, 12, 3, 59, 39, 95, 119}}},
        {"LargestOffsets", 15, 12, 0, 10, 0, 23, 59, {{41, 0, 12, 3, 59, 39, 184, 148}}},
        {"HourOffsetBeyond", 15, 12, 0, 10, 0, 24, 0, std::nullopt},
        {"MinuteOffsetBeyond", 15, 12, 0, 10, 0, 0, -60, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateTime at;
        ASSERT_TRUE(at.SetLocalDate(2024, 3, c.day));
        ASSERT_TRUE(at.SetLocalTime(c.hour, c.minute, float(c.second)));
        std::array<std::uint8_t, 8> out{};
        const bool built = VTBuildTimeDate(at, c.tickMs, c.hourOffset, c.minuteOffset, out.data());
        ASSERT_EQ(built, c.expected.has_value());
        if (built) {
            EXPECT_EQ(out, *c.expected);
        }
    }
}

TEST_F(ServiceMessagesTest, ATimeDateRequestIsAnsweredThroughTheTerminal)
{
    ASSERT_EQ(VTMetricsSetGPSEnabled(1, false), 1);
    ASSERT_EQ(VTMetricsSetGPSHourOffset(-6, false), 1);
    // A request to the terminal (PGN 59904, destination 38).
    FromImplementBus(Id(6, 0xEA00 | kVtAddress, kImplement), {0xE6, 0xFE, 0x00});
    const auto posted = NextPosted();
    ASSERT_TRUE(posted.has_value());
    const std::uint8_t node = VTCanGetImplementHandle();
    EXPECT_EQ(posted->bytes, (Bytes{0x28, kImplement, node, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(posted->kind, VT_MSG_KIND_PROPRIETARY);

    VTSmallMessage request;
    request.SetData(posted->bytes.data(), std::uint32_t(posted->bytes.size()), VT_MSG_KIND_PROPRIETARY);
    ASSERT_EQ(VTCanSendTimeDate(request), 0u);
    const std::vector<Bytes> heard = Heard(1, Id(6, 0xFEE6, kVtAddress));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0][7], 119);
    EXPECT_EQ(heard[0][6], 125);
    EXPECT_TRUE(Heard(0, Id(6, 0xFEE6, kVtAddress)).empty()) << "only on the bus the request came from";
}

TEST_F(ServiceMessagesTest, NetworkTimeComesFromNavigationOncePerSecond)
{
    const std::uint32_t timeDate = Id(6, 0xFEE6, 0);
    // Not a navigation controller: ignored.
    FromImplementBus(timeDate | kImplement, {0x51, 30, 7, 3, 2, 39, 125, 125});
    EXPECT_TRUE(NothingPosted());
    // The display's maker's navigation counts only once it named the source.
    FromImplementBus(timeDate | kMakersNavigation, {0x51, 30, 7, 3, 2, 39, 125, 125});
    EXPECT_TRUE(NothingPosted());

    FromImplementBus(timeDate | kNavigation, {0x51, 30, 7, 3, 2, 39, 125, 125});
    auto posted = NextPosted();
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->bytes, (Bytes{0x27, 0x51, 30, 7, 3, 2, 39, 125, 125, 15}));
    EXPECT_EQ(posted->source, Handle(kNavigation));
    // The same second, a quarter later: nothing.
    FromImplementBus(timeDate | kNavigation, {0x52, 30, 7, 3, 2, 39, 125, 125});
    EXPECT_TRUE(NothingPosted());
    // A new minute.
    FromImplementBus(timeDate | kNavigation, {0x52, 31, 7, 3, 2, 39, 125, 125});
    posted = NextPosted();
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->bytes[2], 31);

    // The maker's proprietary message names the time source (byte 8's high
    // nibble); from then on the maker's navigation counts too.
    FromImplementBus(Id(6, 0xFFFF, kImplement), {'T', 0, 0, 0, 0, 0, 0, 0x30});
    FromImplementBus(timeDate | kMakersNavigation, {0x60, 0, 8, 3, 2, 39, 125, 125});
    EXPECT_TRUE(NothingPosted()) << "named by another maker's node";
    FromImplementBus(Id(6, 0xFFFF, kMakersNavigation), {'T', 0, 0, 0, 0, 0, 0, 0x30});
    FromImplementBus(timeDate | kMakersNavigation, {0x60, 0, 8, 3, 2, 39, 125, 125});
    posted = NextPosted();
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->bytes[9], 3);
    EXPECT_EQ(posted->source, Handle(kMakersNavigation));
}

TEST_F(ServiceMessagesTest, CabIlluminationAndLightSwitchesBecomeBrightnessData)
{
    struct Case {
        std::uint32_t pgn;
        std::uint8_t byte0;
        std::optional<Bytes> expected;
    };
    const Case cases[] = {
        {0xD0FF, 255, std::nullopt},  // not available
        {0xD0FF, 254, Bytes{0x24, 0, 0, 100}},
        {0xD0FF, 251, Bytes{0x24, 0, 0, 100}},
        {0xD0FF, 250, Bytes{0x24, 0, 0, 100}},
        {0xD0FF, 125, Bytes{0x24, 0, 0, 50}},
        {0xD0FF, 0, Bytes{0x24, 0, 0, 0}},
        {0xFDCC, 0xFF, std::nullopt},              // both switches not available
        {0xFDCC, 0xE1, Bytes{0x24, 0, 1, 1}},      // main switch error, work lights on
        {0xFDCC, 0xF8, Bytes{0x24, 0, 1, 0}},      // work switch valid but off
        {0xFDCC, 0x20, Bytes{0x24, 0, 1, 1}},      // headlights
        {0xFDCC, 0x10, Bytes{0x24, 0, 1, 0}},      // park lights only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pgn << " " << int(c.byte0));
        FromImplementBus(Id(6, c.pgn, kImplement), {c.byte0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        const auto posted = NextPosted();
        ASSERT_EQ(posted.has_value(), c.expected.has_value());
        if (posted) {
            EXPECT_EQ(posted->bytes, *c.expected);
            EXPECT_EQ(posted->source, Handle(kImplement));
        }
    }
    // The terminal's own brightness for the cab's other displays.
    for (auto [percent, byte2] : {std::pair{40u, 100}, {150u, 250}}) {
        ASSERT_EQ(VTCanSendNetworkBrightness(percent), 0u);
        const std::vector<Bytes> heard = Heard(1, Id(3, 0xFDCC, kVtAddress));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], (Bytes{0xFF, 0xFF, std::uint8_t(byte2), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

TEST_F(ServiceMessagesTest, WorkingSetAnnouncementsAreRelayedFromKnownSenders)
{
    FromImplementBus(Id(7, 0xFE0D, kImplement), {2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    auto posted = NextPosted();
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->bytes, (Bytes{0x32, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(posted->source, Handle(kImplement));
    const auto name = NameBytes(131, 100, 9);
    peers[1]->Send(Id(7, 0xFE0C, kImplement), std::span<const std::uint8_t>(name));
    StackPasses();
    posted = NextPosted();
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->bytes[0], 0x33);
    EXPECT_TRUE(std::equal(name.begin(), name.end(), posted->bytes.begin() + 1));

    // A sender that never claimed is counted, not relayed; on the twelfth the
    // bus is asked for its claims.
    for (int i = 0; i < 12; ++i)
        FromImplementBus(Id(7, 0xFE0D, kStranger), {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(NothingPosted());
    EXPECT_EQ(Heard(1, Id(6, 0xEAFF, kVtAddress)).size(), 1u);
}

TEST_F(ServiceMessagesTest, TheDisplaysOwnTroubleCodesReachTheTerminal)
{
    // DM1 (SAE J1939-73): two lamp bytes, then DTCs of SPN low byte, SPN
    // second byte, SPN high 3 bits with FMI, occurrence count.
    const Bytes dm1 = {0x04, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x34, 0x12, 0xC3, 0x02};
    CANFrame frame{};
    frame.bus = VTCanGetImplementHandle();
    frame.sourceAddress = kVtAddress;
    frame.dataLength = std::uint32_t(dm1.size());
    frame.pgn = 0xFECA;
    VTCanReceiveDM1(dm1.data(), &frame);
    const std::uint8_t active = std::uint8_t(TheVT().GetActivePoolId());
    for (const Bytes& expected : {Bytes{0x68, 0, 0, 0, 0, 0, 0, 0}, Bytes{0x68, 2, 0x34, 0x12, 0x06, 0, 3, 0},
                                  Bytes{0x68, 1, 0, 0, 0, 0, 0, 0}}) {
        const auto posted = NextPosted();
        ASSERT_TRUE(posted.has_value());
        EXPECT_EQ(posted->bytes, expected);
        EXPECT_EQ(std::uint8_t(posted->source), active);
    }
    // Another node's codes are not the terminal's.
    FromImplementBus(Id(6, 0xFECA, kImplement), {0x04, 0xFF, 0x34, 0x12, 0xC3, 0x02, 0xFF, 0xFF});
    EXPECT_TRUE(NothingPosted());
}

TEST_F(ServiceMessagesTest, ANodeThatCannotClaimRaisesTheNodeAlarmOncePerClaim)
{
    const auto name = NameBytes(130, 100, 77);
    VTUserSettingsKX3& settings = TheVT().GetUserSettings();
    for (int i = 0; i < 2; ++i) {
        TheVT().ResourceLock().Take();
        while (!settings.GetNotices().empty())
            settings.CloseNotice();
        TheVT().ResourceLock().Give();
        peers[1]->Send(Id(6, 0xEEFF, ISO_NULL_ADDRESS), std::span<const std::uint8_t>(name));
        StackPasses();
        TheVT().ResourceLock().Take();
        const bool raised = settings.IsNoticeQueued(1594);
        TheVT().ResourceLock().Give();
        EXPECT_TRUE(raised) << "claim " << i;
    }
    EXPECT_TRUE(quiet.Contains("VT: WARNING - Address claim failure detected on CAN bus.\n"));
}

TEST_F(ServiceMessagesTest, MaintainPowerRequestsAreCountedAndTheKeyFollowed)
{
    const std::uint32_t before = VTCanGetMaintainPowerCount();
    // ISO 11783-9 Maintain Power byte 1, bits 8-7: 01 keep ECU power.
    for (std::uint8_t byte0 : {0x40, 0x7F, 0x00, 0x80, 0xC0, 0x5F})
        FromImplementBus(Id(6, 0xFE47, kImplement), {byte0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(VTCanGetMaintainPowerCount() - before, 3u);

    VTCanSendMaintainPower();
    const std::vector<Bytes> heard = Heard(1, Id(6, 0xFE47, kVtAddress));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(VTCanGetMaintainPowerCount() - before, 3u) << "its own request is not counted";

    // Wheel-based speed and distance, byte 8 bits 4-3: the key switch.
    State_SetDebugLevel(2);
    FromImplementBus(Id(3, 0xFE48, kImplement), {0, 0, 0, 0, 0, 0, 0, 0b1111'00'11});
    EXPECT_TRUE(quiet.Contains("State_SetTECUIgnitionSwitchState - ignSwIsOn=0"));
    FromImplementBus(Id(3, 0xFE48, kImplement), {0, 0, 0, 0, 0, 0, 0, 0b1111'10'11});
    EXPECT_FALSE(quiet.Contains("ignSwIsOn=1")) << "error: ignored";
    FromImplementBus(Id(3, 0xFE48, kImplement), {0, 0, 0, 0, 0, 0, 0, 0b1111'01'11});
    EXPECT_TRUE(quiet.Contains("State_SetTECUIgnitionSwitchState - ignSwIsOn=1"));
    State_SetDebugLevel(1);
}

TEST_F(ServiceMessagesTest, TestMessagesAreTakenOnlyInAutomatedTestMode)
{
    const std::uint32_t toTerminal = Id(6, 0xEF00 | kVtAddress, kImplement);
    FromImplementBus(toTerminal, {0xF4, 0x00, 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(NothingPosted());

    VTSetAutomatedTestMode(true);
    FromImplementBus(toTerminal, {0xF4, 0x01, 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(NothingPosted()) << "not a test message";
    FromImplementBus(toTerminal, {0xF4, 0x00, 1, 2, 3, 4, 5, 6});
    const auto posted = NextPosted();
    VTSetAutomatedTestMode(false);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->bytes, (Bytes{0x2A, 0x00, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(posted->source, 0u);
    EXPECT_EQ(posted->kind, VT_MSG_KIND_PROPRIETARY);
    EXPECT_TRUE(quiet.Contains("VT: automated test message from 0x90 on bus 1\n"));
}

}  // namespace
