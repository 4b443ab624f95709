// The rate-controller family's master: the model swap, its requests, and the
// join of a planter with a seeding controller (sections lent by width, the
// seed meters' commands merged, the seed rates corrected).
#include "CAN_Implements/CAN_KRC_Master.hpp"
#include "CAN_Implements/CAN_KRC_Planter.hpp"
#include "CAN_Implements/CAN_ZKVR.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FamilyConversation.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

using testsupport::RateControllerPeer;
using Family = RateControllerPeer::Family;
using Payload = FamilyConversation::Payload;

class KrcMaster : public FamilyConversation {
protected:
    void SetUp() override
    {
        FamilyConversation::SetUp();
        m_manager = std::make_unique<ConversationManager>(m_implements);
        m_master = &Make<CAN_KRC_Master>();
        m_master->SetManager(m_manager.get());
        m_master->RestartConfiguration();
    }
    void TearDown() override
    {
        FamilyConversation::TearDown();
        m_manager.reset();
    }
    CAN_KRC_Planter& Planter() { return static_cast<CAN_KRC_Planter&>(m_master->GetModel(4)); }

    // A seeding controller with seed meters of the given section widths
    // (and one fertilizer meter) beside a configured planter of twelve
    // sections, both known to the manager; the join made.
    void Join(const std::vector<std::vector<double>>& seedSections, std::size_t planterSections, double planterWidth)
    {
        m_seeding = &Make<CAN_ZKVR>();
        m_seeding->Configured = true;
        m_seeding->SeedMeterCount = static_cast<std::uint8_t>(seedSections.size());
        std::int32_t number = 1;
        for (const auto& widths : seedSections) {
            CAN_Meter* meter = m_seeding->AddMeter(number++, CAN_ZKVR::SEED_METER_KIND, 3, 60, "seeds1ha-1", 1);
            meter->CreateMeasuredElement(32000.0, 1.0)->Value.SetValueWithUnitId(59, "seeds1ha-1", 0.0);
            meter->CreateTargetElement(32000.0, 1.0)->Value.SetValueWithUnitId(61, "seeds1ha-1", 80000.0);
            double total = 0.0;
            for (double w : widths) {
                meter->AddSection()->Width.SetValueWithUnitId(26, "mm", w);
                total += w;
            }
            meter->MeterWidth.SetValueWithUnitId(26, "mm", total);
        }
        m_seeding->AddMeter(number, CAN_ZKVR::FERTILIZER_METER_KIND, 3, 46, "g1ha-1", 2)->AddSection();
        m_manager->List(*m_seeding);

        CAN_KRC_Planter& planter = Planter();
        m_manager->AddImplement(&planter);
        planter.Configured = true;
        planter.SwathCapable = true;
        planter.ImplementLogFrequency = 5;
        CAN_Meter* meter = planter.AddMeter(1, 2, 3, 50, "ml1ha-1", 3);
        meter->CreateControlElement(32000.0, 1.0);
        meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_ON);
        for (std::size_t i = 0; i < planterSections; ++i) {
            ImplementSection* section = meter->AddSection();
            section->Width.SetValueWithUnitId(26, "mm", planterWidth);
            section->State.SetValue(FDSR_DT_WORK_STATE, FDSR_MEMBER_WORKING);
        }
        m_master->MergeConfiguration();
    }
    std::vector<std::uint32_t> SectionIds(const ImplementMeter& meter)
    {
        std::vector<std::uint32_t> ids;
        for (const auto& section : meter.Sections)
            ids.push_back(section->SectionId);
        return ids;
    }

    std::unique_ptr<ConversationManager> m_manager;
    CAN_KRC_Master* m_master = nullptr;
    CAN_ZKVR* m_seeding = nullptr;
};

} // namespace

