#include "CAN_Implements/CAN_Spreader.hpp"

#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <cstring>
#include <vector>

namespace {

using Payload = std::array<std::uint8_t, 8>;

std::vector<CAN_MessageBase> g_sent;
bool Record(const CAN_MessageBase& message)
{
    g_sent.push_back(message);
    return true;
}

CAN_MessageBase Frame(Payload bytes, std::uint8_t source = CAN_ADDRESS_SPRAYER)
{
    ImplementCANMessage record{};
    record.Header.MessageType = MT_IMPLEMENT_CAN_MESSAGE;
    record.Header.MessageLength = sizeof record;
    record.SourceAddress = source;
    record.PDUFormat = 0xEF;
    record.PDUSpecific = CAN_ADDRESS_DISPLAY;
    record.PGN = 0xEF00;
    record.DataLength = 8;
    std::memcpy(record.Data, bytes.data(), 8);
    return CAN_MessageBase(record);
}

// The controller's section structure (0x61, structure 1) as it sends it:
// without header, four data bytes a frame.
std::vector<CAN_MessageBase> SectionStructure(std::uint8_t mode, std::uint8_t master,
                                              const std::vector<std::uint16_t>& widths, bool allOn = true)
{
    std::vector<std::uint8_t> data = {1, 1, mode, master, std::uint8_t(widths.size()),
                                      std::uint8_t(widths.size() >> 8)};
    for (std::uint16_t w : widths) {
        std::uint8_t record[10] = {std::uint8_t(w), std::uint8_t(w >> 8), 0, 0, 0, 0, 0, 0, std::uint8_t(allOn ? 1 : 0), 0};
        data.insert(data.end(), record, record + 10);
    }
    while (data.size() % 4 != 0)
        data.push_back(0);
    std::vector<CAN_MessageBase> frames;
    for (std::size_t f = 0; f < data.size() / 4; ++f)
        frames.push_back(Frame({0x4B, 0x0B, 1, std::uint8_t(f + 1), data[4 * f], data[4 * f + 1], data[4 * f + 2],
                                data[4 * f + 3]}));
    return frames;
}

double Source(const VariableNumber& v) { return v.GetSourceValue(); }

Payload PayloadOf(const CAN_MessageBase& m) { return m.GetPayload(); }

std::vector<Payload> Sent()
{
    std::vector<Payload> out;
    for (const CAN_MessageBase& m : g_sent)
        out.push_back(PayloadOf(m));
    g_sent.clear();
    return out;
}

const Payload kRequestAll60 = {0x4F, 0x88, 0xFE, 0xFE, 0, 0, 0, 0};
const Payload kRequestAll61 = {0x4B, 0x86, 0xFE, 0xFE, 0, 0, 0, 0};

class CAN_SprayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImplementInterfacesLog().ResetAndStart();
        g_sent.clear();
        CAN_ImplementSetSender(&Record);
        m_queue = MsgQCreate(64, 64);
        ImplementModelSetTaskQueue(m_queue);
    }
    void TearDown() override
    {
        sprayer.StopTimer();
        ImplementModelSetTaskQueue(0);
        MsgQDelete(m_queue);
        CAN_ImplementSetSender(nullptr);
    }

    void Receive(const CAN_MessageBase& frame)
    {
        CAN_MessageBase copy = frame;
        sprayer.HandleCANMessage(&copy);
    }
    void Receive(const std::vector<CAN_MessageBase>& frames)
    {
        for (const CAN_MessageBase& f : frames)
            Receive(f);
    }
    void MachineInfo(std::uint8_t model, std::uint8_t capabilities = 0, std::uint8_t totals = 0)
    {
        Receive(Frame({0x4B, 0x01, 10, model, 0, capabilities, totals, 0}));
    }
    // Configured with five sections of 3 m.
    void Configure(std::uint8_t model = 7, std::uint8_t mode = 4)
    {
        sprayer.RestartConfiguration();
        MachineInfo(model);
        Receive(SectionStructure(mode, 1, {3000, 3000, 3000, 3000, 3000}));
        ASSERT_TRUE(sprayer.Configured);
        g_sent.clear();
    }
    // Moves the clock on and hands the sprayer the expiries of its timer.
    void Advance(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        std::uint8_t message[64];
        for (int n; (n = MsgQReceive(m_queue, message, sizeof message, 0)) > 0;) {
            std::uint32_t id = 0;
            std::memcpy(&id, message + 20, 4);
            sprayer.OnTimer(id);
        }
    }
    ImplementMeter& Meter() { return *sprayer.GetMeterList().front(); }

    std::uint32_t m_queue = 0;
    CAN_Sprayer sprayer;
};

} // namespace

