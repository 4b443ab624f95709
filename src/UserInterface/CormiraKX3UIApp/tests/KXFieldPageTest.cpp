/*
 * Drives the field step through its inputs: terminal events, writes to the current setup and
 * messages from other tasks. The results are read from the commands sent to the terminal, the
 * messages left in other tasks' queues, the settings file and the task data tables. The queue
 * helpers empty what they read, so a test calls them once to discard earlier traffic and again to
 * see what one action caused. The fixture is a template over its base, so the same helpers serve
 * tests with and without task data. Tests write their choice first and show the step afterwards,
 * because the page picks it up while being shown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXField.hpp"
#include "FieldTestSupport.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingEngineProxy/PathLayer.hpp"
#include "SetupFixture.hpp"
#include "TaskDataFixture.hpp"
#include "TestSupport/RecordingMapEngine.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumericField.hpp"

namespace uiapp_test {
namespace {

using uisupport_test::NumberChange;
using uisupport_test::StringChange;

// Stands for "no object" in list entries and pointers, and is the value the next indicator has
// when next is not offered.
constexpr std::uint16_t kNone = 0xFFFF;

// What "GlobalSettings.sdm" holds under "SelectAFieldState"; -1 when none.
std::int64_t StoredSelectAField()
{
    ScopedSettingsFile file(SDOpenSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 0, 0));
    std::uint32_t value = 0;
    // A file that does not open and a value that is not found both give -1, so a test expecting 0
    // proves that the unchecked state was really written.
    if (!file || SDGetValue(file.Get(), "QXAApps", "SelectAFieldState", SD_TYPE_UNSIGNED, &value, sizeof value) == 0)
        return -1;
    // Widened from 32 unsigned bits to 64 signed ones, so no stored value can be mistaken for the
    // -1.
    return value;
}

// The field step over a setup data root of the test's, the boundary
// recording task's and the map support task's queues read by the test.
template <class Base>
class FieldStepOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // These settings are global and outlast a test. Setting them here undoes a change such as
        // the switch to metric units in the area test.
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
        recording = NamedQueue("AcBoundRecordQ");
        mapSupport = NamedQueue("GdMapSupportQ");
        // Start-up may already have put messages here; dropping them lets the first FieldsSent()
        // or Cleared() see only what the test caused.
        Drain(recording);
        Drain(mapSupport);
        // The last sent field belongs to the class, not to one page object. Left over from an
        // earlier test, it could keep a field from being sent and break the once-per-change
        // counts.
        KXField::ForgetLastSentField();
    }
    KXField& Field() { return this->Coordinator().GetFieldPage(); }
    KXUICoordinator& UI() { return this->Main().GetUICoordinator(); }

    // Creates the client directly in the setup data, bypassing the page. EXPECT is used because
    // ASSERT needs a void function; after a failure the id is still returned and the test goes on.
    BDC_ERID NewClient(const std::string& name)
    {
        // Held until the return, so nested calls such as NewField(NewFarm(...)) take and release
        // the lock one after another, the innermost first.
        BDC_SetupRootLock lock(this->root);
        BDC_ERID erid;
        EXPECT_EQ(this->root->NewClient(name, erid), 0u);
        return erid;
    }
    BDC_ERID NewFarm(const BDC_ERID& client, const std::string& name)
    {
        BDC_SetupRootLock lock(this->root);
        BDC_ERID erid;
        EXPECT_EQ(this->root->NewFarm(client, name, erid), 0u);
        return erid;
    }
    BDC_ERID NewField(const BDC_ERID& farm, const std::string& name)
    {
        BDC_SetupRootLock lock(this->root);
        BDC_ERID erid;
        EXPECT_EQ(this->root->NewField(farm, name, erid), 0u);
        return erid;
    }
    // Writes the choice as if the current setup task had published it, so it does not count as a
    // commit of the page. A default BDC_ERID means nothing is chosen at that level.
    void ChooseInCurrentSetup(const BDC_ERID& client, const BDC_ERID& farm, const BDC_ERID& field)
    {
        this->WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetClientERID(client);
            w.SetFarmERID(farm);
            w.SetFieldERID(field);
        });
    }
    // The field quick change: the field step is the wizard's one page.
    void ShowFieldStep()
    {
        // A wizard or popup left from an earlier step would cover the page or keep its old list,
        // so both are closed and the events handled before the new wizard is built.
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        this->Pump();
        Field().Refresh();
        this->Coordinator().BuildWizard(KXSetupCoordinator::kQuickChangeField);
        this->Pump();
        // A failure here leaves only this helper; the calling test continues and reports its own
        // failures too.
        ASSERT_EQ(this->Visible(), this->Page("KXField"));
    }
    // Sends the number change the terminal would send for an operator's pick, so the page's own
    // event handling runs instead of a direct setter.
    void Pick(UIListField& list, int index)
    {
        this->Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(index)));
    }
    // Two events, in the operator's order: first the list's option entry is picked, then the text
    // arrives under the id of the string field inside the list.
    void TypeInto(UIListField& list, const std::string& name)
    {
        Pick(list, list.GetOptionItemIndex());
        this->Route(StringChange(list.GetStringInputField().GetObjectId(), name));
    }
    void Check(bool on) { this->Route(NumberChange(KXField::kSelectAField, on ? 1u : 0u)); }

    // The last enable (1) or disable (0) command for the object; -1 none.
    int LastEnable(std::uint16_t id) const { return LastByte(0xA1, id, 3); }
    // The last show (1) or hide (0) command for the object; -1 none.
    int LastShown(std::uint16_t id) const { return LastByte(0xA0, id, 3); }
    // Goes through all recorded commands and keeps the last match, so the result is the state the
    // terminal ended up with. The size test guards the byte read at the given position.
    int LastByte(std::uint8_t function, std::uint16_t id, std::size_t at) const
    {
        int last = -1;
        for (const Bytes& c : this->sent)
            if (c.size() > at && c[0] == function && Addresses(c, id))
                last = c[at];
        return last;
    }
    // Reads the low 16 bits of the value, low byte first: 1250 arrives as E2 04, and 0xE2 + 0x04 *
    // 256 = 226 + 1024 = 1250. Larger values would be cut off.
    int LastNumericValue(std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : this->sent)
            if (c.size() >= 6 && c[0] == 0xA8 && Addresses(c, id))
                last = c[4] | c[5] << 8;
        return last;
    }
    // Byte 3 is the position in the list and bytes 4 and 5 the object put there; kNone means the
    // position was emptied, -1 that it was never sent.
    int LastListItem(std::uint16_t list, std::uint8_t index) const
    {
        int last = -1;
        for (const Bytes& c : this->sent)
            if (c.size() >= 6 && c[0] == 0xB1 && Addresses(c, list) && c[3] == index)
                last = c[4] | c[5] << 8;
        return last;
    }
    // The maps the picture was last told to show (Change Attribute 201).
    std::vector<std::uint32_t> MapRedraws() const
    {
        // The record is not cleared between calls, so callers compare the size with an earlier
        // one. The top byte is cast before its shift because shifting it as an int could reach the
        // sign bit.
        std::vector<std::uint32_t> maps;
        for (const Bytes& c : this->sent)
            if (c.size() >= 8 && c[0] == 0xAF && Addresses(c, KXField::kMapPicture) && c[3] == 201)
                maps.push_back(c[4] | c[5] << 8 | c[6] << 16 | std::uint32_t(c[7]) << 24);
        return maps;
    }
    // The field selections committed since the last call (change kind 1).
    std::vector<Bytes> FieldCommits()
    {
        // Each message carries three ids of 16 bytes: the client at 24, the farm at 40, the field
        // at 56. Draining also throws away the queue's other messages, so a commit can be read
        // only once.
        std::vector<Bytes> found;
        for (const Bytes& m : Drain(this->currentSetupQueue))
            if (WordAt(m, 0) == 0x0201002F && WordAt(m, 20) == 1)
                found.push_back(m);
        return found;
    }
    // The fields sent to the boundary recording task since the last call.
    std::vector<BDC_ERID> FieldsSent()
    {
        std::vector<BDC_ERID> fields;
        for (const Bytes& m : Drain(recording)) {
            // Checked for each message in the queue, not just the identify commands, so any
            // message of another length fails the test.
            EXPECT_EQ(m.size(), 56u);
            if (WordAt(m, 0) == MT_BR_UI_COMMAND && WordAt(m, 20) == BR_COMMAND_IDENTIFY)
                fields.push_back(IdAt(m, 24));
        }
        return fields;
    }
    // The boundary recording task's area report (kind 5) of the field.
    void ReportArea(const BDC_ERID& field, double acres, std::uint8_t nothingDrawn, std::size_t length = 56)
    {
        // The length must be at least 24, since the kind is written at bytes 20 to 23 without a
        // check.
        Bytes m = Message(MT_BR_UI_NOTIFICATION, static_cast<std::uint32_t>(length));
        const std::uint32_t kind = BR_NOTICE_COLLECTION;
        std::memcpy(m.data() + 20, &kind, 4);
        // Each part is written only if it fits: the id ends at 40, the area at 48, the flag is
        // byte 48. A length of 44 therefore gives a report with its field but without an area.
        if (length >= 40)
            std::memcpy(m.data() + 24, field.GetID(), 16);
        if (length >= 48)
            std::memcpy(m.data() + 40, &acres, 8);
        if (length >= 49)
            m[48] = nothingDrawn;
        this->Offer(m);
    }
    // A client with one farm and two fields, the first chosen in the
    // current setup.
    void ChooseNorthField()
    {
        // Both fields lie under one farm, so a test can switch from north to south with a single
        // pick in the field list.
        jones = NewClient("Jones");
        hill = NewFarm(jones, "Hill");
        north = NewField(hill, "North");
        south = NewField(hill, "South");
        ChooseInCurrentSetup(jones, hill, north);
    }

    std::uint32_t recording = 0;
    std::uint32_t mapSupport = 0;
    // Default ids until ChooseNorthField() fills them; tests that make their own records leave
    // them unused.
    BDC_ERID jones, hill, north, south;
};

using FieldStep = FieldStepOn<SetupApp>;
using FieldStepWithTaskData = FieldStepOn<SetupWithTaskData>;

// ---- States ----

TEST_F(FieldStep, WithoutAFieldWantedNextCommitsAnEmptySelectionAndStoresTheChoice)
{
    Main().GetGeneralCoordinator().GetAppsSettings().SetSelectAFieldState(true);
    ChooseInCurrentSetup(BDC_ERID(), BDC_ERID(), BDC_ERID());
    ShowFieldStep();
    // Stored as wanted, so the step asks for a client.
    EXPECT_EQ(Field().GetState(), KXField::kNoClient);
    PageEvent(UI_PAGE_NEXT, "KXField");
    EXPECT_EQ(Visible(), Page("KXField")) << "next is refused while a client is wanted";

    Check(false);
    EXPECT_EQ(Field().GetState(), KXField::kNoFieldWanted);
    EXPECT_EQ(LastNumericValue(KXField::kNextIndicator), KXField::kNextShown);
    for (std::uint16_t list : {KXField::kClientList, KXField::kFarmList, KXField::kFieldList})
        EXPECT_EQ(LastEnable(list), 0) << list;
    // The check box has to stay usable while the lists are off; otherwise the operator could not
    // ask for a field again.
    EXPECT_EQ(LastEnable(KXField::kSelectAField), 1);
    // Discards the commits made by unchecking, so those read below come from the next button.
    FieldCommits();
    PageEvent(UI_PAGE_NEXT, "KXField");
    EXPECT_NE(Visible(), Page("KXField"));
    const std::vector<Bytes> commits = FieldCommits();
    ASSERT_FALSE(commits.empty());
    for (std::size_t at : {24u, 40u, 56u})
        EXPECT_EQ(IdAt(commits.back(), at), BDC_ERID()) << at;
    // Expects 0 and not -1: the refusal of a field is stored, not merely absent.
    EXPECT_EQ(StoredSelectAField(), 0);
}

TEST_F(FieldStep, TheStateFollowsTheChoicesTheBoundaryReportAndTheLocks)
{
    ChooseNorthField();
    struct Case {
        const char* what;
        BDC_ERID client, farm, field;
        std::uint8_t coverage, helmsure;
        bool calibration;
        KXField::State state;
        int clients, farms, fields, next;
    };
    // A list opens once the level above it is chosen: with only a client, clients and farms are
    // enabled and fields are not. A lock turns all three off but still lets the operator go on
    // with next.
    const Case cases[] = {
        {"a client", jones, {}, {}, 0, 0, false, KXField::kNoFarm, 1, 1, 0, kNone},
        {"a farm", jones, hill, {}, 0, 0, false, KXField::kNoField, 1, 1, 1, kNone},
        {"a field", jones, hill, north, 0, 0, false, KXField::kFieldChosen, 1, 1, 1, KXField::kNextShown},
        {"coverage recording", jones, hill, north, 1, 0, false, KXField::kLocked, 0, 0, 0, KXField::kNextShown},
        {"steering engaged", jones, hill, north, 0, 4, false, KXField::kLocked, 0, 0, 0, KXField::kNextShown},
        {"a calibration", jones, hill, north, 0, 0, true, KXField::kLocked, 0, 0, 0, KXField::kNextShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseInCurrentSetup(c.client, c.farm, c.field);
        ShowFieldStep();
        // The locks come while the page is shown; it reads them at its next
        // refresh.
        Offer(Message(0x02010040, 24, {c.coverage}));
        // Every row sends all three lock inputs, the inactive ones too, because the lock of the
        // row before is still on when the row starts.
        Offer(GuidanceUpdate(13, 0, c.helmsure));
        KXCompQJDataModel& steering = Main().GetGuidanceCoordinator().GetCompQJDataModel();
        steering.SendCompQJCalibrationCommand(c.calibration ? KXCompQJDataModel::kStart : KXCompQJDataModel::kStop, 0);
        ASSERT_EQ(steering.IsCalibrationInProgress(), c.calibration);
        // The expected state depends on this refresh: the step was shown before this row's locks
        // arrived.
        Field().Refresh();
        Pump();
        EXPECT_EQ(Field().GetState(), c.state);
        EXPECT_EQ(LastEnable(KXField::kClientList), c.clients);
        EXPECT_EQ(LastEnable(KXField::kFarmList), c.farms);
        EXPECT_EQ(LastEnable(KXField::kFieldList), c.fields);
        EXPECT_EQ(LastNumericValue(KXField::kNextIndicator), c.next);
        EXPECT_EQ(Field().GetHelpPageName(), c.state == KXField::kLocked ? "KXFieldDisabledHelp" : "KXFieldHelp");
    }
}

TEST_F(FieldStep, TheChosenFieldReportedWithADrawnBoundaryShowsItsMark)
{
    ChooseNorthField();
    ShowFieldStep();
    ASSERT_EQ(Field().GetState(), KXField::kFieldChosen);
    EXPECT_EQ(LastShown(KXField::kReportedMark), 0);
    // Another field's report, and the chosen one's with nothing drawn.
    ReportArea(south, 3.0, 0);
    // A report counts only if it names the chosen field and says that something is drawn. The
    // first two reports each miss one of these conditions; the third meets both.
    EXPECT_EQ(Field().GetState(), KXField::kFieldChosen);
    ReportArea(north, 3.0, 1);
    EXPECT_EQ(Field().GetState(), KXField::kFieldChosen);
    ReportArea(north, 3.0, 0);
    EXPECT_EQ(Field().GetState(), KXField::kFieldReported);
    EXPECT_EQ(LastShown(KXField::kReportedMark), 1);
}

// ---- Lists ----

TEST_F(FieldStep, UncheckingEmptiesAllThreeListsAndCheckingRestoresTheLastPicks)
{
    ChooseNorthField();
    ShowFieldStep();
    ASSERT_EQ(Field().GetFieldList().GetSelectedERID(), north);
    // Kept as list positions, because checking the box again must bring back the same entries and
    // not just some valid choice.
    const int picks[] = {Field().GetClientList().GetSelectedIndex(), Field().GetFarmList().GetSelectedIndex(),
                         Field().GetFieldList().GetSelectedIndex()};
    FieldCommits();

    Check(false);
    for (KXBDCListField* list : {&Field().GetClientList(), &Field().GetFarmList(), &Field().GetFieldList()})
        EXPECT_EQ(list->GetSelectedIndex(), 0) << list->GetObjectId();
    std::vector<Bytes> commits = FieldCommits();
    // One commit for the three lists together, so the current setup never receives a half-emptied
    // choice. The ASSERT also protects the access to commits[0].
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(IdAt(commits[0], 56), BDC_ERID());
    EXPECT_EQ(StoredSelectAField(), 0);

    Check(true);
    EXPECT_EQ(Field().GetClientList().GetSelectedIndex(), picks[0]);
    EXPECT_EQ(Field().GetFarmList().GetSelectedIndex(), picks[1]);
    EXPECT_EQ(Field().GetFieldList().GetSelectedIndex(), picks[2]);
    commits = FieldCommits();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(IdAt(commits[0], 24), jones);
    EXPECT_EQ(IdAt(commits[0], 40), hill);
    EXPECT_EQ(IdAt(commits[0], 56), north);
    EXPECT_EQ(StoredSelectAField(), 1);
}

TEST_F(FieldStep, OnlyAListHoldingMoreThanTheBuiltInRecordHasAManageEntry)
{
    {
        // The inner block releases the lock before the step is shown and reads the setup data.
        BDC_SetupRootLock lock(root);
        ASSERT_EQ(root->NewFarmAndField("Own"), 0u);
    }
    ChooseInCurrentSetup(FixedClientERID, FixedFarmERID, FixedFieldERID);
    ShowFieldStep();
    // The list's own two entries and the setup data's own client.
    ASSERT_EQ(Field().GetClientList().GetPairCount(), 3);
    for (std::uint16_t list : {KXField::kClientList, KXField::kFarmList, KXField::kFieldList})
        EXPECT_EQ(LastListItem(list, KXField::kManageIndex), kNone) << list;

    // A second client, farm and field each bring the entry.
    NewField(NewFarm(NewClient("Jones"), "Hill"), "North");
    // The field "Other" belongs to the farm "Second", so it does not lengthen the list of the
    // fixed farm. That is why the next line adds a field there as well.
    NewField(NewFarm(FixedClientERID, "Second"), "Other");
    NewField(FixedFarmERID, "Second");
    ShowFieldStep();
    for (std::uint16_t list : {KXField::kClientList, KXField::kFarmList, KXField::kFieldList})
        EXPECT_EQ(LastListItem(list, KXField::kManageIndex), KXField::kManageEntry) << list;

    // The entry opens the clean-up list and leaves the choice alone.
    FieldCommits();
    // The manage entry is an item of the same list, so picking it could easily be taken for a new
    // client. The index, the absent commit and the id committed afterwards show that it is not.
    const int chosen = Field().GetClientList().GetSelectedIndex();
    Pick(Field().GetClientList(), KXField::kManageIndex);
    EXPECT_EQ(Visible(), Page("KXDataCleanupPopup"));
    EXPECT_EQ(Field().GetClientList().GetSelectedIndex(), chosen);
    EXPECT_TRUE(FieldCommits().empty());
    Field().CommitWizardValues();
    const std::vector<Bytes> commits = FieldCommits();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(IdAt(commits[0], 24), FixedClientERID);
}

TEST_F(FieldStepWithTaskData, TypedNamesMakeTheClientFarmAndFieldInTheSetupDataAndTheTaskData)
{
    ChooseInCurrentSetup(BDC_ERID(), BDC_ERID(), BDC_ERID());
    Main().GetGeneralCoordinator().GetAppsSettings().SetSelectAFieldState(true);
    ShowFieldStep();
    // Typed from the top down, since a farm is made under the chosen client and a field under the
    // chosen farm.
    TypeInto(Field().GetClientList(), "Jones");
    TypeInto(Field().GetFarmList(), "Hill");
    FieldCommits();
    TypeInto(Field().GetFieldList(), "North");
    ASSERT_EQ(Field().GetState(), KXField::kFieldChosen);
    const std::vector<Bytes> commits = FieldCommits();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(IdAt(commits[0], 24), Field().client);
    EXPECT_EQ(Coordinator().GetName(IdAt(commits[0], 56)), "North");
    // Rows() ends each row with a line break, so the comparison also proves that exactly one row
    // has the name.
    EXPECT_EQ(Rows("SELECT Designator FROM TASKDATA_CTR_ELEMENT_TABLE WHERE Designator = 'Jones';"), "Jones\n");
    EXPECT_EQ(Rows("SELECT Designator FROM TASKDATA_PFD_ELEMENT_TABLE WHERE Designator = 'North';"), "North\n");

    // A name listed already only selects it: nothing new anywhere.
    Pick(Field().GetFieldList(), 0);
    // The selection was dropped just before, so the name has to be looked up. Small letters find
    // "North" as well; the count of one below shows that no second field was made.
    TypeInto(Field().GetFieldList(), "north");
    EXPECT_EQ(Coordinator().GetName(Field().field), "North");
    std::vector<BDC_NameIDPair> fields;
    ASSERT_TRUE(Coordinator().GetFields(Field().farm, fields));
    EXPECT_EQ(fields.size(), 1u);
}

// ---- The boundary recording task ----

TEST_F(FieldStep, TheBoundaryTaskLearnsTheFieldOncePerChangeAndAgainWhenItAnnouncesItself)
{
    ChooseNorthField();
    ShowFieldStep();
    EXPECT_EQ(FieldsSent(), std::vector<BDC_ERID>{north});

    // Shown again with the same field: nothing.
    MaskManagerShowPage("KXCormiraMain");
    Pump();
    ShowFieldStep();
    EXPECT_TRUE(FieldsSent().empty());

    // The task's collection message: the field again, once.
    BoundaryCollectionHandle handle;
    Bytes announce = Message(0x0201004C, static_cast<std::uint32_t>(24 + sizeof(void*)));
    BoundaryCollectionHandle* pointer = &handle;
    // The message carries the address of the handle, not a copy, so the handle must live until the
    // message is handled; as a local of the test it does.
    std::memcpy(announce.data() + 24, &pointer, sizeof pointer);
    Offer(announce);
    EXPECT_EQ(FieldsSent(), std::vector<BDC_ERID>{north});

    // Another field: sent once, and the boundary acknowledgement is cleared.
    Main().GetBoundaryCoordinator().SetAcknowledged();
    // Both flags are set beforehand because a flag that was never on could not show that the
    // change of field cleared it.
    Main().GetGuidanceWarningCoordinator().SetAccuracyAlarmCheck(true);
    Pick(Field().GetFieldList(), Field().GetFieldList().FindERID(south));
    EXPECT_EQ(FieldsSent(), std::vector<BDC_ERID>{south});
    EXPECT_FALSE(Main().GetBoundaryCoordinator().IsAcknowledged());
    EXPECT_FALSE(Main().GetGuidanceWarningCoordinator().GetAccuracyAlarmCheck());
    // Picking it again is no change.
    Pick(Field().GetFieldList(), Field().GetFieldList().FindERID(south));
    EXPECT_TRUE(FieldsSent().empty());
}

TEST_F(FieldStep, AnAreaReportShowsTheAreaAndRedrawsTheMapAndAShortOneChangesNothing)
{
    ChooseNorthField();
    ShowFieldStep();
    double acres = -1;
    // Showing the step may already have redrawn the map, so only the increase from here on is
    // compared.
    const std::size_t redraws = MapRedraws().size();
    // Too short for its area: nothing read, nothing drawn.
    ReportArea(north, 12.5, 0, 44);
    ASSERT_TRUE(Field().GetState() == KXField::kFieldChosen);
    EXPECT_EQ(MapRedraws().size(), redraws);
    EXPECT_EQ(Main().GetBoundaryCoordinator().GetFieldArea(), 0.0);

    ReportArea(north, 12.5, 0);
    KXMainCoordinator& main = Main();
    EXPECT_EQ(main.GetBoundaryCoordinator().GetFieldArea(), 12.5);
    ASSERT_EQ(MapRedraws().size(), redraws + 1);
    // Without a map engine the view has no map: the picture is given map 0.
    EXPECT_EQ(MapRedraws().back(), 0u);
    (void)acres;
    // Acres with two decimals.
    EXPECT_EQ(LastNumericValue(KXField::kArea), 1250);
}

// The recorded boundary's area in the unit the operator's unit system gives
// an area, with its label beside it.
TEST_F(FieldStep, TheReportedAreaIsShownInTheUnitSystemsUnit)
{
    ChooseNorthField();
    ShowFieldStep();
    // The unit's label: the string variable the output string refers to
    // (Change Attribute 6), and that variable's text.
    const auto unitShown = [&] {
        // The label is found in two steps: the last change of attribute 6 names the variable, then
        // the last text given to that variable is taken.
        int variable = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == 0xAF && (c[1] | c[2] << 8) == KXField::kAreaUnit && c[3] == 6)
                variable = c[4] | c[5] << 8;
        std::string text;
        // Creation commands are searched first and sent ones after them, so a text changed later
        // replaces the one the variable was created with.
        for (const std::vector<Bytes>* commands : {&created, &sent})
            for (const Bytes& c : *commands)
                if (c.size() >= 5 && c[0] == 0xB3 && (c[1] | c[2] << 8) == variable)
                    text.assign(c.begin() + 5, c.begin() + 5 + (c[3] | c[4] << 8));
        return text;
    };
    struct Case {
        const char* system;
        double acres;
        int shown;  // hundredths
        const char* unit;
    };
    // Reports are in acres and one acre is about 0.4047 ha: 12.5 acres are 5.059 ha, shown as 506,
    // and 2 acres are 0.809 ha, shown as 81. Metric stands on both sides of English, so the change
    // is seen in both directions.
    const Case cases[] = {
        {"umsMetric", 12.5, 506, "(ha)"},
        {"umsEnglish", 12.5, 1250, "(ac)"},
        {"umsMetric", 2.0, 81, "(ha)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        UINumericField::SetGlobalUnitOfMeasureSystem(c.system);
        ReportArea(north, c.acres, 0);
        EXPECT_EQ(LastNumericValue(KXField::kArea), c.shown);
        EXPECT_EQ(unitShown(), c.unit);
    }
}

// ---- The boundary button ----

TEST_F(FieldStep, TheBoundaryButtonIsHiddenInEasyStartAndLeadsOnToRecordingInTheQuickChange)
{
    ChooseNorthField();
    UI().OpenSetupWizard();
    Pump();
    Coordinator().BuildWizard(KXSetupCoordinator::kQuickChangeField);
    Pump();
    ASSERT_TRUE(UI().IsEasyStartActive());
    ASSERT_EQ(Visible(), Page("KXField"));
    EXPECT_EQ(LastNumericValue(KXField::kBoundaryPointer), kNone);
    // Easy start must be left first, because while it is active the button stays hidden and the
    // checks below could not find it.
    UI().LeaveEasyStart();

    // No field: the popup explains.
    ChooseInCurrentSetup(jones, hill, BDC_ERID());
    ShowFieldStep();
    EXPECT_EQ(LastNumericValue(KXField::kBoundaryPointer), KXField::kBoundaryButton);
    Release(KXField::kBoundaryButton);
    EXPECT_EQ(Visible(), Page("BoundaryRecordingPopup"));

    // A field, but the setup is not complete and the run page is not
    // available: the popup explains.
    ChooseInCurrentSetup(jones, hill, north);
    ShowFieldStep();
    // Makes sure the popup below comes from the incomplete setup and not from a missing field,
    // which was the case before.
    ASSERT_TRUE(Coordinator().GetRunPageDisabledPage().IsRunPageDisabled());
    Release(KXField::kBoundaryButton);
    EXPECT_EQ(Visible(), Page("BoundaryRecordingPopup"));

    // A field on a complete setup: on to the boundary offsets.
    WriteCurrent([&](CSDRDataObjectWriter& w) {
        w.SetMachineNameERID(BDC_ERID::FromWords(0x51, 0x52, 0x53, 4));
        w.SetConnectionType(CSDRMakeDefined(1009, 5148));
        w.SetImplementNameERID(BDC_ERID::FromWords(0x51, 0x52, 0x53, 5), 1);
    });
    Coordinator().SetRecordingSourceA(1);
    ASSERT_FALSE(Coordinator().GetRunPageDisabledPage().IsRunPageDisabled());
    ShowFieldStep();
    Release(KXField::kBoundaryButton);
    EXPECT_EQ(Visible(), Page("KXBoundaryOffsets"));
    // The offsets page is added behind the field step and does not replace it.
    EXPECT_EQ(TheUIPageManager().GetWizardPages().GetHandles(),
              (std::vector<std::uint16_t>{Page("KXField"), Page("KXBoundaryOffsets")}));
}

// ---- Stored coverage ----

class FieldCoverage : public FieldStep {
protected:
    // The sender and the recording engine are set up before the layer is created, so they are in
    // place for whatever the proxy sends.
    void SetUp() override
    {
        FieldStep::SetUp();
        MEPSender::Initialize();
        engine = std::make_unique<testsupport::RecordingMapEngine>();
        layer = MappingEngineProxyAPI::GetInstance()->CreatePathLayer("Coverage", MEPPathParameters{});
        ASSERT_NE(layer, nullptr);
        Main().GetMappingCoordinator().GetMapView().SetPathLayer(8, layer);
    }
    void TearDown() override
    {
        // The view holds a plain pointer to the layer, so it is taken out before the proxy that
        // owns the layer is destroyed.
        Main().GetMappingCoordinator().GetMapView().SetPathLayer(8, nullptr);
        engine.reset();
        FieldStep::TearDown();
        // The proxy keeps its layers by name: the next test makes them anew.
        MappingEngineProxyAPI::DestroyInstance();
        MEPSender::Shutdown();
    }
    // The fields whose coverage the map support task was told to clear.
    std::vector<std::string> Cleared()
    {
        std::vector<std::string> fields;
        for (const Bytes& m : Drain(mapSupport))
            if (WordAt(m, 0) == 0x0201006F)
                fields.emplace_back(reinterpret_cast<const char*>(m.data() + 24));
        // The field's id is read as text from byte 24 up to its terminating zero.
        return fields;
    }

    std::unique_ptr<testsupport::RecordingMapEngine> engine;
    // Owned by the proxy and not by the test, so it is never deleted here.
    PathLayer* layer = nullptr;
};

TEST_F(FieldCoverage, AFieldWithStoredCoverageAsksAndOnlyCancelClearsIt)
{
    ChooseNorthField();
    ShowFieldStep();
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        // The answer must be ready before the pick, because the page asks for stored coverage
        // while it handles the change of field.
        engine->Answer(ME_CMD_STORED_LAYER_EXISTS, 1);
        // Always the field not chosen now, since picking the same one is no change and would ask
        // nothing: south in the first round, north in the second.
        const BDC_ERID other = Field().field == north ? south : north;
        Pick(Field().GetFieldList(), Field().GetFieldList().FindERID(other));
        EXPECT_EQ(Visible(), Page("ClearCoverageMapPopup"));
        EXPECT_EQ(LastNumericValue(KXField::kCancelPointer), kNone);
        // The buttons work against expectation: accept keeps the stored coverage, cancel has it
        // cleared. While the question is open the page's own cancel key is left out.
        PageEvent(clear ? UI_PAGE_CANCEL : UI_PAGE_ACCEPT, "ClearCoverageMapPopup");
        EXPECT_EQ(LastNumericValue(KXField::kCancelPointer), KXField::kCancelKey);
        EXPECT_EQ(Cleared(),
                  clear ? std::vector<std::string>{BDC_UUID(other).ToString(false)} : std::vector<std::string>{});
    }
    // Without stored coverage nothing is asked.
    engine->Answer(ME_CMD_STORED_LAYER_EXISTS, 0);
    MaskManagerCloseAllPopupsAndWarnings();
    Pump();
    Pick(Field().GetFieldList(), Field().GetFieldList().FindERID(Field().field == north ? south : north));
    EXPECT_EQ(Visible(), Page("KXField"));
    EXPECT_EQ(LastNumericValue(KXField::kCancelPointer), KXField::kCancelKey);
    // The key is only ever left out, never sent a disable the terminal
    // refuses for a key.
    EXPECT_EQ(LastEnable(KXField::kCancelKey), -1);
}

// In the running program no layer is registered for the map: the view's own
// coverage layer, which the mapping support task makes, is asked.
TEST_F(FieldCoverage, WithoutARegisteredLayerTheViewsCoverageLayerIsAsked)
{
    Main().GetMappingCoordinator().GetMapView().SetPathLayer(8, nullptr);
    // Created but not registered with the view, so it can only be found by its name, which differs
    // from that of the fixture's layer.
    ASSERT_NE(MappingEngineProxyAPI::GetInstance()->CreatePathLayer("CoverageLayer", MEPPathParameters{}), nullptr);
    engine->Answer(ME_CMD_STORED_LAYER_EXISTS, 1);
    ChooseNorthField();
    ShowFieldStep();
    const BDC_ERID other = Field().field == north ? south : north;
    Pick(Field().GetFieldList(), Field().GetFieldList().FindERID(other));
    EXPECT_EQ(Visible(), Page("ClearCoverageMapPopup"));
}

// ---- The basic setup ----

TEST_F(FieldStepWithTaskData, TheBasicSetupRunTwiceUsesOneClientFarmAndFieldNamedxxxx)
{
    BDC_ERID first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        FieldCommits();
        ASSERT_TRUE(Field().CommitBasicWizardValues()) << Log();
        const std::vector<Bytes> commits = FieldCommits();
        ASSERT_FALSE(commits.empty());
        const BDC_ERID client = IdAt(commits.back(), 24), farm = IdAt(commits.back(), 40),
                       field = IdAt(commits.back(), 56);
        EXPECT_EQ(Coordinator().GetName(client), "xxxx");
        EXPECT_EQ(Coordinator().GetName(farm), "xxxx");
        EXPECT_EQ(Coordinator().GetName(field), "xxxx");
        if (run == 0)
            first = field;
        EXPECT_EQ(field, first);
        // The current setup task would publish the choice.
        ChooseInCurrentSetup(client, farm, field);
    }
    EXPECT_EQ(StoredSelectAField(), 1);
    std::vector<BDC_NameIDPair> clients;
    ASSERT_TRUE(Coordinator().GetClients(clients));
    int named = 0;
    for (const BDC_NameIDPair& pair : clients)
        named += pair.GetName() == "xxxx" ? 1 : 0;
    EXPECT_EQ(named, 1);
    for (const char* table : {"CTR", "FRM", "PFD"}) {
        // MAX below zero means that every matching ElementIdValue is negative. "1|1" thus stands
        // for one row with a negative number, also after two runs.
        const std::string sql = std::string("SELECT COUNT(*), MAX(ElementIdValue) < 0 FROM TASKDATA_") + table +
                                "_ELEMENT_TABLE WHERE Designator = 'xxxx';";
        EXPECT_EQ(Rows(sql.c_str()), "1|1\n") << table;
    }
}

TEST_F(FieldStep, AFullClientListFailsTheBasicSetup)
{
    // Each of the 260 clients is accepted by the setup data, as NewClient() checks, so the failure
    // comes from the page's own list. It must be logged once and leave nothing committed.
    for (int n = 0; n < 260; ++n)
        NewClient("Client " + std::to_string(n));
    EXPECT_FALSE(Field().CommitBasicWizardValues());
    EXPECT_EQ(Count("KXField::CommitBasicWizardValues: Add client failed"), 1u) << Log();
    EXPECT_TRUE(FieldCommits().empty());
}

TEST_F(FieldStep, TheBasicSetupFailsAtOnceWhileTheFieldIsLocked)
{
    // The same message as in the "coverage recording" row above. The step is neither shown nor
    // refreshed here, so the commit itself has to notice the lock.
    Offer(Message(0x02010040, 24, {1}));
    EXPECT_FALSE(Field().CommitBasicWizardValues());
    EXPECT_TRUE(FieldCommits().empty());
}

}  // namespace
}  // namespace uiapp_test