TEST_F(KrcMaster, TheReportedModelIsRegisteredAndTheOneBeforeRemoved)
{
    Receive(0xCC, {0x4B, 1, 10, 0, 0, 1, 1, 0});
    EXPECT_TRUE(m_manager->IsImplementPresent(&m_master->GetModel(0)));
    EXPECT_TRUE(Logged(" KRC_Master - Add model 0\n")) << History();
    Receive(0xCC, {0x4B, 1, 10, 4, 0, 1, 1, 0});
    EXPECT_TRUE(m_manager->IsImplementPresent(&m_master->GetModel(4)));
    EXPECT_FALSE(m_manager->IsImplementPresent(&m_master->GetModel(0)));
    EXPECT_TRUE(Logged(" KRC_Master - Add model 4\n")) << History();
    EXPECT_TRUE(Logged(" KRC_Master - remove model 0\n")) << History();
    EXPECT_EQ(m_manager->StatusChecks, 1);
    EXPECT_EQ(m_manager->GetImplementList().size(), 1u);
    EXPECT_EQ(m_master->ConfigStep, 1);
    // Another machine type is not the family's.
    Receive(0xCC, {0x4B, 1, 9, 2, 0, 1, 1, 0});
    EXPECT_TRUE(m_manager->IsImplementPresent(&m_master->GetModel(4)));
    EXPECT_FALSE(m_manager->IsImplementPresent(&m_master->GetModel(2)));
}

TEST_F(KrcMaster, ThePlanterConfiguresThroughTheMastersRequestsAndRatesAreAskedAtMostEvery175Ms)
{
    m_pipe->AddController({.family = Family::RateController, .model = 4, .sections = 6});
    // The first poll asks; the controller's first section report after
    // the planter is online lets the master go on.
    Run(CAN_KRC_Master::POLL_PERIOD_MS + 1000);
    const std::vector<Payload> expected = {
        {0x4B, 0x81, 0, 0, 0, 0, 0, 0},       // master: machine information
        {0x4B, 0x86, 0xFE, 0xFE, 0, 0, 0, 0}, // master: everything (the planter asks nothing)
        {0x4F, 0x89, 0xFE, 20, 100, 0, 0, 0}, // master: periodic display rate and mode
        {0x4F, 0x89, 0xFE, 6, 100, 0, 0, 0},
    };
    EXPECT_EQ(TakeSent(), expected);
    CAN_KRC_Planter& planter = Planter();
    ASSERT_TRUE(planter.Configured) << DescribeMeters(planter) << History();
    EXPECT_TRUE(planter.IsReady());
    EXPECT_EQ(planter.GetMeterList().at(0)->Sections.size(), 6u);
    EXPECT_EQ(m_master->ConfigStep, 3);
    EXPECT_TRUE(m_master->Configured);

    const Payload rateRequest = {0x4F, 0x88, 0xFE, 5, 1, 11, 2, 0};
    struct Step {
        std::uint32_t advance;
        std::size_t requests;
    };
    m_master->ApplyPrescriptionRates(nullptr);
    EXPECT_EQ(TakeSent(), std::vector<Payload>{rateRequest});
    for (const Step step : {Step{100, 0}, Step{74, 0}, Step{1, 1}, Step{174, 0}, Step{1, 1}}) {
        SCOPED_TRACE(step.advance);
        testsupport::SteppedTimerClock().Advance(step.advance);
        m_master->ApplyPrescriptionRates(nullptr);
        EXPECT_EQ(TakeSent(), std::vector<Payload>(step.requests, rateRequest));
    }
}