TEST_F(CAN_SprayerTest, TheConfigurationConversationBuildsOneMeterWithItsSections)
{
    sprayer.RestartConfiguration();
    EXPECT_EQ(Sent(), (std::vector<Payload>{kRequestAll60, kRequestAll61}));
    EXPECT_TRUE(sprayer.GetTimer().IsRunning());

    // Frames of the 0x60 set are not what step 0 waits for.
    Receive(Frame({0x4F, 0x05, 1, 10, 0, 0, 0, 0}));
    MachineInfo(7, 0x01);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(sprayer.GetPrescriptionInterval(), CAN_Sprayer::INTERVAL_AFTER_MACHINE_INFO);
    EXPECT_TRUE(sprayer.SwathCapable);

    Receive(SectionStructure(4, 1, {3000, 3000, 3000, 3000, 3000}));
    ASSERT_TRUE(sprayer.Configured);
    EXPECT_EQ(Sent(), (std::vector<Payload>{{0x4F, 0x88, 1, 0x05, 0, 0, 0, 0},
                                            {0x4F, 0x88, 1, 0x01, 0, 0, 0, 0},
                                            {0x4F, 0x88, 1, 0x14, 0, 0, 0, 0},
                                            {0x4B, 0x86, 1, 0x0B, 0x01, 0, 0, 0}}));
    ASSERT_EQ(sprayer.GetMeterList().size(), 1u);
    ImplementMeter& meter = Meter();
    EXPECT_EQ(meter.Kind, 2);
    EXPECT_EQ(meter.Representation, 50);
    EXPECT_EQ(meter.UnitDomainId, "ml1ha-1");
    for (ImplementElement* e : {meter.ControlElement.get(), meter.TargetElement.get(), meter.MeasuredElement.get(),
                                meter.PresentationElement.get()})
        ASSERT_NE(e, nullptr);
    EXPECT_EQ(meter.MeteredElement, nullptr);
    EXPECT_EQ(Source(sprayer.ImplementWidth), 15000.0);
    std::vector<double> centres;
    for (const auto& section : meter.Sections) {
        centres.push_back(Source(section->Offsets.LateralOffset));
        EXPECT_TRUE(section->Requested);
    }
    EXPECT_EQ(centres, (std::vector<double>{-6000, -3000, 0, 3000, 6000}));
    // Model 7 takes map control in mode 4.
    EXPECT_EQ(meter.MapControl, IMPLEMENT_MAP_CONTROL_ABLE);
}

TEST_F(CAN_SprayerTest, SixSecondsOfSilenceRestartTheConfiguration)
{
    Configure();
    Advance(CAN_Sprayer::SILENCE_MS - 2);
    Receive(Frame({0x4F, 0x05, 1, 10, 0, 0, 0, 0}));
    Advance(CAN_Sprayer::SILENCE_MS - 2);
    EXPECT_TRUE(sprayer.Configured) << "every frame keeps the controller alive";
    EXPECT_TRUE(Sent().empty());
    Advance(2);
    EXPECT_FALSE(sprayer.Configured);
    EXPECT_TRUE(sprayer.GetMeterList().empty());
    EXPECT_EQ(Sent(), (std::vector<Payload>{kRequestAll60, kRequestAll61}));
}

