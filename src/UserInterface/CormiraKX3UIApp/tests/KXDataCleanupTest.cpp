/*
 * Checks the data cleanup feature against a real task data database and a real setup root: which
 * categories are offered, what each list shows, and what a confirmed deletion removes from both
 * stores. The tests create elements through the fixture's helpers, call one of the Show methods,
 * which fills the popup and fixes the kind of list, and then hand ids to DeleteSelected. Without a
 * preceding Show call a deletion does nothing, so that order matters throughout. Results are read
 * back through SQL, partly over connections independent of the application's own, so that only
 * data that reached the file counts. The later tests drive the same steps through pages and
 * buttons and look at the commands sent to the terminal.
 */
#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

#include "CormiraKX3UIApp/Coordinators/KXDataCleanupManager.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TaskDataFixture.hpp"
#include "TestSupport/ShellQuote.hpp"
#include "TestSupport/TaskDataTestRoot.hpp"

namespace uiapp_test {
namespace {

using Manager = KXDataCleanupManager;
using Categories = std::vector<std::uint16_t>;

// These are first bytes of terminal commands. LastSent compares them with byte 0 and takes the
// value from byte 3, where 1 means shown or enabled and 0 hidden or disabled.
constexpr std::uint8_t kHideShow = 0xA0;
constexpr std::uint8_t kEnableDisable = 0xA1;

// The manager of the running coordinators on a real task data database, in
// a temporary data root, and a real setup data root; the task data reported
// open as the task data task reports it.
class Cleanup : public SetupWithTaskData {
protected:
    // The base fixture must be up before a message can be offered. The message carrying 1 reports
    // the task data open; the same message with 0 reports it closed. The configuration is a
    // process-wide instance, so it is reset here and again in TearDown: a task id left behind by
    // one test would mark that id as in use in the next.
    void SetUp() override
    {
        SetupWithTaskData::SetUp();
        Offer(Message(0x020100B6, 24, {1}));
        SetConfig([](TaskConfigDataObject& c) { c.Reset(); });
    }
    void TearDown() override
    {
        SetConfig([](TaskConfigDataObject& c) { c.Reset(); });
        SetupWithTaskData::TearDown();
    }
    Manager& Cleaner() { return Main().GetGeneralCoordinator().GetDataCleanupManager(); }
    // The vector starts with 1, 2, 3 so that a GetCleanupCategories which appended to its
    // argument, or left it alone when there is nothing to offer, would fail the comparisons.
    Categories CategoriesNow()
    {
        Categories categories{1, 2, 3};
        Cleaner().GetCleanupCategories(categories);
        return categories;
    }
    template <typename Change>
    static void SetConfig(Change change)
    {
        // A failed ASSERT returns from this helper only, so the test goes on with its
        // configuration unchanged. The lock covers the whole change and ends with the helper.
        TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
        ASSERT_NE(config, nullptr);
        TaskConfigDataObjectLock lock(config);
        change(*config);
    }
    // What the popup lists: names, ids and which can be ticked.
    struct Listed {
        std::vector<std::string> names;
        std::vector<std::int32_t> ids;
        std::vector<int> selectable;
        std::vector<int> selected;
    };
    // Copies the rows into parallel vectors, one index per row. The result is a snapshot: after
    // another Show call or a tick, Popup has to be called again.
    Listed Popup()
    {
        Listed listed;
        const KXDataCleanup::List& list = Cleaner().GetPopup().GetList();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            listed.names.push_back(list.GetItem(i).name);
            listed.ids.push_back(list.GetItem(i).id);
            listed.selectable.push_back(list.GetItem(i).selectable);
            listed.selected.push_back(list.GetItem(i).selected);
        }
        return listed;
    }
    // The accessor lives just as long as the work does and is gone before the caller sees the
    // result, so a lambda should return plain values such as ids.
    template <typename Work>
    static auto WithDatabase(Work work)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return work(accessor);
    }
    // Type 1 makes a product group whose products count as products; type 2 makes a crop type
    // whose products count as varieties.
    static std::int32_t Group(const std::string& name, std::int32_t type)
    {
        return WithDatabase([&](auto& a) { return a.NewProductGroup(name, type); });
    }
    // Group 0 stores a product that belongs to no group.
    static std::int32_t Product(const std::string& name, std::int32_t group)
    {
        return WithDatabase([&](auto& a) { return a.NewProduct(name, group); });
    }
    // The new task gets a negative id, the mark of an element made on the display. The deletion
    // tests depend on that, because positive ids are refused.
    static std::int32_t Task(const std::string& name)
    {
        return WithDatabase([&](auto& a) { return a.NewTask(name, 0, 0, 0); });
    }
    // An element as an office file brings it: a positive id.
    static void StoreElement(BaseDataElement& element)
    {
        // The element writes its own insert statement, so the caller picks the id instead of the
        // accessor. RunQuery answers 0 on success.
        TaskDataStatement statement;
        element.BuildInsertStatement(&statement);
        ASSERT_EQ(WithDatabase([&](auto& a) { return a.RunQuery(statement, nullptr); }), 0u);
    }
    static void OfficeGroup(std::int32_t id, const std::string& name)
    {
        // No group type is set here, which is exactly what the category case for an office group
        // without type needs.
        ProductGroupElement group;
        group.SetElementTypeAndId(ProductGroupElement::kType, id);
        group.SetParentTypeAndId(24, 1);
        group.SetDesignator(name);
        StoreElement(group);
    }
    static void OfficeProduct(std::int32_t id, const std::string& name, std::int32_t group)
    {
        ProductElement product;
        product.SetElementTypeAndId(ProductElement::kType, id);
        product.SetParentTypeAndId(24, 1);
        product.SetDesignator(name);
        // For group 0 the reference is left as the element was constructed, rather than pointing
        // at a group with id 0.
        if (group != 0)
            product.SetProductGroupIdRef(ProductGroupElement::kType, group);
        StoreElement(product);
    }
    // An allocation ties the product to a task. From then on the product counts as used and drops
    // out of the lists and categories.
    static void Allocate(std::int32_t product, std::int32_t task)
    {
        WithDatabase([&](auto& a) {
            a.NewProductAllocation(product, 5, 0, task, DateTime(), 0);
            return 0;
        });
    }
    // Going through the coordinator creates both sides: an entity in the setup root and an element
    // row in the database. Calls made directly on the root, as some tests make them, are used to
    // get the setup side alone.
    BDC_ERID Farm(const BDC_ERID& client, const std::string& name) { return Coordinator().NewFarm(client, name); }
    BDC_ERID Field(const BDC_ERID& farm, const std::string& name) { return Coordinator().NewField(farm, name); }
    // Both data sets emptied, for the next row of a table.
    void ClearData()
    {
        {
            // The inner scope gives the root lock back before the database work begins.
            BDC_SetupRootLock lock(root);
            root->Initialize();
        }
        WithDatabase([](auto& a) {
            for (const char* table :
                 {TASKDATA_CTR_ELEMENT_TABLE, TASKDATA_FRM_ELEMENT_TABLE, TASKDATA_PFD_ELEMENT_TABLE,
                  TASKDATA_TSK_ELEMENT_TABLE, TASKDATA_WKR_ELEMENT_TABLE, TASKDATA_PGP_ELEMENT_TABLE,
                  TASKDATA_PDT_ELEMENT_TABLE, TASKDATA_PAN_ELEMENT_TABLE})
                EXPECT_EQ(a.RunQuery((std::string("DELETE FROM ") + table + ";").c_str(), nullptr), 0u);
            return 0;
        });
        ClearEridMaps();
    }
    // The database knows its path in the application's notation. Python and a second SQLite
    // connection open the file through the host system and need the translated path.
    static std::string HostDatabase() { return FSHostPath(TaskDataDatabase::GetInstance()->GetPath()); }
    // Rows as Python's sqlite3 reads them from the file.
    static std::string PythonRows(const std::string& query)
    {
        // The query travels as a quoted argument and not inside the script, so quotes in the SQL
        // need no further escaping. Each row is printed as a Python tuple, which is why expected
        // texts look like "(0,)\n" for a single number.
        const std::string script = "import sqlite3,sys\n"
                                   "c=sqlite3.connect(sys.argv[1])\n"
                                   "for r in c.execute(sys.argv[2]): print(r)\n";
        return RunPython(script, testsupport::ShellQuoted(HostDatabase()) + " " + testsupport::ShellQuoted(query));
    }
    // The last hide/show or enable/disable value sent for the object; -1
    // when none was.
    int LastSent(std::uint8_t function, std::uint16_t id)
    {
        // Newly sent commands are collected first, then the search runs to the end without
        // stopping at a match, so the latest value wins. The size check guards the read of byte 3.
        // Because -1 stands for "never sent", an expected 0 also proves that a hide or disable
        // command really went out.
        Keep(terminal.Sent());
        int value = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == function && Addresses(c, id))
                value = c[3];
        return value;
    }
};

