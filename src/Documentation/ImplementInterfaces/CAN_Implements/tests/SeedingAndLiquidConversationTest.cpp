// The seeding and liquid rate controllers against their simulated
// controllers: each configuration step's request as bytes, what the display
// builds from the replies, the start point of totals and the totals taken.
#include "CAN_Implements/CAN_VRF.hpp"
#include "CAN_Implements/CAN_ZKVR.hpp"
#include "FamilyConversation.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using testsupport::RateControllerPeer;
using Family = RateControllerPeer::Family;
using Payload = FamilyConversation::Payload;

// The zero totals structure that sets the start point of totals: header,
// four data frames (id, version, three zero totals), closing sum.
std::vector<Payload> ZeroTotals(std::uint8_t id)
{
    const auto sum = static_cast<std::uint8_t>(id + 1);
    return {{0x4F, 0x0B, id, 0x00, 0x04, 0, 0, 0}, {0x4F, 0x0B, id, 0x01, id, 1, 0, 0},
            {0x4F, 0x0B, id, 0x02, 0, 0, 0, 0},    {0x4F, 0x0B, id, 0x03, 0, 0, 0, 0},
            {0x4F, 0x0B, id, 0x04, 0, 0, 0, 0},    {0x4F, 0x0B, id, 0xFF, sum, 0, 0, 0}};
}

std::vector<Payload> Concat(std::initializer_list<std::vector<Payload>> parts)
{
    std::vector<Payload> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string DisplayUnit(const ImplementElement* element)
{
    return element != nullptr && element->Value.GetTargetUnitOfMeasure() != nullptr
               ? element->Value.GetTargetUnitOfMeasure()->GetDomainId()
               : "";
}

class SeedingAndLiquid : public FamilyConversation {};

} // namespace