TEST_F(CAN_SprayerTest, AControllerThatNeverSendsItsSectionsRestartsEverySixSeconds)
{
    sprayer.RestartConfiguration();
    Sent();
    for (int round = 0; round < 3; ++round) {
        MachineInfo(7);
        Advance(CAN_Sprayer::SILENCE_MS - 2);
        EXPECT_TRUE(Sent().empty());
        Advance(2);
        EXPECT_EQ(Sent(), (std::vector<Payload>{kRequestAll60, kRequestAll61}));
        EXPECT_FALSE(sprayer.Configured);
    }
}

TEST_F(CAN_SprayerTest, TheControlModeDecidesTargetRatesAndMapControlByModel)
{
    struct Case {
        std::uint8_t model;
        std::uint8_t mode;
        double target;
        std::int32_t mapControl;
    };
    const Case cases[] = {
        {1, 4, 0.0, IMPLEMENT_MAP_CONTROL_NOT_ABLE},
        {1, 5, 250.0, IMPLEMENT_MAP_CONTROL_ABLE},
        {7, 4, 250.0, IMPLEMENT_MAP_CONTROL_ABLE},
        {7, 0, 0.0, IMPLEMENT_MAP_CONTROL_NOT_ABLE},
        {7, 5, 250.0, IMPLEMENT_MAP_CONTROL_NOT_ABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.model) * 10 + c.mode);
        Configure(c.model, c.mode);
        Receive(Frame({0x4F, 0x01, 1, 250, 0, 0, 0, 0}));
        EXPECT_EQ(Source(Meter().TargetElement->Value), c.target);
        EXPECT_EQ(Meter().MapControl, c.mapControl);
    }
}

