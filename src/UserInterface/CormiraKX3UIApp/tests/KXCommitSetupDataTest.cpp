#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXCommitSetupData.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCSerialize.hpp"
#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"
#include "SetupFixture.hpp"

namespace uiapp_test {
namespace {

using CommitSetupData = SetupApp;

BDC_ERID Id(std::uint32_t last) { return BDC_ERID::FromWords(0x61, 0x62, 0x63, last); }
VariableNumber Distance(double value, const char* unit = "m") { return CSDRMakeNumber(151, unit, value); }

// One entry of the setup-values message: value, its unit, its direction.
struct Entry {
    double value;
    const void* unit;
    std::uint32_t member;
};
Entry EntryAt(const Bytes& m, std::size_t offset)
{
    return {DoubleAt(m, offset), PointerAt(m, offset + 8), WordAt(m, offset + 16)};
}
const void* UnitOf(const VariableNumber& n) { return n.GetSourceUnitOfMeasure(); }

TEST_F(CommitSetupData, TheSelectionsCarryTheirKindAndThreeIds)
{
    KXSetupCoordinator& setup = Coordinator();
    setup.GetFieldPage().client = Id(1);
    setup.GetFieldPage().farm = Id(2);
    setup.GetFieldPage().field = Id(3);
    setup.GetMachinePage().type = Id(4);
    setup.GetMachinePage().model = Id(5);
    setup.GetMachinePage().machine = Id(6);
    setup.GetImplementSelectionPage().type = Id(7);
    setup.GetImplementSelectionPage().implement = Id(9);
    struct Case {
        bool (*commit)();
        std::uint32_t kind;
        BDC_ERID first, second, third;
    };
    const Case cases[] = {
        {&KXCommitSetupData::CommitFieldChanges, 1, Id(1), Id(2), Id(3)},
        {&KXCommitSetupData::CommitMachineChanges, 2, Id(4), Id(5), Id(6)},
        {&KXCommitSetupData::CommitImplementChanges, 3, Id(7), BDC_ERID(), Id(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(c.commit());
        const Bytes m = One(currentSetupQueue);
        ASSERT_EQ(m.size(), 72u);
        EXPECT_EQ(WordAt(m, 0), 0x0201002Fu);
        EXPECT_EQ(WordAt(m, 4), 72u);
        for (std::size_t i = 8; i < 20; ++i)
            EXPECT_EQ(m[i], 0);
        EXPECT_EQ(WordAt(m, 20), c.kind);
        EXPECT_EQ(IdAt(m, 24), c.first);
        EXPECT_EQ(IdAt(m, 40), c.second);
        EXPECT_EQ(IdAt(m, 56), c.third);
    }
}

TEST_F(CommitSetupData, ATaskThatNamesNoFarmWorksInTheDisplaysOwnFarm)
{
    taskData.taskHandle = 44;
    taskData.task.client = Id(1);
    taskData.task.field = Id(3);
    SelectTask(Coordinator().GetDocumentationPage(), 44);
    ASSERT_TRUE(KXCommitSetupData::CommitFieldChangesFromTaskData());
    Bytes m = One(currentSetupQueue);
    EXPECT_EQ(WordAt(m, 20), 1u);
    EXPECT_EQ(IdAt(m, 24), Id(1));
    EXPECT_EQ(IdAt(m, 40), FixedFarmERID);
    EXPECT_EQ(IdAt(m, 56), Id(3));

    // No task selected (or the database not available): all three built in.
    SelectTask(Coordinator().GetDocumentationPage(), 0);
    ASSERT_TRUE(KXCommitSetupData::CommitFieldChangesFromTaskData());
    m = One(currentSetupQueue);
    EXPECT_EQ(IdAt(m, 24), FixedClientERID);
    EXPECT_EQ(IdAt(m, 40), FixedFarmERID);
    EXPECT_EQ(IdAt(m, 56), FixedFieldERID);
}

TEST_F(CommitSetupData, MachineOffsetDirectionsFollowTheValueTheFlagsAndTheMachine)
{
    struct Case {
        double lateral, inlineOffset, axle;
        bool lateralFlag, axleFlag, harvesting;
        std::uint32_t connection;
        std::uint32_t lateralMember, inlineMember, axleMember;
    };
    const Case cases[] = {
        // Exactly 0.0 is centred or none, whatever the flags say.
        {0.0, 0.0, 0.0, true, true, false, 5148, 5029, 5026, 5026},
        {0.0, 0.0, 0.0, false, false, false, 5032, 5029, 5026, 5026},
        {1.5, 2.0, 3.0, true, true, false, 5148, 5030, 5025, 5025},
        {1.5, 2.0, 3.0, false, false, false, 5032, 5028, 5027, 5027},
        {-0.5, -2.0, 3.0, false, true, false, 5032, 5028, 5025, 5027},
        // A harvester's receiver is ahead, even at 0.0.
        {1.5, 2.0, 3.0, false, false, true, 5032, 5028, 5025, 5027},
        {1.5, 0.0, 3.0, false, false, true, 5148, 5028, 5025, 5025},
    };
    KXMachineOffsets& page = Coordinator().GetMachineOffsetsPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateral + c.inlineOffset + c.axle + c.harvesting);
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetMachineNameERID(Id(6));
            w.SetConnectionType(CSDRMakeDefined(1009, c.connection));
            w.SetIsHarvestingMachine(c.harvesting ? 1 : 0);
        });
        page.lateral = Distance(c.lateral, "cm");
        page.inlineOffset = Distance(c.inlineOffset, "ft");
        page.axleToConnection = Distance(c.axle);
        page.lateralFlag = c.lateralFlag;
        page.axleFlag = c.axleFlag;
        ASSERT_TRUE(KXCommitSetupData::CommitMachineOffsetsChanges());
        const Bytes m = One(currentSetupQueue);
        ASSERT_EQ(m.size(), 288u);
        EXPECT_EQ(WordAt(m, 0), 0x0201002Eu);
        EXPECT_EQ(WordAt(m, 20), 1u);
        EXPECT_EQ(WordAt(m, 24), 0u);
        const Entry lateral = EntryAt(m, 32), inlineEntry = EntryAt(m, 56), axle = EntryAt(m, 80);
        EXPECT_EQ(lateral.value, c.lateral);
        EXPECT_EQ(lateral.unit, UnitOf(page.lateral));
        EXPECT_EQ(lateral.member, c.lateralMember);
        EXPECT_EQ(inlineEntry.value, c.inlineOffset);
        EXPECT_EQ(inlineEntry.unit, UnitOf(page.inlineOffset));
        EXPECT_EQ(inlineEntry.member, c.inlineMember);
        EXPECT_EQ(axle.value, c.axle);
        EXPECT_EQ(axle.member, c.axleMember);
        // No steering kit: nothing else goes out.
        EXPECT_TRUE(Drain(guidanceQueue).empty());
    }
}