// The expected vectors are compared element by element, so the order of the categories is checked
// as well as their presence.
TEST_F(Cleanup, CategoriesFollowWhatCouldBeDeleted)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        Categories expected;
    };
    const Case cases[] = {
        {"nothing stored", [] {}, {}},
        {"exactly one client, with farms and fields",
         [this] {
             // A single client does not bring up the clients category, but its two farms and the
             // field do bring up theirs. The next case shows that a second client is what makes
             // clients appear.
             const BDC_ERID client = Coordinator().NewClient("Jones");
             Field(Farm(client, "Hill"), "North");
             Farm(client, "Vale");
         },
         {Manager::kFarmsCategory, Manager::kFieldsCategory}},
        {"two clients",
         [this] {
             Coordinator().NewClient("Jones");
             Coordinator().NewClient("Smith");
         },
         {Manager::kClientsCategory}},
        {"the built-in farm with only the built-in field",
         [this] {
             BDC_SetupRootLock lock(root);
             root->NewFarmAndField("Home");
         },
         {}},
        {"the built-in farm with a field of its own, and a client of two farms",
         [this] {
             {
                 // The lock is held just for the direct call on the root and released before the
                 // coordinator is used.
                 BDC_SetupRootLock lock(root);
                 root->NewFarmAndField("Home");
             }
             Field(FixedFarmERID, "Paddock");
             const BDC_ERID other = Coordinator().NewClient("Smith");
             Farm(other, "East");
             Farm(other, "West");
         },
         {Manager::kClientsCategory, Manager::kFarmsCategory, Manager::kFieldsCategory}},
        {"the placeholder product without group", [] { Product("-----", 0); }, {Manager::kVarietiesCategory}},
        {"a product used by a product allocation",
         [] {
             // Urea is the only product of its group and it is allocated, so product and group
             // both disappear from the offer and the task alone remains.
             const std::int32_t used = Product("Urea", Group("Fertiliser", 1));
             Allocate(used, Task("Spring dressing"));
         },
         {Manager::kTasksCategory}},
        {"an office group without type is a product group",
         [] {
             // Ids 3 and 4 are positive, and such elements cannot be deleted, yet their categories
             // are offered. A category therefore depends on there being something to list, not on
             // a row that can be ticked.
             OfficeGroup(3, "Office fertiliser");
             OfficeProduct(4, "Office urea", 3);
         },
         {Manager::kProductGroupsCategory, Manager::kProductsCategory}},
        {"a crop type with a variety, a worker",
         [] {
             Product("Skyfall", Group("Wheat", 2));
             WithDatabase([](auto& a) { return a.NewWorker("Brown"); });
         },
         {Manager::kCropTypesCategory, Manager::kVarietiesCategory, Manager::kWorkersCategory}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run in one fixture. Without emptying both stores first, the elements of
        // earlier cases would add their categories to the later ones.
        ClearData();
        c.make();
        EXPECT_EQ(CategoriesNow(), c.expected);
    }
}