// The simulated controller as the program's checks run it: its sprayer
// mode configures through the master, and the section states it then
// reports are those it was last commanded.
TEST_F(KrcMaster, TheSimulatedControllersSectionStatesFollowTheCommandsItReceives)
{
    RateControllerPeer& peer =
        m_pipe->AddController({.family = Family::RateController, .model = 0, .sections = 5, .sectionWidthMm = 3000});
    Run(CAN_KRC_Master::POLL_PERIOD_MS + 1000);
    CAN_KRC_Sprayer& sprayer = m_master->GetModel(0);
    ASSERT_TRUE(sprayer.IsReady()) << DescribeMeters(sprayer) << History();
    ASSERT_EQ(DescribeMeters(sprayer),
              "| 1 kind 2 rep 50 ml1ha-1 sections 3000@-6000 3000@-3000 3000@0 3000@3000 3000@6000 ");
    const auto requested = [&] {
        std::vector<bool> on;
        for (const auto& section : sprayer.GetMeterList().at(0)->Sections)
            on.push_back(section->Requested);
        return on;
    };
    // Before any command every section reports on.
    EXPECT_EQ(requested(), std::vector<bool>(5, true));

    const std::uint32_t meterId = sprayer.GetMeterList()[0]->MeterId;
    struct Case {
        std::vector<std::uint8_t> states;
        std::vector<bool> reported;
    };
    const Case cases[] = {
        {{1, 0, 1, 1, 0}, {true, false, true, true, false}},
        {{0, 0, 0, 0, 0}, {false, false, false, false, false}},
        {{1, 1, 1, 1, 1}, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        sprayer.HandleSectionCommand(SectionCommandRecord(sprayer.GetImplementId(), meterId, c.states).data());
        Pump();
        // Its next report, a second at most.
        Run(1000);
        ASSERT_FALSE(peer.SectionCommands().empty());
        EXPECT_EQ(peer.SectionCommands().back(), (std::pair<std::uint8_t, std::vector<std::uint8_t>>{1, c.states}));
        EXPECT_EQ(requested(), c.reported);
    }
}

TEST_F(KrcMaster, ThePlantersSectionsAreLentToTheSeedMetersByWidth)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> seed;
        std::size_t planterSections;
        double planterWidth;
        std::vector<std::size_t> lent; // per seed meter
        bool mismatch;
    };
    const Case cases[] = {
        {"two meters of 3000 mm, twelve 500 mm sections", {{1500, 1500}, {3000}}, 12, 500, {6, 6}, false},
        {"700 mm sections leave a gap", {{3000}, {3000}}, 8, 700, {4, 4}, true},
        {"a 3010 mm meter still takes the sixth", {{3010}, {3000}}, 12, 500, {6, 6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Again();
        Join(c.seed, c.planterSections, c.planterWidth);
        const ImplementMeter& planterMeter = *Planter().GetMeterList().at(0);
        std::vector<std::uint32_t> expectedIds;
        std::size_t next = 0;
        for (std::size_t m = 0; m < c.lent.size(); ++m) {
            const ImplementMeter& seed = *m_seeding->GetMeterList().at(m);
            std::vector<std::uint32_t> ids;
            for (std::size_t i = 0; i < c.lent[m]; ++i)
                ids.push_back(planterMeter.Sections.at(next++)->SectionId);
            EXPECT_EQ(SectionIds(seed), ids) << m;
            EXPECT_EQ(seed.Sections.front()->Width.GetSourceValue(), c.planterWidth);
        }
        // The fertilizer meter keeps its own.
        EXPECT_EQ(m_seeding->GetMeterList().at(2)->Sections.size(), 1u);
        EXPECT_EQ(Logged("ImpManager: The total width of KRC and ZKVR mismatch!"), c.mismatch) << History();
        EXPECT_TRUE(Planter().IsJoinedWithSeedingController(m_seeding->GetImplementId()));
        EXPECT_TRUE(m_seeding->IsLinkedToMaster());
        EXPECT_TRUE(m_seeding->SwathCapable);
        EXPECT_EQ(m_seeding->ImplementLogFrequency, 5u);
        EXPECT_EQ(Planter().GetPartialCoverage(), 1);
        // The joined planter is documented through the seeding controller.
        EXPECT_FALSE(m_master->IsDocumented(Planter()));
        EXPECT_TRUE(m_master->IsDocumented(*m_seeding));
    }
}

TEST_F(KrcMaster, TheSeedMetersCommandsReachThePlanterAsOneCommand)
{
    RateControllerPeer& peer = m_pipe->AddController({.family = Family::RateController, .model = 4});
    Join({{1500, 1500}, {3000}}, 16, 375);
    const auto& meters = m_seeding->GetMeterList();
    const std::vector<std::uint8_t> first = {1, 1, 0, 0, 1, 1, 0, 0};
    const std::vector<std::uint8_t> second = {1, 0, 1, 0, 1, 0, 1, 1};
    m_master->MergeSectionCommand(SectionCommandRecord(m_seeding->GetImplementId(), meters[0]->MeterId, first).data());
    Pump();
    EXPECT_TRUE(peer.SectionCommands().empty()) << "the planter waits for the last seed meter";
    m_master->MergeSectionCommand(SectionCommandRecord(m_seeding->GetImplementId(), meters[1]->MeterId, second).data());
    Pump();
    std::vector<std::uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_EQ(peer.SectionCommands().size(), 1u);
    EXPECT_EQ(peer.SectionCommands()[0], (std::pair<std::uint8_t, std::vector<std::uint8_t>>{1, both}));
    EXPECT_EQ(Planter().GetSectionCommandBuffer().Count, 0);
    // A command for the fertilizer meter or another implement is not merged.
    m_master->MergeSectionCommand(SectionCommandRecord(m_seeding->GetImplementId(), meters[2]->MeterId, first).data());
    m_master->MergeSectionCommand(SectionCommandRecord(Planter().GetImplementId(), meters[0]->MeterId, first).data());
    EXPECT_EQ(Planter().GetSectionCommandBuffer().Count, 0);
    // More than the buffer holds: the 65th state is dropped.
    m_master->MergeSectionCommand(
        SectionCommandRecord(m_seeding->GetImplementId(), meters[0]->MeterId, std::vector<std::uint8_t>(60, 1)).data());
    EXPECT_FALSE(Logged("ERROR - Out of array boundary when merge ZKVR - VUMP section command."));
    m_master->MergeSectionCommand(
        SectionCommandRecord(m_seeding->GetImplementId(), meters[1]->MeterId, std::vector<std::uint8_t>(5, 1)).data());
    Pump();
    EXPECT_TRUE(Logged("ERROR - Out of array boundary when merge ZKVR - VUMP section command.")) << History();
    ASSERT_EQ(peer.SectionCommands().size(), 2u);
    EXPECT_EQ(Planter().GetSectionCommandBuffer().Count, 0);
}

TEST_F(KrcMaster, AMissingSeedRateIsEstimatedFromTheTargetForAtMostFivePasses)
{
    Join({{1500, 1500}, {3000}}, 12, 500);
    m_seeding->GroundSpeed.SetValueWithUnitId(81, "mi1hr-1", 3.0);
    // Half of the first seed meter's sections are on.
    const ImplementMeter& planterMeter = *Planter().GetMeterList().at(0);
    for (std::size_t i = 0; i < 6; i += 2)
        planterMeter.Sections[i]->State.SetValue(FDSR_DT_WORK_STATE, FDSR_MEMBER_NOT_WORKING);
    ImplementElement& measured = *m_seeding->GetMeterList().at(0)->MeasuredElement;
    for (int pass = 1; pass <= 7; ++pass) {
        SCOPED_TRACE(pass);
        // The controller keeps reporting no rate.
        measured.Value.SetValueWithUnitId(59, "seeds1ha-1", 0.0);
        m_master->UpdateMergedRates();
        double rate = 0.0;
        ASSERT_EQ(measured.Value.GetValueInUnit(&rate, "seeds1ha-1"), SC_SUCCESS);
        EXPECT_NEAR(rate, pass <= 5 ? 40000.0 : 0.0, 1e-6);
    }
    // Below 2 mph nothing is estimated.
    measured.Counter = 0;
    m_seeding->GroundSpeed.SetValueWithUnitId(81, "mi1hr-1", 1.9);
    measured.Value.SetValueWithUnitId(59, "seeds1ha-1", 0.0);
    m_master->UpdateMergedRates();
    EXPECT_EQ(measured.Value.GetSourceValue(), 0.0);
}

TEST_F(KrcMaster, AMeasuredRateIsCorrectedForTheSectionsThatAreOff)
{
    Join({{1500, 1500}, {3000}}, 12, 500);
    const ImplementMeter& planterMeter = *Planter().GetMeterList().at(0);
    // Two of the first meter's six sections are off: the controller's rate
    // over the whole meter stands for four sixths of it.
    planterMeter.Sections[0]->State.SetValue(FDSR_DT_WORK_STATE, FDSR_MEMBER_NOT_WORKING);
    planterMeter.Sections[1]->State.SetValue(FDSR_DT_WORK_STATE, FDSR_MEMBER_NOT_WORKING);
    ImplementMeter& seed = *m_seeding->GetMeterList().at(0);
    seed.MeasuredElement->Value.SetValueWithUnitId(59, "seeds1ha-1", 60000.0);
    m_seeding->RatesComplete = true;
    Planter().SectionStateChanged = true;
    m_master->UpdateMergedRates();
    EXPECT_NEAR(seed.MeasuredElement->Value.GetSourceValue(), 90000.0, 1e-6);
    EXPECT_FALSE(seed.Sections[0]->IsOn());
    EXPECT_TRUE(seed.Sections[2]->IsOn());
    EXPECT_FALSE(m_seeding->AreRatesComplete());
    EXPECT_TRUE(m_seeding->SectionStateChanged);
    EXPECT_FALSE(Planter().SectionStateChanged);
    // The planter's meter off turns the seed meters off.
    const_cast<ImplementMeter&>(planterMeter).MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_OFF);
    m_master->UpdateMergedRates();
    EXPECT_EQ(seed.GetStateTag(), static_cast<std::uint32_t>(IMPLEMENT_MEMBER_METER_OFF));
}
