/*
 * Drives the documentation step of the setup wizard by routing number and string changes to its
 * lists, then checks the page state, the commands collected in sent, the shared configuration
 * record and the task data database. The configuration and run-time records are reached through
 * GetInstance and outlive a page, so the fixture resets them before and after a test. A test
 * normally writes its groups, products and tasks first, then opens or refreshes the page so that
 * the lists pick them up, and then picks entries. Input that changes a setting directly on the
 * page object or on a record has to be followed by the matching refresh or update call and a Pump
 * before the sent commands are checked.
 */
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BDC/BDC_ImplementType.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXDocumentation.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataElement.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TaskDataFixture.hpp"
#include "TestSupport/TaskDataXml.hpp"
#include "FieldTestSupport.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumericField.hpp"

namespace uiapp_test {
namespace {

// The C attribute of every PGP of a TASKDATA.XML text, by designator, as
// libexpat reads it; "-" for a PGP without one.
std::map<std::string, std::string> ProductGroupTypes(const std::string& xml)
{
    std::map<std::string, std::string> types;
    // The handler below captures nothing, because expat takes a plain function pointer; the map
    // therefore travels as the parser's user data and is cast back inside.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &types);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
        if (std::string(name) != "PGP")
            return;
        // Starting from "-" separates a PGP that has no C attribute from one whose C is empty.
        std::string designator, type = "-";
        // Expat passes attributes as alternating names and values ended by a null pointer, hence
        // the step of 2 and the value at i + 1.
        for (int i = 0; attributes[i] != nullptr; i += 2) {
            if (std::string(attributes[i]) == "B")
                designator = attributes[i + 1];
            if (std::string(attributes[i]) == "C")
                type = attributes[i + 1];
        }
        (*static_cast<std::map<std::string, std::string>*>(data))[designator] = type;
    });
    // The final 1 says that this is the whole document, so a truncated text fails here too. A
    // failure is recorded without leaving the function, so the parser is still freed.
    EXPECT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK)
        << XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return types;
}

using uisupport_test::NumberChange;
using uisupport_test::StringChange;

// The lists whose enabling the page state controls; the tests loop over them when recording locks
// all five or releases them.
constexpr std::uint16_t kLists[] = {KXDocumentation::kTaskList, KXDocumentation::kProductGroupList,
                                    KXDocumentation::kProductList, KXDocumentation::kCropTypeList,
                                    KXDocumentation::kVarietyList};