TEST_F(CAN_SprayerTest, ASingleZeroMeasuredRateKeepsTheLastRateUntilTheTurnOffDelayPassed)
{
    Configure();
    sprayer.OffDelay = 1000;
    Receive(Frame({0x4F, 0x05, 1, 50, 0, 0, 0, 0}));
    EXPECT_EQ(Source(Meter().MeasuredElement->Value), 50.0);
    for (int n = 0; n < 5; ++n) {
        Advance(200);
        Receive(Frame({0x4F, 0x05, 1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Source(Meter().MeasuredElement->Value), 50.0) << n;
    }
    Advance(200);
    Receive(Frame({0x4F, 0x05, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Source(Meter().MeasuredElement->Value), 0.0);
    // A running rate again, then one zero: the rate stays.
    Receive(Frame({0x4F, 0x05, 1, 60, 0, 0, 0, 0}));
    Advance(200);
    Receive(Frame({0x4F, 0x05, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Source(Meter().MeasuredElement->Value), 60.0);
}

TEST_F(CAN_SprayerTest, ALaterStructureUpdatesWidthsInPlaceAndRebuildsForAnotherCount)
{
    Configure();
    sprayer.ClearChangeCode();
    const std::uint32_t meterId = Meter().MeterId;
    const std::uint32_t firstSection = Meter().Sections[0]->SectionId;

    Receive(SectionStructure(4, 1, {3000, 3000, 2500, 3000, 3000}));
    FDSRConfigChangeCode code;
    sprayer.GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(13));
    EXPECT_FALSE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    EXPECT_EQ(Meter().MeterId, meterId);
    EXPECT_EQ(Meter().Sections[0]->SectionId, firstSection);
    EXPECT_EQ(Source(Meter().Sections[2]->Width), 2500.0);

    sprayer.ClearChangeCode();
    Receive(SectionStructure(4, 1, {3000, 3000, 3000}));
    sprayer.GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    EXPECT_EQ(Meter().MeterId, meterId);
    EXPECT_EQ(Meter().Sections.size(), 3u);
    EXPECT_NE(Meter().Sections[0]->SectionId, firstSection);

    // The same structure again changes nothing.
    sprayer.ClearChangeCode();
    Receive(SectionStructure(4, 1, {3000, 3000, 3000}));
    sprayer.GetChangeCode(code);
    EXPECT_FALSE(code.IsAnyMinorSet());
}

TEST_F(CAN_SprayerTest, PrescriptionsEveryHundredMillisecondsGoOutAtMostEvery175)
{
    Configure();
    std::vector<std::uint32_t> forwarded;
    const std::uint32_t start = TimerServiceGetTimestamp();
    for (int n = 1; n <= 20; ++n) {
        Advance(100);
        sprayer.ApplyPrescriptionRates(nullptr);
        if (!Sent().empty())
            forwarded.push_back(TimerServiceGetTimestamp() - start);
    }
    ASSERT_FALSE(forwarded.empty());
    EXPECT_EQ(forwarded.front(), 200u);
    for (std::size_t i = 1; i < forwarded.size(); ++i)
        EXPECT_GE(forwarded[i] - forwarded[i - 1], 175u);
    EXPECT_EQ(forwarded.size(), 10u);
}

TEST_F(CAN_SprayerTest, ASectionCommandGoesOutAsTheSectionStructure)
{
    Configure();
    std::uint8_t command[76] = {};
    const std::uint32_t meterId = Meter().MeterId;
    std::memcpy(command + 4, &meterId, 4);
    command[8] = 3;
    command[9] = 1;
    command[10] = 1;
    command[11] = 0;
    command[12] = 1;
    sprayer.HandleSectionCommand(command);
    const std::vector<Payload> frames = Sent();
    // Header, one data frame per section, closing frame with the data sum.
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0][0], 0x4F);
    EXPECT_EQ(frames[0][1], 0x0B);
    EXPECT_EQ(frames[0][2], 3);
    EXPECT_EQ(frames[2][4], 1);
    EXPECT_EQ(frames[3][4], 0);
    EXPECT_EQ(frames[4][4], 1);
    EXPECT_EQ(frames[5][3], 0xFF);

    command[9] = 0;
    sprayer.HandleSectionCommand(command);
    EXPECT_TRUE(Sent().empty());
}

// A structure whose count announces more units than its frames carry (the
// high byte of the count is not looked at by the frames' length) is dropped.
TEST_F(CAN_SprayerTest, AStructureAnnouncingMoreUnitsThanItCarriesIsDropped)
{
    Configure();
    std::vector<CAN_MessageBase> frames = SectionStructure(4, 1, {3000, 3000, 3000, 3000, 3000});
    // Data byte 5 (the count's high byte) is byte 5 of data frame 2.
    frames[1].Payload[5] = 0xFF;
    ImplementInterfacesLog().ResetAndStart();
    Receive(frames);
    EXPECT_EQ(Meter().Sections.size(), 5u);
    EXPECT_NE(testsupport::HistoryText(ImplementInterfacesLog())
                  .find("ERROR - HandleType11Structure() - section structure shorter than its unit count, dropped"),
              std::string::npos);
}

namespace {

class CAN_SpreaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImplementInterfacesLog().ResetAndStart();
        g_sent.clear();
        CAN_ImplementSetSender(&Record);
        m_queue = MsgQCreate(64, 64);
        ImplementModelSetTaskQueue(m_queue);
    }
    void TearDown() override
    {
        spreader.StopTimer();
        ImplementModelSetTaskQueue(0);
        MsgQDelete(m_queue);
        CAN_ImplementSetSender(nullptr);
    }
    void Receive(const std::vector<CAN_MessageBase>& frames)
    {
        for (CAN_MessageBase f : frames)
            spreader.HandleCANMessage(&f);
    }
    // Two meters; the structure's widths as given.
    void Configure(const std::vector<std::uint16_t>& widths, std::uint8_t meterBits = 0x03)
    {
        spreader.RestartConfiguration();
        Receive({Frame({0x4B, 0x01, 10, 7, 0, 0, meterBits, 0}, CAN_ADDRESS_SPREADER)});
        std::vector<CAN_MessageBase> frames = SectionStructure(4, 1, widths);
        for (CAN_MessageBase& f : frames)
            f.SetSourceAddress(CAN_ADDRESS_SPREADER);
        Receive(frames);
        ASSERT_TRUE(spreader.Configured);
        g_sent.clear();
    }
    void Command(const ImplementMeter& meter, std::uint8_t state)
    {
        std::uint8_t command[76] = {};
        const std::uint32_t id = meter.MeterId;
        std::memcpy(command + 4, &id, 4);
        command[8] = 1;
        command[9] = 1;
        command[10] = state;
        spreader.HandleSectionCommand(command);
    }

    std::uint32_t m_queue = 0;
    CAN_Spreader spreader;
};

} // namespace

TEST_F(CAN_SpreaderTest, TwoMetersShareTheFullWidthOfTheFirstUnit)
{
    Configure({12000, 0});
    ASSERT_EQ(spreader.GetMeterList().size(), 2u);
    EXPECT_EQ(Source(spreader.ImplementWidth), 12000.0);
    for (const auto& meter : spreader.GetMeterList()) {
        EXPECT_EQ(meter->Representation, 46);
        ASSERT_EQ(meter->Sections.size(), 1u);
        EXPECT_EQ(Source(meter->Sections[0]->Width), 12000.0);
        EXPECT_EQ(Source(meter->Sections[0]->Offsets.LateralOffset), 0.0);
    }
}

TEST_F(CAN_SpreaderTest, BothMetersSectionStatesGoOutInOneStructure)
{
    Configure({12000, 0});
    const ImplementMeter& first = *spreader.GetMeterList()[0];
    const ImplementMeter& second = *spreader.GetMeterList()[1];
    Command(first, 1);
    EXPECT_TRUE(Sent().empty());
    Command(second, 0);
    const std::vector<Payload> frames = Sent();
    // Header, count frame, one frame per meter, closing frame.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[2][4], 1);
    EXPECT_EQ(frames[3][4], 0);
    // Gathering starts again.
    Command(first, 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CAN_SpreaderTest, AControllerWithMoreMetersThanTheModelHoldsKeepsTwo)
{
    Configure({12000, 0, 0, 0}, 0x0F);
    EXPECT_EQ(spreader.GetMeterCount(), 2);
    EXPECT_EQ(spreader.GetMeterList().size(), 2u);
    EXPECT_NE(testsupport::HistoryText(ImplementInterfacesLog()).find("ERROR - SPREADER - HANDLER_CAN61Type1 - 4 meters, 2 kept"),
              std::string::npos);
}

TEST_F(CAN_SpreaderTest, ADisplayRateUnitCodeSwitchesTheMetersUnit)
{
    Configure({12000, 0});
    spreader.ClearChangeCode();
    ImplementMeter& meter = *spreader.GetMeterList()[0];
    // 1.5 tons per acre: 15 with one decimal (bits 7-5 of byte 7), unit
    // code 19.
    Receive({Frame({0x4F, 0x14, 1, 15, 0, 0, 19, 0x20}, CAN_ADDRESS_SPREADER)});
    EXPECT_STREQ(spreader.EnglishUnits[0], "ton1ac-1");
    EXPECT_STREQ(spreader.EnglishUnits[1], "lb1ac-1");
    ASSERT_NE(meter.TargetElement->Value.GetTargetUnitOfMeasure(), nullptr);
    EXPECT_EQ(meter.TargetElement->Value.GetTargetUnitOfMeasure()->GetDomainId(), "ton1ac-1");
    FDSRConfigChangeCode code;
    spreader.GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));

    // The same code again changes nothing.
    spreader.ClearChangeCode();
    Receive({Frame({0x4F, 0x14, 1, 15, 0, 0, 19, 0x20}, CAN_ADDRESS_SPREADER)});
    spreader.GetChangeCode(code);
    EXPECT_FALSE(code.IsAnyMinorSet());
}