// Three products share the name rules under test: a placeholder "-----" without group, a
// placeholder inside a crop type, and an ordinary variety. An allocated product in a group of its
// own covers the exclusion of used products.
TEST_F(Cleanup, PlaceholderAndAllocatedProductsAreInNoList)
{
    const std::int32_t placeholder = Product("-----", 0);
    const std::int32_t wheat = Group("Wheat", 2);
    const std::int32_t wheatPlaceholder = Product("-----", wheat);
    const std::int32_t skyfall = Product("Skyfall", wheat);
    const std::int32_t fertiliser = Group("Fertiliser", 1);
    Allocate(Product("Urea", fertiliser), Task("Spring dressing"));
    ASSERT_LT(placeholder, 0);

    // In the order the database gives them.
    Cleaner().ShowAllVarieties();
    // The placeholder without group is missing, while the one inside the crop type is listed here.
    // The list for one crop type below leaves that one out too, so the two methods filter
    // differently.
    EXPECT_EQ(Popup().ids, (std::vector<std::int32_t>{skyfall, wheatPlaceholder}));
    Cleaner().ShowVarietiesOfCropType(wheat);
    EXPECT_EQ(Popup().ids, (std::vector<std::int32_t>{skyfall}));
    // The allocated product and, with it, its group.
    Cleaner().ShowAllProducts();
    EXPECT_TRUE(Popup().ids.empty());
    Cleaner().ShowProductsOfGroup(fertiliser);
    EXPECT_TRUE(Popup().ids.empty());
    // The group is left out because its only product is allocated, so nothing in it could be
    // removed.
    Cleaner().ShowProductGroups();
    EXPECT_TRUE(Popup().ids.empty());
    Cleaner().ShowCropTypes();
    EXPECT_EQ(Popup().ids, (std::vector<std::int32_t>{wheat}));
}