// The documentation step over the program's task data database, shown as
// the documentation quick change shows it.
class DocumentationPage : public SetupWithTaskData {
protected:
    // The base class goes first because Doc() needs the coordinator it sets up. Language and unit
    // system are global to the numeric fields, so they are fixed here for the labels and units the
    // tests compare.
    void SetUp() override
    {
        SetupWithTaskData::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        ResetRecords();
        Doc().SetDatabaseOpen(true);
        Doc().SetRecording(false);
        Doc().SetISOImplementConnected(false);
    }
    // Undoes SetUp in reverse: the wizard ends while the database and the records are still there,
    // and the base class comes last.
    void TearDown() override
    {
        MaskManagerEndWizard();
        Doc().SetDatabaseOpen(false);
        ResetRecords();
        SetupWithTaskData::TearDown();
    }
    // Clears what a previous test left in both shared records, each under its own lock. Either
    // instance may be absent and is then skipped. The rate is also assigned a default record
    // explicitly, so no label, value or validity word carries over.
    static void ResetRecords()
    {
        if (TaskConfigDataObject* config = TaskConfigDataObject::GetInstance()) {
            TaskConfigDataObjectLock lock(config);
            config->Reset();
            config->rate = TaskDataDisplayRecord{};
        }
        if (TaskDataRunTimeObject* runTime = TaskDataRunTimeObject::GetInstance()) {
            TaskDataRunTimeObjectLock lock(runTime);
            runTime->Reset();
            runTime->rate = TaskDataDisplayRecord{};
        }
    }
    KXDocumentation& Doc() { return Coordinator().GetDocumentationPage(); }
    // Ends a wizard that is already up before building a new one, so a test can call this
    // repeatedly, once per equipment case for example. RefreshData then reads the lists from the
    // database as it stands at that moment; entries added later need another refresh.
    void Open()
    {
        MaskManagerEndWizard();
        Coordinator().BuildWizard(KXSetupCoordinator::kQuickChangeDocumentation);
        Pump();
        ASSERT_EQ(Visible(), Page("KXDocumentation"));
        Doc().RefreshData();
        Pump();
    }
    // The index is the position in the list, not a database id. Positions 0 and 1 are taken in
    // each list, so stored entries start at 2; 254 is the manage entry.
    void Pick(UIListField& list, int index)
    {
        Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(index)));
    }
    // Two messages in this order: the list is first set to its option item, then the text is sent
    // to the list's own string input field.
    void TypeInto(UIListField& list, const std::string& name)
    {
        Pick(list, list.GetOptionItemIndex());
        Route(StringChange(list.GetStringInputField().GetObjectId(), name));
    }
    struct Choice {
        std::int32_t taskId, productGroupId, productId, cropTypeId, cropProductId;
        TaskDataDisplayRecord rate;
        std::string note;
    };
    // Copies the record's choices under the lock, so a test compares a consistent snapshot without
    // holding the lock itself. The copy does not follow later picks; call it again after each one.
    static Choice Config()
    {
        TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
        TaskConfigDataObjectLock lock(config);
        return {config->taskId,        config->productGroupId, config->productId, config->cropTypeId,
                config->cropProductId, config->rate,           config->note};
    }
    // Scans everything in sent and lets later commands overwrite earlier ones, so the result is
    // the state last sent for the object. It returns -1 if no such command was sent, which differs
    // from both 0 (disabled) and 1 (enabled).
    int LastEnable(std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, id))
                last = c[3];
        return last;
    }
    // Works like LastEnable, but for the command that shows or hides an object: 1 is shown, 0
    // hidden, -1 not sent.
    int LastShown(std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA0 && Addresses(c, id))
                last = c[3];
        return last;
    }
    // The value is read from bytes 4 and 5, low byte first: 0x07 followed by 0x10 gives 0x1007, or
    // 4103. The size check keeps shorter commands from being read past their end.
    int LastNumericValue(std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == 0xA8 && Addresses(c, id))
                last = c[4] | c[5] << 8;
        return last;
    }
    // Byte 3 selects the item, and bytes 4 and 5 hold the object id put there, low byte first.
    // 0xFFFF means the item was emptied, while -1 means that no command touched it.
    int LastListItem(std::uint16_t list, std::uint8_t index) const
    {
        int last = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == 0xB1 && Addresses(c, list) && c[3] == index)
                last = c[4] | c[5] << 8;
        return last;
    }
    // Several units can share one representation, so the set reduces the offered units to the
    // distinct kinds behind them.
    std::set<std::uint32_t> OfferedKinds()
    {
        std::set<std::uint32_t> kinds;
        for (std::size_t i = 0; i < Doc().GetTargetRate().GetUnits().size(); ++i)
            kinds.insert(Doc().GetTargetRate().RepresentationOfUnit(i));
        return kinds;
    }
    // Starts at 2 to pass over the two leading items that even a list without entries has. Returns
    // -1 when the text is not found, so tests compare the result with 0 before relying on it.
    static int IndexOf(UIListField& list, const std::string& text)
    {
        for (int i = 2; i < list.GetItemCount(); ++i)
            if (Text(list, i) == text)
                return i;
        return -1;
    }
    static std::string Text(UIListField& list, int index)
    {
        std::string text;
        list.GetItemText(index, text);
        return text;
    }
    // The selected machine of the type value and, unless 0, its implement.
    void Equipment(MachineType_E machine, ImplementType_E implement)
    {
        const BDC_ERID type = MachineType("type " + std::to_string(machine), machine);
        BDC_ERID implementType;
        if (implement != 0) {
            // The lock covers creating the record and setting its type value, and is released at
            // the end of this block, before WriteCurrent runs.
            BDC_SetupRootLock lock(root);
            ASSERT_EQ(root->NewImplementType("implement " + std::to_string(implement), implementType, type), 0u);
            BDC_ImplementType* record = nullptr;
            ASSERT_EQ(root->GetImplementType(implementType, record), 0u);
            record->SetImplementTypeValue(implement);
        }
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetMachineTypeERID(type);
            if (implement != 0)
                w.SetImplementTypeERID(implementType, 1);
        });
    }
    // The type decides which list shows the group: 1 puts it among the product groups, 2 or 0
    // among the crop types. The accessor lives for this one call, as in the helpers below.
    static std::int32_t Group(const std::string& name, std::int32_t type)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.NewProductGroup(name, type);
    }
    static std::int32_t Product(const std::string& name, std::int32_t group)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.NewProduct(name, group);
    }
    static std::int32_t Task(const std::string& name)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.NewTask(name, 0, 0, 0);
    }
    // The presentation leaves the amount as it is, so 150 with "l/ha" appears as a rate of 150.0
    // l/ha. Every allocation made here carries the same time, so time alone cannot tell which of
    // two on one task is the latest; give a task just one.
    static void Allocate(std::int32_t task, std::int32_t product, std::uint32_t amount, const std::string& unit)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        const std::int32_t presentation = accessor.NewValuePresentation(0, 1.0, 0, unit);
        accessor.NewProductAllocation(product, amount, presentation, task, DateTime(1700000000u), 1);
    }
};

