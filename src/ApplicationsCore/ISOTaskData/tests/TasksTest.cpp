// Tasks: their own letters, their status, the references they check and the
// order in which they write what stands under them.
#include "BuildPaths.hpp"
#include "ElementTestSupport.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
using testsupport::ImportTaskDataXml;

class TasksTest : public ZonedElementTest<2, 0> {
protected:
    std::vector<std::unique_ptr<TaskElement>> StoredTasks()
    {
        std::vector<std::unique_ptr<TaskElement>> tasks;
        LoadChildElements(TASKDATA_TSK_ELEMENT_TABLE, {TASKDATA_ROOT_ELEMENT_TYPE, 1}, tasks);
        return tasks;
    }
};

// The customer and partfield the tasks of the reading cases name.
const std::string kCustomer = "<CTR A=\"CTR0\" B=\"Smith\"/>";
const std::string kCustomerWritten = "<CTR A=\"CTR0\" B=\"Smith\" />";

TEST_F(TasksTest, ReadingTasks)
{
    struct Case {
        const char* name;
        std::string elements;
        std::vector<std::string> messages;  // empty: accepted
        std::string exported;               // of an accepted file
    };
    const std::vector<Case> cases = {
        {"every status a task may hold", "<TSK A=\"TSK0\" B=\"a\" G=\"1\"/><TSK A=\"TSK1\" B=\"b\" G=\"4\"/>", {},
         "<TSK A=\"TSK0\" B=\"a\" G=\"1\" /><TSK A=\"TSK1\" B=\"b\" G=\"4\" />"},
        {"template", "<TSK A=\"TSK0\" G=\"5\"/>", {"2 37 Status attribute isn't valid 1"}, ""},
        {"cancelled", "<TSK A=\"TSK0\" G=\"6\"/>", {"2 37 Status attribute isn't valid 1"}, ""},
        {"status 0", "<TSK A=\"TSK0\" G=\"0\"/>", {"2 37 Status attribute isn't valid 1"}, ""},
        {"status 7", "<TSK A=\"TSK0\" G=\"7\"/>", {"2 37 Status attribute isn't valid 1"}, ""},
        {"no status", "<TSK A=\"TSK0\" B=\"a\"/>",
         {"0 37 G attribute can't be read from XML file 1", "2 37 Status attribute isn't valid 1"}, ""},
        {"no id", "<TSK B=\"a\" G=\"1\"/>",
         {"0 37 A attribute can't be read from XML file 0", "2 37 Invalid element id 0"}, ""},
        {"a customer's id as the task's", "<TSK A=\"CTR0\" G=\"1\"/>",
         {"0 37 A attribute can't be read from XML file 0", "2 37 Invalid element id 0"}, ""},
        {"highest zone codes, a fraction cut off",
         "<TSK A=\"TSK0\" B=\"a\" G=\"2\" H=\"254\" I=\"1.5\" J=\"0\"/>", {},
         "<TSK A=\"TSK0\" B=\"a\" G=\"2\" H=\"254\" I=\"1\" J=\"0\" />"},
        {"default zone 255", "<TSK A=\"TSK0\" G=\"1\" H=\"255\"/>", {"0 37 H attribute invalid / out of range 1"}, ""},
        {"position lost zone -1", "<TSK A=\"TSK0\" G=\"1\" I=\"-1\"/>",
         {"0 37 I attribute invalid / out of range 1"}, ""},
        {"out of field zone not a number", "<TSK A=\"TSK0\" G=\"1\" J=\"x\"/>",
         {"0 37 J attribute invalid / out of range 1"}, ""},
        {"a farm as customer", "<TSK A=\"TSK0\" C=\"FRM1\" G=\"1\"/>",
         {"0 37 C attribute can't be read from XML file 1"}, ""},
        {"each reference of its own kind", "<TSK A=\"TSK0\" D=\"CTR0\" E=\"WKR0\" F=\"PFD0\" G=\"1\"/>",
         {"0 37 D attribute can't be read from XML file 1", "0 37 E attribute can't be read from XML file 1",
          "0 37 F attribute can't be read from XML file 1"},
         ""},
        {"customer made on the display", "<CTR A=\"CTR-0\" B=\"Smith\"/><TSK A=\"TSK0\" B=\"a\" C=\"CTR-0\" G=\"1\"/>",
         {}, "<CTR A=\"CTR-0\" B=\"Smith\" /><TSK A=\"TSK0\" B=\"a\" C=\"CTR-0\" G=\"1\" />"},
        // A task is always named: without B, its XML id is its designator.
        {"no designator", "<TSK A=\"TSK0\" G=\"1\"/><TSK A=\"TSK-1\" G=\"3\"/>", {},
         "<TSK A=\"TSK0\" B=\"TSK0\" G=\"1\" /><TSK A=\"TSK-1\" B=\"TSK-1\" G=\"3\" />"},
        {"designator of 32", "<TSK A=\"TSK0\" B=\"" + std::string(32, 'd') + "\" G=\"1\"/>", {},
         "<TSK A=\"TSK0\" B=\"" + std::string(32, 'd') + "\" G=\"1\" />"},
        {"designator of 33", "<TSK A=\"TSK0\" B=\"" + std::string(33, 'd') + "\" G=\"1\"/>",
         {"0 37 B attribute is too long 1"}, ""},
        {"unknown attribute written after the letters",
         kCustomer + "<TSK A=\"TSK0\" P1_x=\"y\" J=\"9\" C=\"CTR0\" B=\"O'Hara\" G=\"1\"/>", {},
         kCustomerWritten + "<TSK A=\"TSK0\" B=\"O&apos;Hara\" C=\"CTR0\" G=\"1\" J=\"9\" P1_x=\"y\" />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReading(c.elements, c.messages, c.exported);
    }
}

// The statement of a task read from a file, of the same task read back from
// its row and of one made by the setters; and a task with nothing optional.
TEST_F(TasksTest, TheSprayingTaskIsStoredAsItsStatement)
{
    const std::string spraying =
        "INSERT INTO TASKDATA_TSK_ELEMENT_TABLE VALUES (1, 37, 1, 24, 'Spraying', 1, 12, 0, 0, 3, 29, 0, 0, 1, 1, "
        "'_QB_DB_N_D_', '_QB_DB_N_D_');";
    const auto outcome = ImportTaskDataXml(Document(
        kCustomer + "<PFD A=\"PFD2\" C=\"North\" D=\"5\"/><TSK A=\"TSK0\" B=\"Spraying\" C=\"CTR0\" E=\"PFD2\" G=\"1\" H=\"1\"/>"));
    ASSERT_TRUE(outcome.parsed);
    EXPECT_TRUE(outcome.referencesOk);
    EXPECT_TRUE(TakeImportErrors().empty());
    auto tasks = StoredTasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(Rendered(*tasks[0]), spraying);
    EXPECT_EQ(tasks[0]->GetPartfieldIdRef(), (ElementRef{29, 3}));
    EXPECT_EQ(tasks[0]->GetFarmIdRef(), (ElementRef{}));
    EXPECT_EQ(tasks[0]->GetDefaultTreatmentZoneCode().value, 1);
    EXPECT_FALSE(tasks[0]->GetPositionLostTreatmentZoneCode().isSet);

    TaskElement made;
    made.SetElementTypeAndId(37, 1);
    made.SetParentTypeAndId(24, 1);
    made.SetDesignator("Spraying");
    made.SetCustomerIdRef(12, 1);
    made.SetPartfieldIdRef(29, 3);
    made.SetStatus(1);
    made.SetDefaultTreatmentZoneCode(1);
    EXPECT_EQ(Rendered(made), spraying);

    TaskElement bare;
    bare.SetElementTypeAndId(37, -1);
    bare.SetParentTypeAndId(24, 1);
    EXPECT_EQ(Rendered(bare), "INSERT INTO TASKDATA_TSK_ELEMENT_TABLE VALUES (-1, 37, 1, 24, '_QB_DB_N_D_', 0, 0, 0, "
                              "0, 0, 0, 0, 0, 0, '_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_');");
    ASSERT_EQ(Store(bare), "0");
    tasks = StoredTasks();
    ASSERT_EQ(tasks.size(), 2u);
    const TaskElement& back = *tasks[1];
    EXPECT_EQ(back.GetElementId(), (ElementRef{37, -1}));
    EXPECT_FALSE(back.GetDesignator().isSet);
    EXPECT_EQ(back.GetStatus(), TaskElement::kStatusNotSet);
    EXPECT_FALSE(back.GetDefaultTreatmentZoneCode().isSet);
    EXPECT_FALSE(back.GetPositionLostTreatmentZoneCode().isSet);
    EXPECT_FALSE(back.GetOutOfFieldTreatmentZoneCode().isSet);
    // A task nobody gave a status writes none.
    EXPECT_EQ(WrittenUnderTheRoot({tasks[1].get()}), "<TSK A=\"TSK-0\" />");
}

// Read from a node alone: a designator that is too long leaves the task
// named by its id, and the letters are read whatever the outcome.
TEST_F(TasksTest, ATaskRefusedForItsDesignatorIsStillNamedByItsId)
{
    Win32Allocator heap;
    XMLPatternNode* node = XMLPatternNode::Create(&heap, "TSK");
    ASSERT_NE(node, nullptr);
    node->AddAttribute("A", "TSK3");
    node->AddAttribute("B", std::string(33, 'd').c_str());
    node->AddAttribute("G", "2");
    TaskElement task;
    EXPECT_FALSE(task.ReadXMLAttributes(node));
    XMLPatternNode::Destroy(node);
    EXPECT_EQ(Messages(TakeImportErrors()), std::vector<std::string>{"0 37 B attribute is too long 4"});
    EXPECT_EQ(task.GetDesignator().value, "TSK3");
    EXPECT_EQ(task.GetStatus(), 2);
    EXPECT_EQ(task.GetParentId(), (ElementRef{}));
}

// Whatever the file's order, a task writes its children in one order of
// kinds, each kind in the file's order, and what no class knows last.
TEST_F(TasksTest, ChildrenAreWrittenInTheirKindsOrder)
{
    ExpectTaskChildren("<GRD A=\"1\" B=\"1\" C=\"1\" D=\"1\" E=\"1\" F=\"1\" G=\"GRD00001\" I=\"1\"/>"
                       "<CAN C=\"first\"/><P1_Tail n=\"1\"><P1_Inner/></P1_Tail><TIM D=\"4\"/>"
                       "<PAN A=\"PDT0\"/><CAN C=\"second\"/><TZN A=\"3\"/><TIM D=\"1\"/>",
                       {}, "INSERT INTO TASKDATA_PDT_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                           "ParentType) VALUES (1, 34, 1, 24);");
    const std::string children =
        "<TZN A=\"3\" /><TIM D=\"4\" /><TIM D=\"1\" /><PAN A=\"PDT0\" /><CAN C=\"first\" /><CAN C=\"second\" />"
        "<GRD A=\"1.000000000\" B=\"1.000000000\" C=\"1.000000000\" D=\"1.000000000\" E=\"1\" F=\"1\" "
        "G=\"GRD00001\" I=\"1\" /><P1_Tail n=\"1\"><P1_Inner /></P1_Tail>";
    EXPECT_EQ(WrittenTasks(), kTask + children + "</TSK>");

    // One object written twice reloads its children each time.
    auto tasks = StoredTasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(WrittenUnderTheRoot({tasks[0].get(), tasks[0].get()}),
              kTask + children + "</TSK>" + kTask + children + "</TSK>");
    EXPECT_EQ(tasks[0]->GetTimes().size(), 2u);
    EXPECT_EQ(tasks[0]->GetCommentAllocations().size(), 2u);
    EXPECT_EQ(tasks[0]->GetUnknownElements().size(), 1u);
    EXPECT_TRUE(tasks[0]->GetConnections().empty());
}

TEST_F(TasksTest, EachReferenceIsLookedUpAlone)
{
    TaskElement task;
    task.SetElementTypeAndId(37, -3);
    task.SetParentTypeAndId(24, 1);
    task.SetStatus(1);
    task.SetCustomerIdRef(12, 1);
    task.SetFarmIdRef(22, 1);
    task.SetPartfieldIdRef(29, 1);
    task.SetResponsibleWorkerIdRef(42, 1);
    const std::vector<std::string> allMissing = {
        "2 37 Missing or invalid reference within attribute C, CustomerIdRef -3",
        "2 37 Missing or invalid reference within attribute D, FarmIdRef -3",
        "2 37 Missing or invalid reference within attribute E, PartfieldIdRef -3",
        "2 37 Missing or invalid reference within attribute F, ResponsibleWorkerIdRef -3"};
    EXPECT_FALSE(task.CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()), allMissing);

    ASSERT_TRUE(ImportTaskDataXml(Document("<FRM A=\"FRM0\" B=\"Hill\"/><PFD A=\"PFD0\" C=\"North\" D=\"5\"/>"
                                           "<WKR A=\"WKR0\" B=\"Jones\"/>"))
                    .parsed);
    EXPECT_FALSE(task.CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()), std::vector<std::string>{allMissing[0]});

    // A task made on the display without a customer names none, yet its
    // reference's kind is set: it is looked up, and never written.
    task.SetCustomerIdRef(12, 0);
    EXPECT_FALSE(task.CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()), std::vector<std::string>{allMissing[0]});
    ASSERT_EQ(Store(task), "0");
    EXPECT_EQ(WrittenTasks(), "<TSK A=\"TSK-2\" D=\"FRM0\" E=\"PFD0\" F=\"WKR0\" G=\"1\" />");
    task.SetCustomerIdRef(0, 0);
    EXPECT_TRUE(task.CheckReferences());

    // With the database closed nothing can be found.
    ASSERT_EQ(TaskDataDatabase::GetInstance()->Close(), TASKDATA_DB_OK);
    EXPECT_FALSE(task.CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>(allMissing.begin() + 1, allMissing.end()));
}