TEST_F(CommitSetupData, TheSteeringKitGetsTheLastTwoValuesInCentimetres)
{
    KXMachineOffsets& page = Coordinator().GetMachineOffsetsPage();
    page.lateral = page.inlineOffset = page.axleToConnection = Distance(1.0);
    page.value4 = Distance(1.234);
    page.value5 = Distance(10.0, "in");
    // Each kit numbers the two receiver offsets its own way.
    struct Case {
        const char* kit;
        bool qju;
        std::int32_t first;
        std::int32_t second;
    };
    const Case cases[] = {{"the kit", true, 21, 24}, {"the compensation module", false, 4, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kit);
        SetSteeringUnits(c.qju, !c.qju);
        // The kit's settings are known, so it takes changes.
        Offer(Message(c.qju ? 0x02030093 : 0x02030099, c.qju ? 132 : 84));
        Drain(guidanceQueue);
        ASSERT_TRUE(KXCommitSetupData::CommitMachineOffsetsChanges());
        EXPECT_EQ(Drain(currentSetupQueue).size(), 1u);
        const std::vector<Bytes> settings = Drain(guidanceQueue);
        ASSERT_EQ(settings.size(), 2u);
        // 123.4 cm and 25.4 cm, each rounded, as the receiver's height and
        // fore-aft offset whichever kit holds them.
        EXPECT_EQ(WordAt(settings[0], 20), static_cast<std::uint32_t>(UI_QJ_SKYVANE_HEIGHT));
        EXPECT_EQ(WordAt(settings[1], 20), static_cast<std::uint32_t>(UI_QJ_SKYVANE_FORE_AFT));
        EXPECT_EQ(WordAt(settings[0], 32) & 0xFFFFu, 123u);
        EXPECT_EQ(WordAt(settings[1], 32) & 0xFFFFu, 25u);
        KXGuidanceCoordinator& guidance = KXMainCoordinator::Instance()->GetGuidanceCoordinator();
        if (c.qju) {
            EXPECT_EQ(guidance.GetQJUDataModel().GetSetting(c.first), 123);
            EXPECT_EQ(guidance.GetQJUDataModel().GetSetting(c.second), 25);
        } else {
            EXPECT_EQ(guidance.GetCompQJDataModel().GetSetting(c.first), 123);
            EXPECT_EQ(guidance.GetCompQJDataModel().GetSetting(c.second), 25);
        }
    }
}