// Walks through the states: 1 while recording, 0 idle with no task, 3 with a task but no side
// chosen, 4 once a product group is chosen. State 5, the crop side, is checked in the tests
// further down.
TEST_F(DocumentationPage, TheStateFollowsTaskRecordingAndTheChosenSide)
{
    Doc().SetRecording(true);
    Open();
    EXPECT_EQ(Doc().GetPageState(), 1);
    for (std::uint16_t list : kLists)
        EXPECT_EQ(LastEnable(list), 0) << list;
    EXPECT_EQ(LastNumericValue(KXDocumentation::kTotalsPointer), KXDocumentation::kTotalsButton);

    Doc().SetRecording(false);
    // Clearing the recording flag is followed by an explicit update, which makes the page work out
    // its state again and send the new enables.
    Doc().UpdatePageState();
    Pump();
    EXPECT_EQ(Doc().GetPageState(), 0);
    for (std::uint16_t list : kLists)
        EXPECT_EQ(LastEnable(list), 1) << list;
    // 0xFFFF is the null object: with no task chosen and no recording, neither pointer shows
    // anything.
    EXPECT_EQ(LastNumericValue(KXDocumentation::kTaskPointer), 0xFFFF);
    EXPECT_EQ(LastNumericValue(KXDocumentation::kTotalsPointer), 0xFFFF);

    const std::int32_t group = Group("Fertiliser", 1);
    Product("Urea", group);
    Task("Spraying");
    Doc().RefreshData();
    Pump();
    Pick(Doc().GetTaskList(), 2);
    EXPECT_EQ(Doc().GetPageState(), 3);
    EXPECT_EQ(LastNumericValue(KXDocumentation::kTaskPointer), KXDocumentation::kTaskPointed);
    // A product needs a group to belong to, so its list stays disabled in state 3 and is enabled
    // only after the group pick below.
    EXPECT_EQ(LastEnable(KXDocumentation::kProductList), 0);
    Pick(Doc().GetProductGroupList(), 2);
    EXPECT_EQ(Doc().GetPageState(), 4);
    EXPECT_EQ(Config().productGroupId, group);
    EXPECT_EQ(LastEnable(KXDocumentation::kProductList), 1);
    // Choosing the product side shuts the crop side: both of its lists are disabled as long as a
    // product group is chosen.
    EXPECT_EQ(LastEnable(KXDocumentation::kCropTypeList), 0);
    EXPECT_EQ(LastEnable(KXDocumentation::kVarietyList), 0);
    EXPECT_EQ(Text(Doc().GetProductList(), 2), "Urea");
}