// Two tasks with every kind that stands under a task: into the database and
// out again byte for byte, and read by an independent reader under the ISO
// names. The devices that values, allocations and connections name stand
// outside the root, so that no export writes them.
TEST_F(TasksTest, FileRoundTripsByteForByte)
{
    ASSERT_EQ(QueryCell("INSERT INTO TASKDATA_DVC_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                        "ParentType) VALUES (1, 15, 0, 0), (2, 15, 0, 0); INSERT INTO TASKDATA_DET_ELEMENT_TABLE "
                        "(ElementIdValue, ElementType, ParentIdValue, ParentType) VALUES (1, 17, 1, 15), "
                        "(2, 17, 1, 15), (3, 17, 2, 15);"),
              "");
    ExpectRoundTrip("TasksRoundTrip.xml", ReadBytes(std::string(ISOTASKDATA_TEST_DATA) + "/TasksRoundTrip.isoxml.txt"));
    EXPECT_EQ(PythonRows("SELECT Start_Year, Start_Month, Start_Day, Start_Hour, Start_Minute, Start_Second, Duration "
                         "FROM TASKDATA_TIM_ELEMENT_TABLE WHERE ParentIdValue = 1 AND Type = '1'"),
              "(2026, 5, 4, 8, 0, 0, b'5415')\n");
    EXPECT_EQ(PythonRows("SELECT ElementIdValue, Designator, Status, DefaultTreatmentZoneCode FROM "
                         "TASKDATA_TSK_ELEMENT_TABLE ORDER BY ElementIdValue"),
              "(1, b'Spraying', b'4', b'1')\n(2, b'Sowing', b'1', b'_QB_DB_N_D_')\n");
}

}  // namespace