TEST_F(Cleanup, WithTheDatabaseClosedOnlyTheSetupCategoriesAndEmptyLists)
{
    Coordinator().NewClient("Jones");
    Coordinator().NewClient("Smith");
    Task("Spring dressing");
    Product("Skyfall", Group("Wheat", 2));
    // The elements are already stored when the task data is reported closed. This shows that the
    // manager goes by the report and not by whether rows exist.
    Offer(Message(0x020100B6, 24, {0}));

    // Clients are counted from the setup root and survive the closing. The task, the crop type and
    // the variety live in the database alone and no longer count.
    EXPECT_EQ(CategoriesNow(), (Categories{Manager::kClientsCategory}));
    // The pointer type fits Show methods without arguments only; those taking a crop type or group
    // id cannot join this list.
    for (void (Manager::*show)() : {&Manager::ShowClients, &Manager::ShowAllFarms, &Manager::ShowAllFields,
                                    &Manager::ShowTasks, &Manager::ShowCropTypes, &Manager::ShowAllVarieties}) {
        // Closing everything first makes each Show call open the popup again. Otherwise the check
        // of the visible page would pass on the popup left by the previous round.
        MaskManagerCloseAllPopupsAndWarnings();
        (Cleaner().*show)();
        Pump();
        EXPECT_TRUE(Popup().ids.empty());
        EXPECT_EQ(Visible(), Page("KXDataCleanupPopup"));
    }
}

// Two clients carry the same name but have separate customer elements. The list merges them by
// name into one row, and that row carries the id of whichever comes first in the database.
TEST_F(Cleanup, ListsNameEachSetupElementOnceAndSkipTheNameless)
{
    const BDC_ERID first = Coordinator().NewClient("Jones");
    const BDC_ERID second = Coordinator().NewClient("Jones");
    Coordinator().NewClient("Abbot");
    const std::int32_t firstId = WithDatabase([&](auto&) { return LookupCustomerId(first); });
    const std::int32_t secondId = WithDatabase([&](auto&) { return LookupCustomerId(second); });
    // Without two distinct ids the merging below would prove nothing.
    ASSERT_NE(firstId, secondId);
    // The first Jones in database order.
    const std::int32_t inFront = WithDatabase([](auto& a) {
        for (const auto& customer : a.GetAllCustomerElements())
            if (customer->GetDesignator().value == "Jones")
                return customer->GetElementId().id;
        return 0;
    });
    Cleaner().ShowClients();
    EXPECT_EQ(Popup().names, (std::vector<std::string>{"Abbot", "Jones"}));
    EXPECT_EQ(Popup().ids.back(), inFront);

    // A task without designator counts, but has no row.
    TaskElement nameless;
    // The id is chosen by hand, since the element is stored directly and not through NewTask. No
    // designator is set, so the row exists but has no name to show.
    nameless.SetElementTypeAndId(TaskElement::kType, -40);
    nameless.SetParentTypeAndId(24, 1);
    StoreElement(nameless);
    const std::int32_t named = Task("Harvest");
    EXPECT_EQ(CategoriesNow(), (Categories{Manager::kClientsCategory, Manager::kTasksCategory}));
    Cleaner().ShowTasks();
    EXPECT_EQ(Popup().ids, (std::vector<std::int32_t>{named}));
}

// ShowFarmsOfClient takes no argument: it reads the client chosen on the field page, so the tests
// set that member before each call.
TEST_F(Cleanup, FarmsOfAClientWithoutCustomerAreTheFarmsWithoutCustomer)
{
    const BDC_ERID jones = Coordinator().NewClient("Jones");
    Farm(jones, "Hill");
    // A farm whose customer is gone: its reference is '0'.
    const std::int32_t orphan =
        WithDatabase([](auto& a) { return a.NewFarmForFarm("Orphan", BDC_ERID(), BDC_ERID()); });
    ASSERT_NE(orphan, 0);
    BDC_ERID noCustomer;
    {
        // Creating the client on the root, past the coordinator, gives it a setup entity but no
        // customer element. Looking for its farms then finds the farms whose customer reference is
        // 0.
        BDC_SetupRootLock lock(root);
        ASSERT_EQ(root->NewClient("Without element", noCustomer), 0u);
    }
    Coordinator().GetFieldPage().client = noCustomer;
    Cleaner().ShowFarmsOfClient();
    EXPECT_EQ(Popup().names, (std::vector<std::string>{"Orphan"}));
    Coordinator().GetFieldPage().client = jones;
    Cleaner().ShowFarmsOfClient();
    EXPECT_EQ(Popup().names, (std::vector<std::string>{"Hill"}));
}