TEST_F(DocumentationPage, TheMachineAndImplementDecideWhichSidesApply)
{
    struct Case {
        MachineType_E machine;
        ImplementType_E implement;
        bool productSide, cropSide;
    };
    // Machines 2 and 3 settle the side without an implement. With machine 1 the implement decides:
    // 19 gives the product side, 5 the crop side, 8 both.
    const Case cases[] = {
        {2, 0, false, true}, {3, 0, true, false}, {1, 19, true, false}, {1, 5, false, true}, {1, 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine * 100 + c.implement);
        Equipment(c.machine, c.implement);
        // Without this, the last-command helpers could return a show or hide command left over
        // from the previous case.
        sent.clear();
        Open();
        EXPECT_EQ(Doc().ProductSideApplies(), c.productSide);
        EXPECT_EQ(Doc().CropSideApplies(), c.cropSide);
        EXPECT_EQ(LastShown(KXDocumentation::kProductSide), c.productSide ? 1 : 0);
        EXPECT_EQ(LastShown(KXDocumentation::kCropSide), c.cropSide ? 1 : 0);
    }
    // The order of the representations counts in these comparisons. Implement 19 yields its own
    // pair with machine 1 but not with machine 3, and the unlisted implement 99 falls back to the
    // full set.
    EXPECT_EQ(KXDocumentation::EquipmentRepresentations(1, 19), (std::vector<std::uint16_t>{60, 54}));
    EXPECT_EQ(KXDocumentation::EquipmentRepresentations(3, 19), (std::vector<std::uint16_t>{36, 41, 13, 43}));
    EXPECT_EQ(KXDocumentation::EquipmentRepresentations(1, 99), KXDocumentation::AllRepresentations());
}

TEST_F(DocumentationPage, ATasksLatestProductPreselectsItsSideItsRateAndItsComment)
{
    const std::int32_t fertiliser = Group("Fertiliser", 1);
    const std::int32_t urea = Product("Urea", fertiliser);
    const std::int32_t wheat = Group("Wheat", 2);
    const std::int32_t winter = Product("Winter wheat", wheat);
    // Type 0 still counts as a crop type; only a group whose type column was left unset, like Seed
    // below, joins the product groups.
    const std::int32_t barley = Group("Barley", 0);
    const std::int32_t spring = Product("Spring barley", barley);
    const std::int32_t spraying = Task("Spraying");
    const std::int32_t drilling = Task("Drilling");
    const std::int32_t sowing = Task("Sowing");
    Allocate(spraying, urea, 150, "l/ha");
    Allocate(drilling, winter, 180, "kg/ha");
    Allocate(sowing, spring, 120, "kg/ha");
    // Longer than the 35 characters the note field shows, so the test can tell the shortened
    // display from the full 40 characters kept in the configuration.
    const std::string comment(40, 'c');
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.NewCommentAllocation(comment, spraying);
    }
    // An office group without a type is a product group.
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(
            accessor.RunQuery("INSERT INTO TASKDATA_PGP_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                              "ParentType, Designator) VALUES (7, 36, 0, 0, 'Seed')",
                              nullptr),
            0u);
    }
    Open();
    // Two leading items plus Fertiliser and Seed; the crop list likewise holds two plus Wheat and
    // Barley.
    ASSERT_EQ(Doc().GetProductGroupList().GetItemCount(), 4);
    EXPECT_GT(IndexOf(Doc().GetProductGroupList(), "Fertiliser"), 0);
    EXPECT_GT(IndexOf(Doc().GetProductGroupList(), "Seed"), 0);
    ASSERT_EQ(Doc().GetCropTypeList().GetItemCount(), 4);
    EXPECT_GT(IndexOf(Doc().GetCropTypeList(), "Wheat"), 0);
    EXPECT_GT(IndexOf(Doc().GetCropTypeList(), "Barley"), 0);

    Pick(Doc().GetTaskList(), IndexOf(Doc().GetTaskList(), "Spraying"));
    Choice config = Config();
    EXPECT_EQ(config.taskId, spraying);
    EXPECT_EQ(config.productGroupId, fertiliser);
    EXPECT_EQ(config.productId, urea);
    EXPECT_EQ(config.cropTypeId, 0);
    EXPECT_EQ(config.cropProductId, 0);
    EXPECT_EQ(config.rate.label, "l/ha");
    EXPECT_EQ(config.rate.value, 150.0);
    EXPECT_EQ(config.note, comment);
    std::string shown;
    ASSERT_TRUE(Doc().GetNoteField().GetValue(shown));
    EXPECT_EQ(shown, comment.substr(0, 35));
    EXPECT_EQ(static_cast<std::int32_t>(Doc().GetProductGroupList().GetSelectedID()), fertiliser);
    EXPECT_EQ(static_cast<std::int32_t>(Doc().GetProductList().GetSelectedID()), urea);
    EXPECT_EQ(Doc().GetPageState(), 4);

    struct Case {
        const char* task;
        std::int32_t crop, variety;
    };
    for (const Case& c : {Case{"Drilling", wheat, winter}, Case{"Sowing", barley, spring}}) {
        SCOPED_TRACE(c.task);
        Pick(Doc().GetTaskList(), IndexOf(Doc().GetTaskList(), c.task));
        config = Config();
        // Spraying had filled the product side, so the zeros here show that picking a task with a
        // crop allocation clears the other side. The empty note likewise shows that Spraying's
        // comment does not stay behind.
        EXPECT_EQ(config.productGroupId, 0);
        EXPECT_EQ(config.productId, 0);
        EXPECT_EQ(config.cropTypeId, c.crop);
        EXPECT_EQ(config.cropProductId, c.variety);
        EXPECT_EQ(config.rate.label, "kg/ha");
        EXPECT_EQ(config.note, "");
        EXPECT_EQ(static_cast<std::int32_t>(Doc().GetVarietyList().GetSelectedID()), c.variety);
        EXPECT_EQ(Doc().GetPageState(), 5);
    }
}

