// The rate-controller family's modes configuring from their controller:
// the meters the implement configuration wants, their elements in the mode's
// units, the section layout that brings them online, the section states they
// follow, the section commands and prescription rates they send, and the
// start over after silence. Frames from the controller that would index past
// what they carry are dropped with a line.
#include "CAN_Implements/CAN_KRC_NH3_Tool.hpp"
#include "CAN_Implements/CAN_KRC_Planter.hpp"
#include "CAN_Implements/CAN_KRC_Sprayer.hpp"
#include "FamilyConversation.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "MapBasedControl/MBCRateDataObject.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <memory>

namespace {

using Payload = FamilyConversation::Payload;

constexpr std::uint8_t kKrc = 0xCC;

// Machine information of the family for a mode, swath capable.
Payload MachineInformation(std::uint8_t mode) { return {0x4B, 1, 10, mode, 0, 1, 0, 0}; }
Payload ImplementConfiguration(std::uint8_t mode, std::uint8_t mask) { return {0x4B, 2, mode, mask, 0xFF, 0, 0xFF, 0}; }
Payload MeterConfiguration(std::uint8_t meter) { return {0x4B, 4, meter, 0x11, 0xB8, 0x0B, 0, 0}; }
Payload MapControl(std::uint8_t meter, std::uint8_t capability) { return {0x4B, 6, meter, capability, 0, 0, 0, 0}; }

// The section layout structure of a meter: count announced, widths given.
std::vector<std::uint8_t> Layout(std::uint8_t meter, std::uint8_t announced, const std::vector<std::uint16_t>& widths)
{
    std::vector<std::uint8_t> data = {1, 1, meter, announced};
    for (std::uint16_t w : widths) {
        const std::uint8_t record[8] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), 0, 0, 0, 0, 0, 0};
        data.insert(data.end(), record, record + 8);
    }
    return data;
}

std::vector<std::uint8_t> Status(std::uint8_t meter, std::uint8_t state, std::uint8_t master, std::uint16_t bits)
{
    return {2, 1, meter, state, master, 0, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8)};
}

// The object the master makes for a mode.
std::unique_ptr<CAN_KRC_Sprayer> MakeMode(std::int32_t mode)
{
    if (mode == CAN_KRC_NH3_Tool::MODEL)
        return std::make_unique<CAN_KRC_NH3_Tool>();
    if (mode == CAN_KRC_Planter::MODEL)
        return std::make_unique<CAN_KRC_Planter>();
    return std::make_unique<CAN_KRC_Sprayer>(mode);
}

class KrcModes : public FamilyConversation {
protected:
    template <typename Mode, typename... Args> Mode& Start(Args&&... args)
    {
        Mode& mode = Make<Mode>(std::forward<Args>(args)...);
        mode.RestartConfiguration();
        return mode;
    }
    // Configured as the controller does it after the master's request: the
    // mode wants meter 1 and lays it out in five 3000 mm sections.
    CAN_KRC_Sprayer& Online(std::uint8_t sections = 5)
    {
        CAN_KRC_Sprayer& sprayer = Start<CAN_KRC_Sprayer>(0);
        Receive(kKrc, MachineInformation(0));
        Receive(kKrc, ImplementConfiguration(0, 0x02));
        Receive(kKrc, MeterConfiguration(1));
        Receive(kKrc, MapControl(1, 1));
        ReceiveStructure(kKrc, 0x4B, Layout(1, sections, std::vector<std::uint16_t>(sections, 3000)));
        return sprayer;
    }
    std::vector<bool> Requested(const CAN_KRC_Sprayer& mode) const
    {
        std::vector<bool> on;
        for (const auto& section : mode.GetMeterList().at(0)->Sections)
            on.push_back(section->Requested);
        return on;
    }
};

}  // namespace

