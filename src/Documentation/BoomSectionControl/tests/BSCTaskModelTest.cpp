// Section control's model of the sprayer, built from the documentation
// configuration, and what it tells the user interface about it.
#include <cmath>

#include "BSCTaskRig.hpp"
#include "FDSRDataObjects/FDSRElement.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "MapBasedControl/MBCRateDataObject.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"

namespace {

using namespace bsctest;

// The tests read the model straight from the task after a publication has been processed.
// Processing runs to its end inside the call, so no waiting is needed before a check.
class BSCModel : public BSCTaskTest {
protected:
    BDC_ERID Field() const { return catalog->Field(); }
    BSCDataObject& Model() { return *task->GetModel(); }
    // Reading goes through Items(), which empties the user interface queue, so updates of other
    // kinds that were waiting are lost. A test that needs two kinds from one batch calls Items()
    // once and sorts the result itself.
    std::vector<Received> ItemsOf(std::uint32_t item)
    {
        std::vector<Received> out;
        for (Received& r : Items())
            if (r.Item() == item)
                out.push_back(std::move(r));
        return out;
    }
};

TEST_F(BSCModel, FiveSectionsOfThreeMetres)
{
    Configure({EquipmentSpec{}}, Field());
    ASSERT_TRUE(Model().valid);
    ASSERT_EQ(Model().sections.size(), 5u);
    // The configuration gives millimetres and the model holds inches: 3000 mm / 25.4 = 118.11. The
    // section centres lie at -6000, -3000, 0, 3000 and 6000 mm, which gives the values here.
    const double locations[] = {-236.22, -118.11, 0.0, 118.11, 236.22};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Model().sections[i]->width, 118.11, 0.005);
        EXPECT_NEAR(Model().sections[i]->location, locations[i], 0.005);
        EXPECT_EQ(Model().sections[i]->sectionId, i + 1);
    }
    EXPECT_EQ(Model().fieldId, Field());
    EXPECT_EQ(task->GetCurrentFieldId(), Field());
    EXPECT_TRUE(task->IsAvailable());
    EXPECT_NE(History().find(" BSC: Implement info: num of section 5\n"), std::string::npos);
    const std::vector<Received> info = ItemsOf(BSC_ITEM_IMPLEMENT_INFO);
    ASSERT_EQ(info.size(), 1u);
    // The info is a fixed part of 64 bytes followed by two bytes for each section, so five
    // sections make 74 bytes.
    EXPECT_EQ(info[0].bytes.size(), 64u + 2 * 5);
    EXPECT_EQ(info[0].Word(BSC_UI_INFO_TYPE_AT), 3u);
    EXPECT_EQ(info[0].Word(BSC_UI_INFO_COUNT_AT), 5u);
    EXPECT_EQ(info[0].Word(BSC_UI_INFO_METERS_AT), 1u);
    const BSCDiagnosticsRecord& diagnostics = task->GetDiagnosticsRecord();
    EXPECT_EQ(diagnostics.valid, 1);
    EXPECT_EQ(diagnostics.slots[0].equipmentType, 3);
    EXPECT_EQ(diagnostics.slots[0].sectionCount, 5);
    EXPECT_EQ(diagnostics.slots[0].capable, 1);
}

TEST_F(BSCModel, TheEquipmentTypeSetsTheMinimumSpeedAndTheResendPeriod)
{
    struct Case {
        std::int32_t type;
        std::int32_t subType;
        double minimumSpeed;
        std::uint32_t resend;
    };
    const Case cases[] = {{3, 0, 0.5, 180},  {4, 0, 0.5, 180},  {5, 0, 0.0, 180},   {7, 0, 0.0, 980},
                          {12, 0, 0.0, 980}, {13, 0, 0.5, 980}, {16, 34, 0.0, 180}, {16, 33, 0.5, 180}};
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.subType);
        EquipmentSpec e;
        // Each case gets an equipment id of its own, from 101 on. The meter takes the same id and
        // the sections start at ten times it, so the first case has meter 101 with sections 1010
        // and 1011.
        e.id = ++id;
        e.type = c.type;
        e.subType = c.subType;
        e.meters = {{id, Boom(2, 3000.0, id * 10)}};
        // Configure adds to the configuration it finds. A new object keeps the equipment of the
        // earlier cases out of this one.
        configuration = std::make_unique<FDSRConfigDataObject>(partition);
        Configure({e}, Field());
        EXPECT_EQ(Model().equipmentType, std::uint32_t(c.type));
        EXPECT_EQ(Model().minimumSpeed, c.minimumSpeed);
        EXPECT_EQ(Model().resendPeriod, c.resend);
    }
}