TEST_F(SeedingAndLiquid, EachStepsRequestGoesOutAsTheControllerAnswersTheOneBefore)
{
    // The requests in the order the display sends them; each one after the
    // first follows the reply to the one before it.
    const std::vector<Payload> askForTheConfiguration = {
        {0x4B, 0x81, 0, 0, 0, 0, 0, 0}, // machine information
        {0x4B, 0x82, 0, 0, 0, 0, 0, 0}, // implement configuration
        {0x4B, 0x83, 0, 0, 0, 0, 0, 0}, // implement width
    };
    struct Case {
        const char* name;
        RateControllerPeer::Options peer;
        bool seeding;
        std::vector<Payload> sent;
        std::string meters;
    };
    const Case cases[] = {
        {"liquid controller with two meters",
         {.family = Family::Liquid, .meters = 2},
         false,
         Concat({askForTheConfiguration,
               {{0x4B, 0x84, 1, 0, 0, 0, 0, 0}, {0x4B, 0x84, 2, 0, 0, 0, 0, 0}},
               {{0x4B, 0x86, 1, 6, 0, 0, 0, 0}, {0x4B, 0x86, 2, 6, 0, 0, 0, 0}},
               ZeroTotals(1),
               {{0x4F, 0x89, 0xFE, 1, 100, 0, 0, 0},
                {0x4F, 0x89, 0xFE, 4, 100, 0, 0, 0},
                {0x4F, 0x89, 0xFE, 6, 100, 0, 0, 0},
                {0x4F, 0x89, 0, 8, 100, 0, 0, 0},
                {0x4F, 0x89, 0, 11, 1, 100, 0, 0}}}),
         "| 1 kind 2 rep 50 ml1ha-1 totals 3,0,1 | 2 kind 2 rep 50 ml1ha-1 "},
        {"seeding controller with two seed meters and one granular meter",
         {.family = Family::Seeding, .seedMeters = 2, .fertilizerMeters = 1},
         true,
         Concat({askForTheConfiguration,
               {{0x4B, 0x84, 1, 0, 0, 0, 0, 0}, {0x4B, 0x84, 2, 0, 0, 0, 0, 0}, {0x4B, 0x84, 3, 0, 0, 0, 0, 0}},
               {{0x4B, 0x86, 1, 6, 0, 0, 0, 0}, {0x4B, 0x86, 2, 6, 0, 0, 0, 0}, {0x4B, 0x86, 3, 6, 0, 0, 0, 0}},
               ZeroTotals(1),
               ZeroTotals(2),
               {{0x4F, 0x89, 0xFE, 1, 100, 5, 100, 0},
                {0x4F, 0x89, 0xFE, 4, 100, 6, 100, 0},
                {0x4F, 0x89, 0, 8, 100, 0, 0, 0},
                {0x4F, 0x89, 1, 11, 1, 100, 0, 0},
                {0x4F, 0x89, 2, 11, 2, 100, 0, 0}}}),
         "| 1 kind 1 rep 60 seeds1ha-1 totals 4,0,1 | 2 kind 1 rep 60 seeds1ha-1 | 3 kind 2 rep 46 g1ha-1 totals "
         "2,0,1 "},
        {"seeding controller with seed meters only",
         {.family = Family::Seeding, .seedMeters = 1, .fertilizerMeters = 0},
         true,
         Concat({askForTheConfiguration,
               {{0x4B, 0x84, 1, 0, 0, 0, 0, 0}},
               {{0x4B, 0x86, 1, 6, 0, 0, 0, 0}},
               ZeroTotals(1),
               {{0x4F, 0x89, 0xFE, 1, 100, 5, 100, 0},
                {0x4F, 0x89, 0xFE, 4, 100, 6, 100, 0},
                {0x4F, 0x89, 0, 8, 100, 0, 0, 0},
                {0x4F, 0x89, 1, 11, 1, 100, 0, 0}}}),
         "| 1 kind 1 rep 60 seeds1ha-1 totals 4,0,1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Again();
        CAN_60_61_Implement& family = c.seeding ? static_cast<CAN_60_61_Implement&>(Make<CAN_ZKVR>())
                                                : static_cast<CAN_60_61_Implement&>(Make<CAN_VRF>());
        RateControllerPeer& peer = m_pipe->AddController(c.peer);
        family.RestartConfiguration();
        Pump();
        EXPECT_EQ(TakeSent(), c.sent);
        EXPECT_TRUE(family.Configured);
        EXPECT_EQ(family.ConfigStep, 6);
        EXPECT_EQ(DescribeMeters(family), c.meters);
        // The start point's totals are zeros.
        for (std::uint8_t id : {1, 2})
            for (const auto& values : peer.TotalsSent(id))
                EXPECT_EQ(values, (std::array<std::uint32_t, 3>{0, 0, 0}));
        EXPECT_FALSE(Logged("ERROR")) << History();
        // Running, the controller's periodic frames keep it configured and
        // nothing more is asked.
        Run(20000);
        EXPECT_TRUE(family.Configured);
        EXPECT_TRUE(TakeSent().empty());
    }
}

TEST_F(SeedingAndLiquid, ALiquidFertilizerMeterOfTheSeedingControllerIsShownInGallonsPerAcre)
{
    auto& seeding = Make<CAN_ZKVR>();
    m_pipe->AddController(RateControllerPeer::Options{.family = Family::Seeding, .liquidFertilizer = true});
    seeding.RestartConfiguration();
    Pump();
    ASSERT_TRUE(seeding.Configured);
    EXPECT_EQ(DescribeMeters(seeding), "| 1 kind 1 rep 60 seeds1ha-1 totals 4,0,1 | 2 kind 1 rep 60 seeds1ha-1 | 3 kind 2 "
                                      "rep 50 ml1ha-1 totals 3,0,1 ");
    const auto& liquid = dynamic_cast<const CAN_Meter&>(*seeding.GetMeterList().at(2));
    EXPECT_EQ(liquid.GetRateCode(), 3);
    EXPECT_EQ(liquid.MeteredElement->Value.GetRepresentation() != nullptr, true);
    EXPECT_EQ(DisplayUnit(liquid.TargetElement.get()), "gal1ac-1");
    EXPECT_EQ(DisplayUnit(liquid.MeteredElement.get()), "gal1ac-1");
    // The seed meters keep their own units.
    EXPECT_EQ(DisplayUnit(seeding.GetMeterList().at(0)->TargetElement.get()), "seeds1ac-1");
}

TEST_F(SeedingAndLiquid, TheFirstTotalsAfterTheStartPointAreSkipped)
{
    struct Case {
        const char* name;
        RateControllerPeer::Options peer;
        bool seeding;
        std::uint32_t skipped;
        std::int32_t kind;
        const char* unit;
        double perReport; // the kind's value per report of the peer
    };
    const Case cases[] = {
        {"liquid controller, volume", {.family = Family::Liquid}, false, 4, 3, "l", 100.0},
        {"liquid controller, area", {.family = Family::Liquid}, false, 4, 0, "m2", 10.0},
        {"seeding controller, seeds", {.family = Family::Seeding}, true, 3, 4, "seeds", 1000.0},
        {"seeding controller, area", {.family = Family::Seeding}, true, 3, 0, "ac", 1.0},
        {"seeding controller, fertilizer mass", {.family = Family::Seeding}, true, 3, 2, "kg", 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Again();
        CAN_60_61_Implement& family = c.seeding ? static_cast<CAN_60_61_Implement&>(Make<CAN_ZKVR>())
                                                : static_cast<CAN_60_61_Implement&>(Make<CAN_VRF>());
        m_pipe->AddController(c.peer);
        family.RestartConfiguration();
        Pump();
        ASSERT_TRUE(family.Configured);
        const ImplementTotals* totals = nullptr;
        for (const auto& t : family.GetTotalsList())
            if (t->Kind == c.kind)
                totals = t.get();
        ASSERT_NE(totals, nullptr);
        // One totals structure a second.
        Run(1000 * c.skipped);
        EXPECT_FALSE(totals->Value.IsValid());
        Run(1000);
        double value = 0.0;
        ASSERT_EQ(totals->Value.GetValueInUnit(&value, c.unit), SC_SUCCESS);
        EXPECT_NEAR(value, c.perReport * (c.skipped + 1), 1e-6);
    }
}

TEST_F(SeedingAndLiquid, InStepThreeTheSeedingControllerDropsFramesOfTheRateSet)
{
    auto& seeding = Make<CAN_ZKVR>();
    seeding.RestartConfiguration();
    Receive(0xC0, {0x4B, 1, 4, 1, 0, 1, 7, 0});
    Receive(0xC0, {0x4B, 2, 2, 1, 0, 0, 0, 0});
    Receive(0xC0, {0x4B, 3, 0xB0, 0x04, 0, 0, 0, 1});
    ASSERT_EQ(seeding.ConfigStep, 3);
    Receive(0xC0, {0x4F, 5, 1, 0x80, 0x38, 0x01, 0, 0xD2}); // 80000 seeds/ha
    Receive(0xC0, {0x4F, 8, 0x00, 0x0A, 0, 0, 0, 0});
    const ImplementMeter& meter = *seeding.GetMeterList().front();
    EXPECT_EQ(meter.MeasuredElement->Value.GetSourceValue(), 0.0);
    EXPECT_FALSE(seeding.GroundSpeed.IsValid());
    EXPECT_EQ(seeding.ConfigStep, 3);
}

TEST_F(SeedingAndLiquid, ALiquidControllerOfAnotherMachineTypeStaysInStepZeroAndIsAskedEverySixSeconds)
{
    auto& liquid = Make<CAN_VRF>();
    m_pipe->AddController(RateControllerPeer::Options{.family = Family::Liquid, .machineType = 2});
    liquid.RestartConfiguration();
    Pump();
    const std::vector<Payload> machineInformation = {{0x4B, 0x81, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(TakeSent(), machineInformation);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Run(5900);
        EXPECT_TRUE(TakeSent().empty());
        Run(100);
        EXPECT_EQ(TakeSent(), machineInformation);
        EXPECT_EQ(liquid.ConfigStep, 0);
        EXPECT_EQ(liquid.MachineType, 2);
    }
}

TEST_F(SeedingAndLiquid, ValuesFromTheControllerThatCannotBeUsedAreLoggedAndDropped)
{
    struct Case {
        const char* name;
        bool seeding;
        std::vector<Payload> frames; // from the controller, in order
        std::uint8_t step;           // where the family still is
        const char* logged;
    };
    const Payload zkvrInfo = {0x4B, 1, 4, 1, 0, 1, 7, 0};
    const Payload vrfInfo = {0x4B, 1, 1, 1, 0, 1, 3, 0};
    const Case cases[] = {
        {"four fertilizer meters", true, {zkvrInfo, {0x4B, 2, 2, 4, 0, 0, 0, 0}}, 1,
         "ERROR - ZKVR - HANDLER_CAN61Type2 - 4 fertilizer meters, dropped"},
        {"no liquid meter", false, {vrfInfo, {0x4B, 2, 0, 0, 0, 0, 0, 0}}, 1,
         "ERROR - VRF - HANDLER_CAN61Type2 - 0 meters, dropped"},
        {"three liquid meters", false, {vrfInfo, {0x4B, 2, 3, 0, 0, 0, 0, 0}}, 1,
         "ERROR - VRF - HANDLER_CAN61Type2 - 3 meters, dropped"},
        {"meter configuration for meter 0", true,
         {zkvrInfo, {0x4B, 2, 1, 1, 0, 0, 0, 0}, {0x4B, 3, 0x10, 0, 0, 0, 0, 1}, {0x4B, 4, 0, 0x23, 0, 0, 0, 0}}, 3,
         "ERROR - HANDLER_CAN61Type4 - meter number 0 dropped"},
        {"meter configuration for meter 9", true,
         {zkvrInfo, {0x4B, 2, 1, 1, 0, 0, 0, 0}, {0x4B, 3, 0x10, 0, 0, 0, 0, 1}, {0x4B, 4, 9, 0x23, 0, 0, 0, 0}}, 3,
         "ERROR - HANDLER_CAN61Type4 - no meter 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Again();
        CAN_60_61_Implement& family = c.seeding ? static_cast<CAN_60_61_Implement&>(Make<CAN_ZKVR>())
                                                : static_cast<CAN_60_61_Implement&>(Make<CAN_VRF>());
        family.RestartConfiguration();
        for (const Payload& frame : c.frames)
            Receive(family.ControllerAddress, frame);
        EXPECT_EQ(family.ConfigStep, c.step);
        EXPECT_TRUE(Logged(c.logged)) << History();
        EXPECT_LE(family.GetMeterList().size(), 2u);
    }
}

TEST_F(SeedingAndLiquid, TotalsOfAnUnknownStructureOrKindAndAnUnknownUnitKeyAreLogged)
{
    auto& seeding = Make<CAN_ZKVR>();
    m_pipe->AddController(RateControllerPeer::Options{.family = Family::Seeding});
    seeding.RestartConfiguration();
    Pump();
    ASSERT_TRUE(seeding.Configured);
    // Structure 5 of the rate set: no totals of this controller.
    for (const Payload& frame : std::vector<Payload>{{0x4F, 0x0B, 5, 0, 1, 0, 0, 0},
                                                     {0x4F, 0x0B, 5, 1, 5, 1, 0, 0},
                                                     {0x4F, 0x0B, 5, 0xFF, 6, 0, 0, 0}})
        Receive(0xC0, frame);
    EXPECT_TRUE(Logged("ERROR - ZKVR - HandleType11Structure() - structure 5 dropped")) << History();
    EXPECT_EQ(seeding.GetUnitDomainId(99), "");
    EXPECT_TRUE(Logged("ERROR - ZKVR - GetUnitDomainId() - unknown unit key 99")) << History();
    // A totals record of a kind the controller has no value for keeps its value.
    ImplementTotals* odd = seeding.AddTotals(7, 0, 0, static_cast<std::int32_t>(seeding.GetMeterList().front()->MeterId));
    Run(5000);
    EXPECT_FALSE(odd->Value.IsValid());
    EXPECT_TRUE(Logged("ERROR - ZKVR - HandleType11Structure() - totals kind 7 kept")) << History();
    EXPECT_TRUE(seeding.Configured);
}