TEST_F(KrcModes, EachModeWantsTheMetersOfTheLastPairThatNamesIt)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        Payload frame;
        std::uint8_t wanted;
    };
    const Case cases[] = {
        {"the anhydrous-ammonia tool", 3, {0x4B, 2, 3, 0x06, 4, 0x02, 0xFF, 0}, 0x06},
        {"the planter", 4, {0x4B, 2, 3, 0x06, 4, 0x02, 0xFF, 0}, 0x02},
        {"a sprayer no pair names", 0, {0x4B, 2, 3, 0x06, 4, 0x02, 0xFF, 0}, 0x00},
        {"the last of two pairs", 1, {0x4B, 2, 1, 0x02, 1, 0x04, 0xFF, 0}, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Again();
        const std::unique_ptr<CAN_KRC_Sprayer> mode = MakeMode(c.mode);
        Join(*mode);
        mode->RestartConfiguration();
        Receive(kKrc, c.frame);
        EXPECT_EQ(mode->GetWantedMeters(), c.wanted);
        mode->StopTimer();
        Leave(*mode);
    }
}

TEST_F(KrcModes, MetersAreMadeInTheModesUnitsWithoutTotals)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        const char* unitSystem;
        std::int32_t kind;
        std::int32_t representation;
        const char* unit;
        std::int32_t control, target, measured;
        const char* shownIn;
    };
    const Case cases[] = {
        {"sprayer, metric", 0, "umsMetric", 2, 50, "ml1ha-1", 50, 51, 49, "l1ha-1"},
        {"sprayer, English", 1, "umsEnglish", 2, 50, "ml1ha-1", 50, 51, 49, "gal1ac-1"},
        {"sprayer, mixed", 2, "umsMixed", 2, 50, "ml1ha-1", 50, 51, 49, "gal1ac-1"},
        {"anhydrous ammonia, metric", 3, "umsMetric", 2, 46, "g1ha-1", 46, 47, 45, "kg1ha-1"},
        {"anhydrous ammonia, English", 3, "umsEnglish", 2, 46, "g1ha-1", 46, 47, 45, "lb1ac-1"},
        {"planter", 4, "umsEnglish", 1, 60, "seeds1ha-1", 60, 61, 59, "seeds1ac-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Again();
        const std::unique_ptr<CAN_KRC_Sprayer> mode = MakeMode(c.mode);
        Join(*mode);
        mode->RestartConfiguration();
        mode->UnitSystemName = c.unitSystem;
        const auto m = static_cast<std::uint8_t>(c.mode);
        Receive(kKrc, MachineInformation(m));
        Receive(kKrc, ImplementConfiguration(m, 0x02));
        Receive(kKrc, MeterConfiguration(1));
        // Again: no second meter.
        Receive(kKrc, MeterConfiguration(1));
        // Not wanted.
        Receive(kKrc, MeterConfiguration(2));
        ASSERT_EQ(mode->GetMeterList().size(), 1u) << DescribeMeters(*mode);
        const ImplementMeter& meter = *mode->GetMeterList()[0];
        EXPECT_EQ(meter.MeterNumber, 1);
        EXPECT_EQ(meter.Kind, c.kind);
        EXPECT_EQ(meter.Representation, c.representation);
        EXPECT_EQ(meter.UnitDomainId, c.unit);
        const std::pair<const ImplementElement*, std::int32_t> elements[] = {
            {meter.ControlElement.get(), c.control},
            {meter.TargetElement.get(), c.target},
            {meter.MeasuredElement.get(), c.measured},
            {meter.PresentationElement.get(), c.measured},
        };
        for (const auto& [element, tag] : elements) {
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->Value.GetRepresentation()->GetDomainTag(), static_cast<std::uint32_t>(tag));
            EXPECT_EQ(element->Value.GetSourceUnitOfMeasure()->GetDomainId(), c.unit);
            ASSERT_NE(element->Value.GetTargetUnitOfMeasure(), nullptr);
            EXPECT_EQ(element->Value.GetTargetUnitOfMeasure()->GetDomainId(), c.shownIn);
        }
        double delay = -1.0;
        ASSERT_EQ(meter.PresentationElement->TimeValue.GetValueInUnit(&delay, "sec"), SC_SUCCESS);
        EXPECT_EQ(delay, 0.0);
        EXPECT_TRUE(mode->GetTotalsList().empty());
        EXPECT_TRUE(mode->IsConfigured());
        EXPECT_EQ(mode->GetParameterBlock().meterRepresentation, c.representation);
        mode->StopTimer();
        Leave(*mode);
    }
}