namespace {

// The controller's totals structure (0x60, structure 1) with its header and
// closing frame; a checksum off by one when asked.
std::vector<CAN_MessageBase> TotalsStructure(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                             bool goodChecksum)
{
    std::vector<std::uint8_t> data = {1, 1};
    for (std::uint32_t v : {first, second, third})
        for (int b = 0; b < 4; ++b)
            data.push_back(std::uint8_t(v >> (8 * b)));
    data.push_back(0);
    data.push_back(0);
    std::uint32_t sum = goodChecksum ? 0 : 1;
    for (std::uint8_t b : data)
        sum += b;
    std::vector<CAN_MessageBase> frames = {Frame({0x4F, 0x0B, 1, 0, 4, 0, 0, 0})};
    for (std::size_t f = 0; f < 4; ++f)
        frames.push_back(Frame({0x4F, 0x0B, 1, std::uint8_t(f + 1), data[4 * f], data[4 * f + 1], data[4 * f + 2],
                                data[4 * f + 3]}));
    frames.push_back(Frame({0x4F, 0x0B, 1, 255, std::uint8_t(sum), std::uint8_t(sum >> 8), std::uint8_t(sum >> 16),
                            std::uint8_t(sum >> 24)}));
    return frames;
}

} // namespace

TEST_F(CAN_SprayerTest, TotalsAreTakenFromAStructureWhoseChecksumHolds)
{
    // A controller that keeps totals: the next configuration marks their
    // start and asks for them every 100 ms before the request-all pair.
    const auto configure = [&] {
        MachineInfo(7, 0, 1);
        Receive(SectionStructure(4, 1, {3000, 3000, 3000, 3000, 3000}));
        ASSERT_TRUE(sprayer.Configured);
    };
    sprayer.RestartConfiguration();
    configure();
    ASSERT_TRUE(sprayer.IsTotalsCapable());
    Sent();
    sprayer.RestartConfiguration();
    const std::vector<Payload> sent = Sent();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0], (Payload{0x4F, 0x0B, 1, 0, 4, 0, 0, 0}));
    EXPECT_EQ(sent[1], (Payload{0x4F, 0x0B, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(sent[5], (Payload{0x4F, 0x0B, 1, 255, 2, 0, 0, 0}));
    EXPECT_EQ(sent[6], (Payload{0x4F, 0x89, 1, 0x0B, 1, 100, 0, 0}));
    EXPECT_EQ(sent[7], kRequestAll60);
    EXPECT_EQ(sent[8], kRequestAll61);
    configure();
    ASSERT_EQ(sprayer.GetTotalsList().size(), 3u);

    struct Entry {
        const char* name;
        bool goodChecksum;
        std::uint32_t first, second, third;
        double area, time, volume; // m2, sec, l
    };
    const Entry entries[] = {
        {"a good sum", true, 25, 3600, 1500, 2500, 3600, 1500},
        {"a sum off by one", false, 99, 99, 99, 2500, 3600, 1500},
        {"larger totals", true, 40000, 86399, 1000000, 4000000, 86399, 1000000},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        ImplementInterfacesLog().ResetAndStart();
        Receive(TotalsStructure(entry.first, entry.second, entry.third, entry.goodChecksum));
        std::map<std::int32_t, double> values;
        for (const auto& record : sprayer.GetTotalsList())
            values[record->Kind] = Source(record->Value);
        EXPECT_EQ(values, (std::map<std::int32_t, double>{{0, entry.area}, {1, entry.time}, {3, entry.volume}}));
        const bool logged = testsupport::HistoryText(ImplementInterfacesLog())
                                .find("ERROR - HandleType11Structure() - totals structure without a good checksum") !=
                            std::string::npos;
        EXPECT_EQ(logged, !entry.goodChecksum);
    }
}