// DeleteSelected receives bare ids and learns from the last list shown which kind of element they
// mean.
TEST_F(Cleanup, TheLastListShownDecidesWhatIsDeleted)
{
    const std::int32_t task = Task("Harvest");
    const std::int32_t worker = WithDatabase([](auto& a) { return a.NewWorker("Brown"); });
    // Before any list: nothing.
    std::vector<std::int32_t> ids{task, worker};
    // With no list shown the call returns without touching the ids. The same vector is used again
    // below, and the worker's deletion there relies on its still being filled.
    Cleaner().DeleteSelected(ids);
    EXPECT_EQ(Cleaner().GetListKind(), Manager::kNone);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE;"), "1\n");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_WKR_ELEMENT_TABLE;"), "1\n");

    Cleaner().ShowTasks();
    // This second Show replaces the kind set by ShowTasks, so the ids are applied to workers alone
    // and the task row survives.
    Cleaner().ShowWorkers();
    Cleaner().DeleteSelected(ids);
    // An emptied vector means that the request was carried out, not that each id led to a
    // deletion: the task's id is gone from it too.
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(Cleaner().GetListKind(), Manager::kNone);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE;"), "1\n");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_WKR_ELEMENT_TABLE;"), "0\n");
    // A second confirmation without a new list.
    ids = {task};
    // After a deletion the kind is back at none, so a repeated confirmation is ignored even with a
    // valid task id.
    Cleaner().DeleteSelected(ids);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE;"), "1\n");
}

// The two stores are treated differently. In the setup root the client goes together with
// everything below it; in the database only the customer row goes, and farm and field rows stay
// with their customer reference set to 0.
TEST_F(Cleanup, DeletingAClientTakesItsSetupFarmsAndFieldsButKeepsTheirElements)
{
    const BDC_ERID jones = Coordinator().NewClient("Jones");
    const BDC_ERID hill = Farm(jones, "Hill");
    Field(hill, "North");
    const std::int32_t customer = WithDatabase([&](auto&) { return LookupCustomerId(jones); });
    // The count is taken as a baseline because creating the elements may already have requested
    // refreshes. The final comparison shows that deleting a client adds none.
    const int refreshes = Coordinator().GetDocumentationPage().GetRefreshRequests();

    Cleaner().ShowClients();
    std::vector<std::int32_t> ids{customer};
    Cleaner().DeleteSelected(ids);
    EXPECT_TRUE(ids.empty());
    {
        BDC_SetupRootLock lock(root);
        EXPECT_EQ(root->FindEntity(jones), nullptr);
        EXPECT_EQ(root->FindEntity(hill), nullptr);
    }
    std::vector<BDC_NameIDPair> clients;
    Coordinator().GetClients(clients);
    EXPECT_TRUE(clients.empty());
    EXPECT_EQ(PythonRows("SELECT COUNT(*) FROM TASKDATA_CTR_ELEMENT_TABLE"), "(0,)\n");
    EXPECT_EQ(
        PythonRows("SELECT Designator, CustomerIdRef_ID_VALUE, CustomerIdRef_TYPE FROM TASKDATA_FRM_ELEMENT_TABLE"),
        "('Hill', 0, 0)\n");
    EXPECT_EQ(
        PythonRows("SELECT Designator, CustomerIdRef_ID_VALUE, CustomerIdRef_TYPE FROM TASKDATA_PFD_ELEMENT_TABLE"),
        "('North', 0, 0)\n");
    EXPECT_EQ(Coordinator().GetDocumentationPage().GetRefreshRequests(), refreshes);
}

TEST_F(Cleanup, DeletingTasksRefreshesTheDocumentationPage)
{
    const std::int32_t task = Task("Harvest");
    const int refreshes = Coordinator().GetDocumentationPage().GetRefreshRequests();
    Cleaner().ShowTasks();
    std::vector<std::int32_t> ids{task};
    Cleaner().DeleteSelected(ids);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE;"), "0\n");
    // In contrast to the deletion of a client, deleting tasks requests one refresh.
    EXPECT_EQ(Coordinator().GetDocumentationPage().GetRefreshRequests(), refreshes + 1);
}