TEST_F(BSCModel, WithoutCapableEquipmentTheModelIsClearedAndTheInfoIsZeros)
{
    Configure({EquipmentSpec{}}, Field());
    ASSERT_TRUE(task->IsAvailable());
    // Throws away what the first configuration sent, so that the single info counted below must
    // come from the second publication.
    Items();
    // The record is changed in place and announced again. Configure is not used, as it would write
    // the capable flag of its spec back.
    configuration->FindEquipment(100)->Settings.SwathCapable = false;
    PublishConfiguration();
    EXPECT_FALSE(Model().valid);
    EXPECT_FALSE(task->IsAvailable());
    EXPECT_TRUE(Model().sections.empty());
    EXPECT_NE(History().find(" BSC: Warning, no implement is available for BSC.\n"), std::string::npos);
    // Read once and kept, because both the info and the available item are looked for in the same
    // batch.
    const std::vector<Received> items = Items();
    std::vector<Received> info;
    for (const Received& r : items)
        if (r.Item() == BSC_ITEM_IMPLEMENT_INFO)
            info.push_back(r);
    ASSERT_EQ(info.size(), 1u);
    // The whole message is compared: apart from the type at 0 and the length at 4 each byte must
    // be zero, and there is no tail of section widths.
    EXPECT_EQ(info[0].bytes, [] {
        Bytes zeros(64, 0);
        const std::uint32_t type = MT_BSC_UI_UPDATE;
        const std::uint32_t length = 64;
        std::memcpy(zeros.data(), &type, 4);
        std::memcpy(zeros.data() + 4, &length, 4);
        return zeros;
    }());
    // Available goes from 1 to 0 and the shown state with it.
    bool availableOff = false;
    for (const Received& r : items)
        availableOff |= r.Item() == BSC_ITEM_AVAILABLE && r.bytes[BSC_UI_VALUE_AT] == 0;
    EXPECT_TRUE(availableOff);
}

TEST_F(BSCModel, ANewEquipmentWhileRunningSavesTheCoverageFirst)
{
    Configure({EquipmentSpec{}}, Field());
    // Sets the state directly, which spares the test the boundaries and fixes that lead to
    // running.
    task->SetTaskState(BSC_STATE_RUNNING);
    EquipmentSpec other;
    other.id = 200;
    other.meters = {{21, Boom(3, 1000.0, 31)}};
    configuration = std::make_unique<FDSRConfigDataObject>(partition);
    Configure({other}, Field());
    // Both positions are taken from one copy of the history, so the smaller position is the
    // earlier entry.
    const std::string history = History();
    const std::size_t saved = history.find(" BSC: Save the bit map because the controller gets reconnected.\n");
    const std::size_t info = history.find(" BSC: Implement info: num of section 3\n");
    ASSERT_NE(saved, std::string::npos);
    EXPECT_LT(saved, info);
    // Below running a new equipment saves nothing.
    BSC_DebugHistory().ResetAndStart();
    task->SetTaskState(BSC_STATE_LOAD_COVERAGE);
    configuration = std::make_unique<FDSRConfigDataObject>(partition);
    // Goes back from equipment 200 to equipment 100, so this is again a change of equipment and
    // only the task state differs from the first half.
    Configure({EquipmentSpec{}}, Field());
    EXPECT_EQ(History().find("gets reconnected"), std::string::npos);
}