TEST_F(KrcModes, TheFirstLayoutOfAConfiguredModeBringsItOnlineAndLaterOnesAreIgnored)
{
    CAN_KRC_Sprayer& sprayer = Start<CAN_KRC_Sprayer>(0);
    Receive(kKrc, MachineInformation(0));
    Receive(kKrc, ImplementConfiguration(0, 0x02));
    // Not configured yet: nothing to lay out.
    ReceiveStructure(kKrc, 0x4B, Layout(1, 2, {1000, 1000}));
    EXPECT_FALSE(sprayer.IsReady());
    Receive(kKrc, MeterConfiguration(1));
    ReceiveStructure(kKrc, 0x4B, Layout(1, 5, std::vector<std::uint16_t>(5, 3000)));
    ASSERT_TRUE(sprayer.IsReady());
    EXPECT_EQ(DescribeMeters(sprayer), "| 1 kind 2 rep 50 ml1ha-1 sections 3000@-6000 3000@-3000 3000@0 3000@3000 3000@6000 ");
    EXPECT_EQ(sprayer.ImplementWidth.GetSourceValue(), 15000.0);
    EXPECT_TRUE(sprayer.SwathCapable);
    ReceiveStructure(kKrc, 0x4B, Layout(1, 2, {1000, 1000}));
    EXPECT_EQ(sprayer.GetMeterList()[0]->Sections.size(), 5u);
    EXPECT_EQ(sprayer.ImplementWidth.GetSourceValue(), 15000.0);
}

// The layout's widths are added to whatever width the mode already holds,
// also when that width is kept in another unit.
TEST_F(KrcModes, TheLayoutsSectionWidthsAddToTheImplementWidth)
{
    struct Case {
        double before;
        const char* unit;
        double afterMm;
    };
    for (const Case c : {Case{1200.0, "mm", 16200.0}, Case{2.5, "m", 17500.0}}) {
        SCOPED_TRACE(c.unit);
        Again();
        CAN_KRC_Sprayer& sprayer = Start<CAN_KRC_Sprayer>(0);
        Receive(kKrc, MachineInformation(0));
        Receive(kKrc, ImplementConfiguration(0, 0x02));
        Receive(kKrc, MeterConfiguration(1));
        ASSERT_EQ(sprayer.ImplementWidth.SetValueWithUnitId(20, c.unit, c.before), SC_SUCCESS);
        ReceiveStructure(kKrc, 0x4B, Layout(1, 5, std::vector<std::uint16_t>(5, 3000)));
        ASSERT_TRUE(sprayer.IsReady());
        double width = 0.0;
        ASSERT_EQ(sprayer.ImplementWidth.GetValueInUnit(&width, "mm"), SC_SUCCESS);
        EXPECT_NEAR(width, c.afterMm, 1.0);
        EXPECT_EQ(sprayer.ImplementWidth.GetSourceUnitOfMeasure()->GetDomainId(), "mm");
    }
}

TEST_F(KrcModes, TheConfigurationWidthIsInTheUnitOfItsCode)
{
    struct Case {
        std::uint8_t code;
        const char* unit;
    };
    for (const Case c : {Case{0, "mm"}, Case{1, "cm"}, Case{2, "m"}}) {
        SCOPED_TRACE(c.unit);
        Again();
        CAN_KRC_Sprayer& sprayer = Start<CAN_KRC_Sprayer>(0);
        Receive(kKrc, {0x4B, 3, 0, 0, 120, 0, 0, c.code});
        ASSERT_NE(sprayer.SecondWidth.GetSourceUnitOfMeasure(), nullptr);
        EXPECT_EQ(sprayer.SecondWidth.GetSourceUnitOfMeasure()->GetDomainId(), c.unit);
        EXPECT_EQ(sprayer.SecondWidth.GetSourceValue(), 120.0);
        EXPECT_EQ(sprayer.SecondWidth.GetRepresentation()->GetDomainTag(), 33u);
    }
}