// The popup's rule holds for a caller that did not go through it.
TEST_F(Cleanup, OnlyDisplayMadeElementsNotInUseAreDeleted)
{
    // Each id in the list below stands for one rule: 7 is positive and so from the office, current
    // is the task named in the configuration, and other is free to go.
    const std::int32_t current = Task("Current");
    const std::int32_t other = Task("Other");
    TaskElement office;
    office.SetElementTypeAndId(TaskElement::kType, 7);
    office.SetParentTypeAndId(24, 1);
    office.SetDesignator("Office");
    StoreElement(office);
    const BDC_ERID jones = Coordinator().NewClient("Jones");
    // The client is made on the display and then renumbered to 12. Both the mapping from setup
    // entity to customer and the element row have to change, or the two would no longer refer to
    // the same customer.
    WithDatabase([&](auto& a) {
        a.SetCustomerIdForErid(jones, 12);
        return 0;
    });
    // Without a WHERE clause the update hits each customer, which is fine with a single one
    // stored. The empty answer means that no rows and no error text came back.
    EXPECT_EQ(Rows("UPDATE TASKDATA_CTR_ELEMENT_TABLE SET ElementIdValue = 12;"), "");
    SetConfig([&](TaskConfigDataObject& c) { c.taskId = current; });

    Cleaner().ShowTasks();
    std::vector<std::int32_t> ids{7, current, other};
    Cleaner().DeleteSelected(ids);
    EXPECT_EQ(PythonRows("SELECT Designator FROM TASKDATA_TSK_ELEMENT_TABLE ORDER BY Designator"),
              "('Current',)\n('Office',)\n");

    Cleaner().ShowClients();
    ids = {12};
    Cleaner().DeleteSelected(ids);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_CTR_ELEMENT_TABLE;"), "1\n");
    // The lock lasts to the end of the test body and is released before TearDown runs.
    BDC_SetupRootLock lock(root);
    EXPECT_NE(root->FindEntity(jones), nullptr);
}

TEST_F(Cleanup, NothingIsDeletedWhileRecording)
{
    const std::int32_t task = Task("Harvest");
    // This message with 1 reports a recording in progress; the one with 0 further down ends it.
    Offer(Message(0x02010040, 24, {1}));
    Cleaner().ShowTasks();
    EXPECT_EQ(Popup().selectable, (std::vector<int>{0}));
    std::vector<std::int32_t> ids{task};
    Cleaner().DeleteSelected(ids);
    // The id is still there, which tells the caller that nothing was attempted. A deletion that
    // was carried out would have emptied the vector.
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE;"), "1\n");

    Offer(Message(0x02010040, 24, {0}));
    // The list is shown again before its rows are read, because whether a row can be ticked is
    // decided when the list is filled.
    Cleaner().ShowTasks();
    EXPECT_EQ(Popup().selectable, (std::vector<int>{1}));
}

// A commit the database refuses keeps the setup data as it was, so that
// the two never disagree.
TEST_F(Cleanup, AFailedCommitDeletesNothingAndKeepsTheIds)
{
    const BDC_ERID jones = Coordinator().NewClient("Jones");
    const std::int32_t customer = WithDatabase([&](auto&) { return LookupCustomerId(jones); });
    Cleaner().ShowClients();
    // The closing comes after ShowClients on purpose: a list kind is set, so DeleteSelected gets
    // past that first check and fails at the database itself.
    Close();
    std::vector<std::int32_t> ids{customer};
    Cleaner().DeleteSelected(ids);
    // Keeping the ids allows the same selection to be tried again. The log must hold the error
    // exactly once, and the setup client must still be there.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{customer}));
    EXPECT_EQ(Count("KXDataCleanupManager::DeleteSelected ERROR!"), 1u);
    BDC_SetupRootLock lock(root);
    EXPECT_NE(root->FindEntity(jones), nullptr);
}

// A designator is data, never SQL.
TEST_F(Cleanup, ADesignatorThatLooksLikeSqlIsListedAndDeletedLikeAnyOther)
{
    // The quote and bracket would end a value pasted into a statement, and the trailing dashes
    // would hide the rest. If the name were ever pasted in, the table would be gone and the
    // queries below would fail.
    const std::string name = "x'); DROP TABLE TASKDATA_TSK_ELEMENT_TABLE;--";
    const std::int32_t task = Task(name);
    ASSERT_LT(task, 0);
    Cleaner().ShowTasks();
    EXPECT_EQ(Popup().names, (std::vector<std::string>{name}));
    std::vector<std::int32_t> ids = Popup().ids;
    Cleaner().DeleteSelected(ids);
    EXPECT_EQ(PythonRows("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE"), "(0,)\n");
}