TEST_F(CommitSetupData, AnUnreadablePageValueSendsNothing)
{
    KXMachineOffsets& page = Coordinator().GetMachineOffsetsPage();
    page.lateral = Distance(1.0);
    page.axleToConnection = Distance(1.0);
    EXPECT_FALSE(KXCommitSetupData::CommitMachineOffsetsChanges());
    EXPECT_TRUE(Drain(currentSetupQueue).empty());
    EXPECT_EQ(Count("KXCommitSetupData::ConstructInlineGPSOffset ERROR!"), 1u);
    EXPECT_EQ(Count("KXCommitSetupData::CommitMachineOffsetsChanges ERROR!"), 1u);

    Coordinator().GetImplementWidthPage().width = Distance(12.0);
    EXPECT_FALSE(KXCommitSetupData::CommitImplementWidthChanges());
    EXPECT_TRUE(Drain(currentSetupQueue).empty());
}

TEST_F(CommitSetupData, ImplementOffsetsCarryZeroTwinsOfTheLateralAndInlineOffsets)
{
    WriteCurrent([&](CSDRDataObjectWriter& w) {
        w.SetMachineNameERID(Id(6));
        w.SetConnectionType(CSDRMakeDefined(1009, 5148));
    });
    KXImplementOffsets& page = Coordinator().GetImplementOffsetsPage();
    page.lateral = Distance(0.75);
    page.lateralFlag = true;
    page.inlineOffset = Distance(-1.25, "ft");
    page.front = Distance(0.0);
    page.length = Distance(6.5);
    ASSERT_TRUE(KXCommitSetupData::CommitImplementOffsetsChanges());
    const Bytes m = One(currentSetupQueue);
    EXPECT_EQ(WordAt(m, 20), 2u);
    const Entry lateral = EntryAt(m, 32), inlineEntry = EntryAt(m, 56), front = EntryAt(m, 80),
                length = EntryAt(m, 104), lateralTwin = EntryAt(m, 128), inlineTwin = EntryAt(m, 152);
    EXPECT_EQ(lateral.value, 0.75);
    EXPECT_EQ(lateral.member, 5030u);
    EXPECT_EQ(inlineEntry.value, -1.25);
    EXPECT_EQ(inlineEntry.unit, UnitOf(page.inlineOffset));
    EXPECT_EQ(inlineEntry.member, 5025u);
    EXPECT_EQ(front.value, 0.0);
    EXPECT_EQ(front.member, 5026u);
    EXPECT_EQ(length.value, 6.5);
    EXPECT_EQ(lateralTwin.value, 0.0);
    EXPECT_EQ(lateralTwin.unit, lateral.unit);
    EXPECT_EQ(lateralTwin.member, 5030u);
    EXPECT_EQ(inlineTwin.value, 0.0);
    EXPECT_EQ(inlineTwin.unit, inlineEntry.unit);
    EXPECT_EQ(inlineTwin.member, 5025u);

    // Any other connection puts inline values behind.
    WriteCurrent([&](CSDRDataObjectWriter& w) { w.SetConnectionType(CSDRMakeDefined(1009, 5032)); });
    ASSERT_TRUE(KXCommitSetupData::CommitImplementOffsetsChanges());
    EXPECT_EQ(EntryAt(One(currentSetupQueue), 56).member, 5027u);
}