// A prescription of no product switches a section off only where the meter
// has others left.
TEST_F(BSCModel, AZeroRateDisablesOneSectionOfASeveralSectionMeterOnly)
{
    EquipmentSpec e;
    // Meter 11 carries sections 1 and 2, meter 12 only section 3. The model lists them in that
    // order, which is the order of the vectors compared below.
    e.meters = {{11, Boom(2, 3000.0, 1)}, {12, Boom(1, 3000.0, 3)}};
    Configure({e}, Field());
    // Declared before the factory and the manager that use its memory, so it is destroyed after
    // them.
    SharedDataRegion rateRegion;
    rateRegion.SetName("FdMapBasedTestRegion");
    MemoryPartition* ratePartition =
        rateRegion.AddPartition(MBC_RATE_COPY_COUNT, MBC_RATE_PARTITION_SIZE, "FdMapBasedControlPart");
    ASSERT_EQ(rateRegion.Create(), SC_SUCCESS);
    MBCRateDataObjectFactory factory(ratePartition);
    IPCDataObjectManager manager(IPCDataObjectKey(MT_MBC_RATE_DATA), 2, &factory, false);
    auto* rates = static_cast<MBCRateDataObject*>(manager.GetCurrentObject());
    auto rate = [](double value) {
        VariableNumber n;
        n.SetValueWithUnitId(51, "l1ha-1", value);
        return n;
    };
    auto publish = [&](double first, double second, double single) {
        {
            // The inner scope destroys the writer before the change count is read and the update
            // is sent.
            MBCRateDataObjectWriter w(rates);
            // Clears the rates of the previous call, so each publication stands on its own three
            // values.
            w.ClearRates();
            w.SetRate(11, 1, rate(first));
            w.SetRate(11, 2, rate(second));
            w.SetRate(12, 3, rate(single));
            w.SetHasRates(1);
        }
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_MBC_RATE_DATA);
        // The key is the count the object itself reports, unlike in the rig's helpers, which
        // number their objects with counters of their own.
        update.Key = rates->GetChangeCount();
        update.DataObject = rates;
        Process(update);
    };
    auto enabled = [&] {
        std::vector<int> out;
        for (const BscSection* s : Model().sections)
            out.push_back(s->enabled);
        return out;
    };
    // Section 1 has no product and shares its meter with section 2, so it goes off. Section 3 has
    // no product either but is alone on meter 12 and stays on.
    publish(0.0, 50.0, 0.0);
    EXPECT_EQ(enabled(), (std::vector<int>{0, 1, 1}));
    // The float nearest to 1e-6 is about 9.99999997e-7, a little below the double passed here, so
    // this rate just reaches the limit and section 1 comes back on.
    publish(1e-6, 50.0, 0.0);
    EXPECT_EQ(enabled(), (std::vector<int>{1, 1, 1})) << "the single-precision 1e-6 is product";
    // 9.0e-7 lies below the limit and counts as zero. Both sections of meter 11 go off together:
    // what matters is how many sections the meter has, not whether another one is still on.
    publish(9.0e-7, 0.0, 0.0);
    EXPECT_EQ(enabled(), (std::vector<int>{0, 0, 1}));
}

TEST_F(BSCModel, FortySectionsGiveIndicatorMasksOfTheFirstThirtyTwo)
{
    EquipmentSpec e;
    e.meters = {{11, Boom(40, 300.0)}};
    Configure({e}, Field());
    ASSERT_EQ(Model().sections.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        Model().sections[i]->armed = 1;
        // Applying alternates, starting with 0 for the first section, so that the mask shows the
        // bit order as well as the cut at 32.
        Model().sections[i]->applying = i % 2;
    }
    // Removes what the configuration sent, so that exactly the two indicator messages remain to be
    // counted.
    Items();
    EXPECT_EQ(task->SendArmedIndicators(), SC_SUCCESS);
    EXPECT_EQ(task->SendApplyingIndicators(), SC_SUCCESS);
    const std::vector<Received> items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Item(), BSC_ITEM_ARMED);
    EXPECT_EQ(items[0].Word(BSC_UI_VALUE_AT), 0xFFFFFFFFu);
    EXPECT_EQ(items[1].Item(), BSC_ITEM_APPLYING);
    // Index 0 is the lowest bit. The odd indices 1, 3, 5 up to 31 are set, which gives 0xAAAAAAAA;
    // the sections at index 32 and above have no bit.
    EXPECT_EQ(items[1].Word(BSC_UI_VALUE_AT), 0xAAAAAAAAu);
    EXPECT_EQ(items[1].bytes.size(), 40u);
}