// 300 ticked: the first 252 go in one transaction, which a second
// connection sees whole or not at all.
TEST_F(Cleanup, AtMost252AreDeletedInOneTransaction)
{
    // Ids count down from -1, so the 300 customers hold -1 to -300 and the first 252 of the vector
    // are -1 to -252. Deleting those leaves 48.
    std::vector<std::int32_t> ids;
    WithDatabase([&](auto& a) {
        for (int i = 0; i < 300; ++i)
            ids.push_back(a.NewCustomerForClient("Client " + std::to_string(i), BDC_ERID()));
        return 0;
    });
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_CTR_ELEMENT_TABLE;"), "300\n");

    // A separate read-only connection sees committed states alone, which makes it a witness for
    // the transaction. The timeout lets a read wait for up to 5000 milliseconds while the writer
    // holds the file.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(HostDatabase().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(reader, 5000);
    std::atomic<bool> done{false};
    std::set<int> seen;
    // No ASSERT may stand between here and the join: an early return would destroy a running
    // std::thread, which ends the whole process.
    std::thread watcher([&] {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(reader, "SELECT COUNT(*) FROM TASKDATA_CTR_ELEMENT_TABLE", -1, &count, nullptr);
        // One more read once the deletion is over.
        for (bool last = false; !last;) {
            // The flag is read before the count. Once it is seen as true, one more read follows
            // and the loop ends, so the state after the deletion is always tried even if the
            // thread starts late.
            last = done.load();
            if (sqlite3_step(count) == SQLITE_ROW)
                seen.insert(sqlite3_column_int(count, 0));
            // Resetting the statement ends its read transaction. Otherwise the next step would not
            // see a new state, and the open read could keep the writer from committing.
            sqlite3_reset(count);
        }
        sqlite3_finalize(count);
    });
    Cleaner().ShowClients();
    Cleaner().DeleteSelected(ids);
    done = true;
    // The set is filled by the other thread without a lock, so it may be read only after the join.
    // The connection is closed after it for the same reason.
    watcher.join();
    sqlite3_close(reader);

    // The vector is empty although 48 customers remain, so a caller cannot tell from it that the
    // limit was reached.
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_CTR_ELEMENT_TABLE;"), "48\n");
    // The ids above -253 are -252 to -1, precisely those that had to go. MIN over no rows is NULL,
    // which Python prints as None.
    EXPECT_EQ(PythonRows("SELECT MIN(Designator) FROM TASKDATA_CTR_ELEMENT_TABLE "
                         "WHERE ElementIdValue > -253"),
              "(None,)\n");
    for (int n : seen)
        EXPECT_TRUE(n == 300 || n == 48) << n;
}

class CleanupPages : public Cleanup {};

TEST_F(CleanupPages, WithoutCategoriesThePageSaysThereIsNothing)
{
    MaskManagerShowPage("KXDataCleanupSettings");
    Pump();
    EXPECT_EQ(Visible(), Page("KXDataCleanupSettings"));
    // The message and the list exclude each other: one is shown, the other hidden, and the rows
    // are hidden one by one as well.
    EXPECT_EQ(LastSent(kHideShow, KXDataCleanupSettings::kNothingToCleanUp), 1);
    EXPECT_EQ(LastSent(kHideShow, KXDataCleanupSettings::kListContainer), 0);
    for (const auto& row : KXDataCleanupSettings::kRows)
        EXPECT_EQ(LastSent(kHideShow, row.row), 0) << row.row;
}

// Two clients are needed, since one alone is not offered. With farm, field, task, product group,
// product, crop type, variety and worker that makes nine.
TEST_F(CleanupPages, NineCategoriesPageOneAtATime)
{
    Coordinator().NewClient("Jones");
    const BDC_ERID smith = Coordinator().NewClient("Smith");
    Field(Farm(smith, "East"), "North");
    Task("Harvest");
    Product("Urea", Group("Fertiliser", 1));
    Product("Skyfall", Group("Wheat", 2));
    WithDatabase([](auto& a) { return a.NewWorker("Brown"); });
    MaskManagerShowPage("KXDataCleanupSettings");
    Pump();
    const auto& list = Cleaner().GetSettingsPage().GetList();
    ASSERT_EQ(list.GetItemCount(), 9);
    EXPECT_EQ(LastSent(kHideShow, KXDataCleanupSettings::kNothingToCleanUp), 0);
    EXPECT_EQ(LastSent(kHideShow, KXDataCleanupSettings::kListContainer), 1);
    for (const auto& row : KXDataCleanupSettings::kRows)
        EXPECT_EQ(LastSent(kHideShow, row.row), 1) << row.row;
    for (int step = 1; step <= 8; ++step) {
        Release(KXDataCleanupSettings::kForwardButton);
        EXPECT_EQ(list.GetSelectedIndex(), step);
        // Six rows are visible, so the window stays at 0 up to step 5 and then moves along: step 6
        // gives 1, step 8 gives 3.
        EXPECT_EQ(list.GetFirstVisible(), std::max(0, step - 5));
    }
    // The last row picked: the workers' list.
    Release(KXDataCleanupSettings::kRows[5].button);
    EXPECT_EQ(Cleaner().GetListKind(), Manager::kWorkers);
    EXPECT_EQ(Visible(), Page("KXDataCleanupPopup"));
}