TEST_F(KrcModes, SectionsFollowTheirBitsWhileTheMasterSwitchIsOn)
{
    CAN_KRC_Sprayer& sprayer = Online();
    ReceiveStructure(kKrc, 0x4F, Status(1, 1, 0, 0x0005));
    EXPECT_EQ(Requested(sprayer), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(sprayer.GetMeterList()[0]->MapControl, IMPLEMENT_MAP_CONTROL_NOT_ABLE);
    ReceiveStructure(kKrc, 0x4F, Status(1, 4, 1, 0x0005));
    EXPECT_EQ(Requested(sprayer), (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(sprayer.GetMeterList()[0]->MapControl, 0);
    // Another meter's report changes nothing here.
    ReceiveStructure(kKrc, 0x4F, Status(2, 1, 1, 0x001F));
    EXPECT_EQ(Requested(sprayer), (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(KrcModes, SectionCommandsGoOutAsTheFamilysStructure)
{
    CAN_KRC_Sprayer& sprayer = Online();
    TakeSent();
    const std::uint32_t meterId = sprayer.GetMeterList()[0]->MeterId;
    sprayer.HandleSectionCommand(SectionCommandRecord(sprayer.GetImplementId(), meterId, {1, 0, 1, 1, 0}).data());
    // Four frames: the header (two data frames), id 3 version 2 meter 1
    // five sections, the bits, the sum of the data bytes.
    const std::vector<Payload> five = {
        {0x4F, 11, 3, 0, 2, 0, 0, 0},
        {0x4F, 11, 3, 1, 3, 2, 1, 5},
        {0x4F, 11, 3, 2, 0x0D, 0, 0, 0},
        {0x4F, 11, 3, 255, 0x18, 0, 0, 0},
    };
    EXPECT_EQ(TakeSent(), five);
    sprayer.HandleSectionCommand(
        SectionCommandRecord(sprayer.GetImplementId(), meterId, std::vector<std::uint8_t>(17, 1)).data());
    const std::vector<Payload> seventeen = {
        {0x4F, 11, 3, 0, 2, 0, 0, 0},
        {0x4F, 11, 3, 1, 3, 2, 1, 17},
        {0x4F, 11, 3, 2, 0, 0, 0, 0},
        {0x4F, 11, 3, 255, 0x17, 0, 0, 0},
    };
    EXPECT_EQ(TakeSent(), seventeen);
    std::vector<std::uint8_t> invalid = SectionCommandRecord(sprayer.GetImplementId(), meterId, {1, 1});
    invalid[9] = 0;
    sprayer.HandleSectionCommand(invalid.data());
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(KrcModes, PrescriptionsGoOutAtMostEvery175Ms)
{
    SharedDataRegion region;
    region.SetName("KrcModesRateRegion");
    MemoryPartition* partition = region.AddPartition(MBC_RATE_COPY_COUNT, MBC_RATE_PARTITION_SIZE, "KrcModesRatePart");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    MBCRateDataObject rates(nullptr, partition);
    CAN_KRC_Sprayer& sprayer = Online();
    const std::uint32_t meterId = sprayer.GetMeterList()[0]->MeterId;
    {
        MBCRateDataObjectWriter writer(&rates);
        VariableNumber rate;
        ASSERT_EQ(rate.SetValueWithUnitId(50, "ml1ha-1", 80000.0), SC_SUCCESS);
        ASSERT_EQ(writer.SetRate(meterId, meterId, rate), SC_SUCCESS);
    }
    TakeSent();
    const Payload mapRate = {0x4F, 7, 1, 0x80, 0x38, 0x01, 3, 0xD2};
    struct Step {
        std::uint32_t advance;
        std::size_t sent;
    };
    for (const Step step : {Step{1000, 1}, Step{100, 0}, Step{74, 0}, Step{1, 1}}) {
        SCOPED_TRACE(step.advance);
        testsupport::SteppedTimerClock().Advance(step.advance);
        sprayer.ApplyPrescriptionRates(&rates);
        EXPECT_EQ(TakeSent(), std::vector<Payload>(step.sent, mapRate));
    }
}

TEST_F(KrcModes, SixSecondsOfSilenceStartTheModeOver)
{
    CAN_KRC_Sprayer& sprayer = Online();
    ASSERT_TRUE(sprayer.IsReady());
    Run(5900);
    EXPECT_TRUE(sprayer.IsReady()) << "reset before the silence was long enough";
    Run(200);
    EXPECT_FALSE(sprayer.IsReady());
    EXPECT_EQ(sprayer.GetWantedMeters(), 0);
    EXPECT_EQ(sprayer.GetConfiguredMeters(), 0);
    EXPECT_TRUE(sprayer.GetMeterList().empty());
    // The controller's messages configure it again.
    Receive(kKrc, ImplementConfiguration(0, 0x02));
    Receive(kKrc, MeterConfiguration(1));
    ReceiveStructure(kKrc, 0x4B, Layout(1, 5, std::vector<std::uint16_t>(5, 3000)));
    EXPECT_TRUE(sprayer.IsReady());
    EXPECT_EQ(sprayer.GetMeterList().at(0)->Sections.size(), 5u);
}

// Values from the controller that would stop the task or read past the
// frames: each such frame is dropped with a line, and the mode runs on.
TEST_F(KrcModes, FramesOutsideTheirRangesAreDroppedWithALine)
{
    CAN_KRC_Sprayer& sprayer = Start<CAN_KRC_Sprayer>(0);
    Receive(kKrc, MachineInformation(0));
    Receive(kKrc, {0x4B, 3, 0, 0, 120, 0, 0, 3});
    EXPECT_TRUE(Logged("ERROR - CAN_KRC_Sprayer - width unit 3 dropped")) << History();
    EXPECT_EQ(sprayer.SecondWidth.GetSourceValue(), 0.0);
    Receive(kKrc, ImplementConfiguration(0, 0x02));
    Receive(kKrc, MeterConfiguration(1));
    struct Case {
        std::uint8_t meter;
        std::uint8_t capability;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{1, 3}, Case{1, 255}}) {
        Receive(kKrc, MapControl(c.meter, c.capability));
        EXPECT_TRUE(Logged("ERROR - CAN_KRC_Sprayer - meter configuration extension of meter " +
                           std::to_string(c.meter) + ", capability " + std::to_string(c.capability) + " dropped"))
            << History();
    }
    EXPECT_EQ(sprayer.GetMeterList().at(0)->MapControl, IMPLEMENT_MAP_CONTROL_UNKNOWN);
    EXPECT_FALSE(Logged("Rx capability")) << History();
    Receive(kKrc, MapControl(1, 2));
    EXPECT_TRUE(Logged("CAN_KRC_Sprayer:: Meter Number = 1, Rx capability = 2\n")) << History();
    EXPECT_EQ(sprayer.GetMeterList().at(0)->MapControl, IMPLEMENT_MAP_CONTROL_NOT_ABLE);
    // A layout that announces twelve sections and carries three.
    ReceiveStructure(kKrc, 0x4B, Layout(1, 12, {2000, 2000, 2000}));
    EXPECT_TRUE(Logged("ERROR - CAN_KRC_Sprayer - section layout of meter 1 announces 12 sections and holds 3"))
        << History();
    EXPECT_TRUE(sprayer.IsReady());
    EXPECT_EQ(sprayer.GetMeterList().at(0)->Sections.size(), 3u);
    EXPECT_EQ(sprayer.ImplementWidth.GetSourceValue(), 6000.0);
}