TEST_F(CommitSetupData, TheWidthsCarryTheImplementWidthTwice)
{
    KXImplementWidth& page = Coordinator().GetImplementWidthPage();
    page.width = Distance(36.0, "ft");
    page.numberOfRows = CSDRMakeNumber(151, "m", 24.0);
    page.rowWidth = Distance(30.0, "in");
    page.trackSpacing = Distance(11.0);
    page.trackSpacingRows = Distance(16.0);
    page.trackSpacingRowWidth = Distance(0.75);
    page.rowWidthUsed = true;
    ASSERT_TRUE(KXCommitSetupData::CommitImplementWidthChanges());
    const Bytes m = One(currentSetupQueue);
    EXPECT_EQ(WordAt(m, 20), 4u);
    const double values[] = {36.0, 24.0, 30.0, 11.0, 16.0, 0.75};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(EntryAt(m, 32 + 24 * i).value, values[i]) << i;
    EXPECT_EQ(m[176], 1);
    EXPECT_EQ(EntryAt(m, 184).value, 36.0);
    EXPECT_EQ(EntryAt(m, 184).unit, UnitOf(page.width));
}

TEST_F(CommitSetupData, OneSettingTravelsAsTheDefinedTypeValuesOwnForm)
{
    struct Case {
        bool (*commit)();
        std::uint32_t target;
        std::uint32_t domain, member;
    };
    Coordinator().GetMachinePage().connectionType = CSDRMakeDefined(1009, 5148);
    Coordinator().GetMachineOffsetsPage().axleFlag = true;
    const Case cases[] = {
        {&KXCommitSetupData::CommitImplementConnectionTypeChanges, 20, 1009, 5148},
        {&KXCommitSetupData::CommitNonSteeringAxleChange, 21, 1031, 5144},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.commit());
        Bytes m = One(currentSetupQueue);
        EXPECT_EQ(WordAt(m, 20), 5u);
        EXPECT_EQ(WordAt(m, 24), c.target);
        IPCSerialize serialize(m.data() + 32, 24);
        DefinedTypeValue value;
        ASSERT_EQ(DefinedTypeValueIPCHelper::DeserializeByPointer(&serialize, &value), 0u);
        EXPECT_TRUE(CSDRIsMember(value, c.domain, c.member));
    }
    Coordinator().GetMachineOffsetsPage().axleFlag = false;
    ASSERT_TRUE(KXCommitSetupData::CommitNonSteeringAxleChange());
    Bytes m = One(currentSetupQueue);
    IPCSerialize serialize(m.data() + 32, 24);
    DefinedTypeValue value;
    DefinedTypeValueIPCHelper::DeserializeByPointer(&serialize, &value);
    EXPECT_TRUE(CSDRIsMember(value, 1031, 5143));
}

TEST_F(CommitSetupData, RecordingSourceAndDocumentationStateMessages)
{
    // Nothing offered yet: nothing to send.
    EXPECT_FALSE(KXCommitSetupData::CommitRecordingSourceChanges());
    EXPECT_EQ(Count("KXCommitSetupData::CommitRecordingSourceChanges ERROR!"), 1u);
    EXPECT_TRUE(Drain(recordingSourceQueue).empty());
    // Manual and both switch polarities offered, the second chosen.
    Coordinator().SetRecordingSourceA(32);
    Coordinator().GetRecordingSourcePage().RequestRefresh(true);
    ASSERT_TRUE(KXCommitSetupData::CommitRecordingSourceChanges());
    EXPECT_EQ(One(recordingSourceQueue), Message(0x02010042, 24, {32, 0, 0, 0}));
    ASSERT_TRUE(KXCommitSetupData::CommitSetupCompleteToISODocBL());
    EXPECT_EQ(One(documentation), Message(0x020100B9, 28, {2, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(KXCommitSetupData::CommitDocumentationOffToISODocBL());
    EXPECT_EQ(One(documentation), Message(0x020100B9, 28, {1, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace uiapp_test