TEST_F(DocumentationPage, TypedNamesAreStoredWithDisplayIdsAndCropTypesGetType2)
{
    Open();
    // With no task stored, the manage entry at 254 is empty; it appears once the first task has
    // been typed.
    EXPECT_EQ(LastListItem(KXDocumentation::kTaskList, 254), 0xFFFF);
    // The apostrophe checks that a typed name reaches the database intact and does not end the SQL
    // text early.
    TypeInto(Doc().GetTaskList(), "O'Brien's field");
    EXPECT_EQ(Rows("SELECT ElementIdValue < 0, Designator, Status FROM TASKDATA_TSK_ELEMENT_TABLE"),
              "1|O'Brien's field|1\n");
    const std::int32_t task = Config().taskId;
    // Ids given to names typed on the display are negative, and the configuration takes the new id
    // at once without a separate pick.
    EXPECT_LT(task, 0);
    EXPECT_EQ(static_cast<std::int32_t>(Doc().GetSelectedTaskID()), task);
    EXPECT_EQ(LastListItem(KXDocumentation::kTaskList, 254), KXDocumentation::kManageItem);
    EXPECT_TRUE(Doc().IsTaskSelected());

    TypeInto(Doc().GetCropTypeList(), "Oats");
    EXPECT_EQ(Rows("SELECT Designator, ProductType FROM TASKDATA_PGP_ELEMENT_TABLE"), "Oats|2\n");
    const std::int32_t crop = Config().cropTypeId;
    EXPECT_LT(crop, 0);
    TypeInto(Doc().GetProductGroupList(), "Lime");
    EXPECT_EQ(Rows("SELECT Designator, ProductType FROM TASKDATA_PGP_ELEMENT_TABLE ORDER BY Designator"),
              "Lime|1\nOats|2\n");
    // The office reads the crop type back as a crop type.
    {
        // An office's root of version 4, the first to carry the group type.
        TaskDataElement root;
        root.SetDisplayAttributes();
        root.SetVersionMajor(4);
        TaskDataStatement insert;
        root.BuildInsertStatement(&insert);
        // The accessor is gone at the end of this block, before the export opens its own way to
        // the data.
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(accessor.RunQuery(insert, nullptr), 0u);
    }
    const std::string database = TaskDataDatabase::GetInstance()->GetPath();
    // Keeps the database's folder, including the last backslash, and swaps the file name. If the
    // path had no backslash, npos + 1 wraps to 0, the folder is empty and the name is relative.
    const std::string xml =
        testsupport::ExportTaskDataXml(database.substr(0, database.rfind('\\') + 1) + "TASKDATA.XML");
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(ProductGroupTypes(xml), (std::map<std::string, std::string>{{"Lime", "1"}, {"Oats", "2"}}));
    // The product group took the choice; the crop type is chosen again.
    Pick(Doc().GetCropTypeList(), IndexOf(Doc().GetCropTypeList(), "Oats"));
    EXPECT_EQ(Config().cropTypeId, crop);
    TypeInto(Doc().GetVarietyList(), "Husky");
    EXPECT_LT(Config().cropProductId, 0);
    EXPECT_EQ(Text(Doc().GetVarietyList(), 2), "Husky");
    EXPECT_EQ(Doc().GetPageState(), 5);

    // The manage entry opens the clean-up of its kind and keeps the choice.
    Pick(Doc().GetTaskList(), 254);
    EXPECT_EQ(Main().GetGeneralCoordinator().GetDataCleanupManager().GetListKind(), KXDataCleanupManager::kTasks);
    EXPECT_EQ(static_cast<std::int32_t>(Doc().GetSelectedTaskID()), task);
}