TEST_F(CleanupPages, OnlyDisplayMadeItemsNotInUseCanBeTicked)
{
    KXDataCleanup& popup = Cleaner().GetPopup();
    // The last argument is the id in use. Office has the positive id 5, Current is the one in use,
    // so neither can be ticked and the select-all button must leave both alone.
    popup.SetItems({"Office", "Current"}, {5, -3}, -3);
    EXPECT_EQ(Popup().selectable, (std::vector<int>{0, 0}));
    Release(KXDataCleanup::kSelectAllButton);
    EXPECT_EQ(Popup().selected, (std::vector<int>{0, 0}));
    EXPECT_EQ(LastSent(kEnableDisable, KXDataCleanup::kDeleteButton), 0);

    // Recording: listed, nothing tickable.
    popup.SetRecordingActive(true);
    // An id of -4 with nothing in use could normally be ticked; only the recording flag prevents
    // it. The flag is set before the items because it is applied as the rows are built.
    popup.SetItems({"Mine"}, {-4}, 0);
    EXPECT_EQ(Popup().selectable, (std::vector<int>{0}));
    popup.SetRecordingActive(false);

    // Different lengths: nothing listed; more than 252: 252.
    popup.SetItems({"a", "b"}, {-1}, 0);
    EXPECT_TRUE(Popup().ids.empty());
    // All names and ids are the same here and still 252 rows appear. The popup does not merge
    // duplicates; that has happened before its items are set.
    popup.SetItems(std::vector<std::string>(300, "n"), std::vector<std::int32_t>(300, -1), 0);
    EXPECT_EQ(Popup().ids.size(), 252u);
}

TEST_F(CleanupPages, ATickEnablesDeleteAndNoKeepsTheTicks)
{
    Task("First");
    Task("Second");
    Cleaner().ShowTasks();
    Pump();
    EXPECT_EQ(LastSent(kEnableDisable, KXDataCleanup::kDeleteButton), 0);
    // The operator ticks the second row's box.
    const std::uint16_t box = KXDataCleanup::kRows[1].check;
    // The message carries the object's id with the low byte first, and the 1 after the filler byte
    // is the new state of the box.
    Route({0x05, std::uint8_t(box), std::uint8_t(box >> 8), 0xFF, 1, 0, 0, 0});
    EXPECT_EQ(Popup().selected, (std::vector<int>{0, 1}));
    EXPECT_EQ(LastSent(kEnableDisable, KXDataCleanup::kDeleteButton), 1);

    Release(KXDataCleanup::kDeleteButton);
    EXPECT_EQ(Visible(), Page("KXDeleteSelectedDataPopup"));
    Release(KXDataCleanup::kNoButton);
    PageEvent(UI_PAGE_CANCEL, "KXDeleteSelectedDataPopup");
    EXPECT_EQ(Popup().selected, (std::vector<int>{0, 1}));
    // The highlighted row and the ticked rows are separate: the highlight is at row 0 while the
    // tick sits on row 1.
    EXPECT_EQ(Cleaner().GetPopup().GetList().GetSelectedIndex(), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE;"), "2\n");

    Release(KXDataCleanup::kDeleteButton);
    Release(KXDataCleanup::kYesButton);
    // Only the second task was ticked, so the first one's id is the single row left. The popup
    // still holds its list after the deletion, which is why the id can be read from it here.
    EXPECT_EQ(Rows("SELECT ElementIdValue FROM TASKDATA_TSK_ELEMENT_TABLE;"), std::to_string(Popup().ids[0]) + "\n");
    EXPECT_NE(Visible(), Page("KXDataCleanupPopup"));
}

}  // namespace
}  // namespace uiapp_test