// The command has room for 64 section states: a meter with more is never
// commanded, so that the implement never receives a command it drops.
TEST_F(BSCModel, SeventySectionsAreLoggedOnceAndNeverCommanded)
{
    EquipmentSpec e;
    e.meters = {{11, Boom(70, 100.0)}};
    Configure({e}, Field());
    ASSERT_EQ(Model().sections.size(), 70u);
    Drain(implements);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 1; i <= 70; ++i)
        ids.push_back(i);
    task->SendSectionCommand(11, ids);
    // The same command is tried twice to show that the refusal is logged once for the meter and
    // not once for each attempt.
    task->SendSectionCommand(11, ids);
    EXPECT_TRUE(Drain(implements, MT_BSC_SECTION_COMMAND).empty());
    EXPECT_EQ(Occurrences(History(), "BSC: Meter 11 has 70 sections, more than a command carries.\n"), 1u);
    // The settings, the implement info and the diagnostics keep the first 64.
    EXPECT_EQ(task->GetSettings().sectionCount, 70u);
    // The settings still report the full count of 70, while the diagnostics slot stops at 64.
    EXPECT_EQ(task->GetDiagnosticsRecord().slots[0].sectionCount, 64);
    task->SendImplementInfo(3, 0, 1, 70, task->GetSettings().sectionWidths.data(), 10.0);
    const std::vector<Received> info = Items();
    ASSERT_FALSE(info.empty());
    // The items of the configuration are still in the queue, so the last one belongs to the direct
    // call above. Seventy sections are cut to 64: 64 + 2 * 64 = 192 bytes.
    EXPECT_EQ(info.back().bytes.size(), 64u + 2 * 64);
    EXPECT_EQ(info.back().Word(BSC_UI_INFO_COUNT_AT), 64u);
}

TEST_F(BSCModel, TheFirstRunTimeUpdateIsCountedAndARepublishedCopyIsSkipped)
{
    Configure({EquipmentSpec{}}, Field());
    // Empties the queue of the configuration's items, so that silence after the first run-time
    // update can be seen.
    Items();
    PublishRunTime();
    EXPECT_TRUE(Items().empty()) << "the first after a configuration is only counted";
    PublishRunTime();
    EXPECT_EQ(Items().size(), 2u) << "armed and applying";
    // The documentation task hands the announced copy out again.
    configuration->SetChangeCount(configChanges + 5);
    PublishRunTime();
    PublishRunTime();
    // Both updates pass without armed or applying items, yet the skip is logged a single time.
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Occurrences(History(), "BSC: Configuration copy was reused before it was read, skipped.\n"), 1u);
}