TEST_F(DocumentationPage, WithTheDatabaseClosedATypedTaskStaysAnItemWithIdZero)
{
    // Stored before the database closes, so the two-item list below shows that a closed database
    // contributes no entries.
    Task("Kept");
    Close();
    Open();
    EXPECT_EQ(Doc().GetTaskList().GetItemCount(), 2);
    TypeInto(Doc().GetTaskList(), "Offline");
    EXPECT_EQ(Doc().GetTaskList().GetItemCount(), 3);
    EXPECT_EQ(Text(Doc().GetTaskList(), 2), "Offline");
    // The typed name is only an item in the list. It has no database id, and since an id of 0
    // counts as no selection, IsTaskSelected stays false even though the name is visible.
    EXPECT_EQ(Doc().GetSelectedTaskID(), 0u);
    EXPECT_FALSE(Doc().IsTaskSelected());
    // Unlike a task, a product group typed while the database is closed is not even kept as an
    // item.
    TypeInto(Doc().GetProductGroupList(), "Nothing");
    EXPECT_EQ(Doc().GetProductGroupList().GetItemCount(), 2);
    EXPECT_EQ(Config().productGroupId, 0);
}

TEST_F(DocumentationPage, AnISOImplementsValidRateIsTheOnlyOneOfferedAndLocksBothInputs)
{
    Doc().SetISOImplementConnected(true);
    {
        TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
        TaskDataDisplayRecord& rate = TaskDataRunTimeObject::GetInstance()->rate;
        rate.label = "seeds/ha";
        rate.decimals = 0;
        rate.representationTag = 60;
        rate.unitId = "seeds1ha-1";
        rate.value = 90000.0;
        // A nonzero last word marks the rate as valid. The rest of the record describes the single
        // kind the page should then offer.
        rate.lastWord = 1;
    }
    Open();
    EXPECT_EQ(OfferedKinds(), (std::set<std::uint32_t>{60}));
    // The unit list and the number input are both disabled because the implement dictates the
    // rate; the checks below show that it is also copied into the configuration.
    EXPECT_EQ(LastEnable(KXISODocTargetRate::kUnitListId), 0);
    EXPECT_EQ(LastEnable(KXISODocTargetRateVarNumElement::kObjectId), 0);
    EXPECT_EQ(Config().rate.representationTag, 60);
    EXPECT_EQ(Config().rate.value, 90000.0);

    // No valid rate: every kind of the twelve, whatever the equipment.
    {
        TaskDataRunTimeObjectLock lock(TaskDataRunTimeObject::GetInstance());
        // Only the validity word changes; label, tag and value stay. The wider offer that follows
        // is therefore due to this word alone, although the implement is still connected.
        TaskDataRunTimeObject::GetInstance()->rate.lastWord = 0;
    }
    Doc().UpdateTargetRate();
    Pump();
    EXPECT_GT(OfferedKinds().size(), 1u);
    for (std::uint32_t kind : OfferedKinds()) {
        const auto& all = KXDocumentation::AllRepresentations();
        EXPECT_NE(std::find(all.begin(), all.end(), kind), all.end()) << kind;
    }
    EXPECT_EQ(LastEnable(KXISODocTargetRate::kUnitListId), 1);
}

}  // namespace
}  // namespace uiapp_test