// The sections' state comes from what the implement records: a section it
// switched off reads as neither applying nor marking, whatever it was
// before, and is logged on each update as unreadable.
TEST_F(BSCModel, ASectionTheImplementSwitchedOffIsNoLongerApplying)
{
    Configure({EquipmentSpec{}}, Field());
    FDSREquipmentConfiguration* equipment = configuration->FindEquipment(100);
    ASSERT_NE(equipment, nullptr);
    // The element and the section's entry in the run-time data are made on the first call for an
    // id; later calls only change the value. A failed assertion in here leaves the lambda, not the
    // test.
    const auto record = [&](std::uint32_t id, bool on) {
        FDSRSection* section = equipment->Settings.FindSection(id);
        ASSERT_NE(section, nullptr);
        section->RecordingStateElement = 1000 + id;
        FDSRRecordingStateElement* element = runTime->FindRecordingStateElement(1000 + id);
        if (element == nullptr) {
            element = runTime->CreateRecordingStateElement(1000 + id);
            runTime->AddSection(section);
        }
        DefinedTypeValue state;
        state.SetValue(FDSR_DT_WORK_STATE, on ? FDSR_MEMBER_WORKING : FDSR_MEMBER_NOT_WORKING);
        element->SetValue(&state);
    };
    // Two digits for each section, armed then applying: "10" is armed but not applying.
    const auto states = [&] {
        std::string text;
        for (const BscSection* section : Model().sections)
            text += std::to_string(section->armed) + std::to_string(section->applying) + " ";
        return text;
    };
    for (std::uint32_t id = 1; id <= 5; ++id)
        record(id, true);
    PublishRunTime();
    // The first update after a configuration is only counted, so it takes a second one for the
    // recorded states to reach the model.
    PublishRunTime();
    EXPECT_EQ(states(), "11 11 11 11 11 ");
    EXPECT_EQ(History().find("Unable to get section"), std::string::npos);
    Items();
    record(2, false);
    record(4, false);
    PublishRunTime();
    // Sections 2 and 4 lose applying but stay armed: the work state of the implement does not
    // touch the armed digit.
    EXPECT_EQ(states(), "11 10 11 10 11 ");
    const std::vector<Received> applying = ItemsOf(BSC_ITEM_APPLYING);
    ASSERT_EQ(applying.size(), 1u);
    // Sections 1, 3 and 5 are bits 0, 2 and 4, which is 0b10101.
    EXPECT_EQ(applying[0].Word(BSC_UI_VALUE_AT), 0b10101u);
    for (const char* id : {"2", "4"})
        EXPECT_EQ(Occurrences(History(), std::string("BSC: Unable to get section armed/applying status (ID = ") + id +
                                             ").\n"),
                  1u);
    // Once the implement records none, nothing reads as applying.
    for (std::uint32_t id = 1; id <= 5; ++id)
        record(id, false);
    PublishRunTime();
    EXPECT_EQ(states(), "10 10 10 10 10 ");
    EXPECT_NE(History().find("BSC - Unable to update section status.\n"), std::string::npos);
}

// The documentation task reuses a configuration copy two publications on;
// the model must not read its meters from it then.
TEST_F(BSCModel, TheModelKeepsItsMetersWhenTheConfigurationCopyIsReused)
{
    EquipmentSpec e;
    e.meters = {{11, Boom(2, 3000.0, 1)}, {12, Boom(1, 3000.0, 3)}};
    Configure({e}, Field());
    // Removing the meters from the published object without an update stands for the producer
    // writing into a copy the model was built from.
    ASSERT_TRUE(configuration->FindEquipment(100)->Settings.RemoveMeter(11));
    ASSERT_TRUE(configuration->FindEquipment(100)->Settings.RemoveMeter(12));
    // The records' room taken by others.
    for (std::uint32_t id : {77u, 78u})
        configuration->FindEquipment(100)->Settings.AddMeter(100, 0, id, 2, 0, 0, 0, 0, 0, 3, 51, "l1ha-1", 0);
    ASSERT_EQ(Model().meters.size(), 2u);
    EXPECT_EQ(Model().meters[0]->MeterId, 11u);
    EXPECT_EQ(Model().meters[0]->SectionIds, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(Model().meters[1]->MeterId, 12u);
    Drain(implements);
    // The arguments come from the model itself, so a meter whose id or section list had changed
    // with the copy would show up in the command.
    task->SendSectionCommand(Model().meters[1]->MeterId, Model().meters[1]->SectionIds);
    EXPECT_EQ(Drain(implements, MT_BSC_SECTION_COMMAND).size(), 1u);
}

} // namespace
