// The root of the task data: the document element's attributes as a file
// gives them, the root row the default-data job stores, and the export of
// everything that hangs from the root in the order of the kinds.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/TaskDataElement.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
using testsupport::ImportTaskDataXml;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// The document element a farm office writes, attribute by attribute.
const std::vector<std::pair<std::string, std::string>> kOfficeRoot = {
    {"VersionMajor", "2"},
    {"VersionMinor", "0"},
    {"ManagementSoftwareManufacturer", "Farm Office"},
    {"ManagementSoftwareVersion", "1.0"},
    {"DataTransferOrigin", "1"}};

class TaskDataRootTest : public ElementTest {
protected:
    // What a root read from the attributes holds, "-" for what is not set.
    static std::string Held(const TaskDataElement& root)
    {
        auto byte = [](OptionalValue<std::uint8_t> v) { return v.isSet ? std::to_string(v.value) : "-"; };
        auto text = [](const OptionalValue<std::string>& v) { return v.isSet ? "'" + v.value + "'" : "-"; };
        return byte(root.GetVersionMajor()) + " " + byte(root.GetVersionMinor()) + " " +
               text(root.GetManagementSoftwareManufacturer()) + " " + text(root.GetManagementSoftwareVersion()) +
               " " + text(root.GetTaskControllerManufacturer()) + " " + text(root.GetTaskControllerVersion()) + " " +
               std::to_string(root.GetDataTransferOrigin());
    }

    // The root the display stores itself, with the origin asked for.
    static void SetAsTheDisplayDoes(TaskDataElement& root, std::int32_t origin)
    {
        root.SetDisplayAttributes();
        root.SetDataTransferOrigin(origin);
    }

    // Stores the display's root row with the origin asked for, in place of
    // the one SetUp stored.
    void StoreDefaultRoot(std::int32_t origin)
    {
        ASSERT_EQ(QueryCell("DELETE FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;"), "");
        ASSERT_EQ(QueryCell("DELETE FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE WHERE ParentType = 24;"), "");
        TaskDataElement root;
        SetAsTheDisplayDoes(root, origin);
        ASSERT_EQ(Store(root), "0");
    }

    // The export of a root written into a document of its own.
    std::string WrittenBy(TaskDataElement& root)
    {
        const std::string path = ExportPath();
        std::remove(FSHostPath(path).c_str());
        QBXMLWriter writer;
        if (writer.BeginDoc(path.c_str()) != 0 || writer.WriteDeclaration("1.0", "ISO-8859-1") != 0)
            return "no file";
        QBXMLWRTRElement document;
        writer.CreateRootElement("ISO11783_TaskData", &document);
        EXPECT_EQ(root.WriteXML(&document), 1);
        document.Close();
        writer.EndDoc();
        return ReadBytes(FSHostPath(path));
    }
};

TEST_F(TaskDataRootTest, ReadingTheDocumentElement)
{
    const std::string c32(32, 'c');
    struct Case {
        const char* name;
        // Changes to the farm office's root: a value, or no attribute at all.
        std::vector<std::pair<std::string, std::optional<std::string>>> changes;
        std::vector<std::string> messages;  // empty: accepted
        std::string held;
    };
    const std::vector<Case> cases = {
        {"as a farm office writes it", {}, {}, "2 0 'Farm Office' '1.0' - - 1"},
        // Version 3 and 4 files (the later editions) are read; a version
        // no edition has is refused.
        {"version 3", {{"VersionMajor", "3"}}, {}, "3 0 'Farm Office' '1.0' - - 1"},
        {"version 4", {{"VersionMajor", "4"}}, {}, "4 0 'Farm Office' '1.0' - - 1"},
        {"version 5", {{"VersionMajor", "5"}}, {"0 24 VersionMajor attribute invalid / out of range 0"},
         "- 0 'Farm Office' '1.0' - - 1"},
        {"version 1.5", {{"VersionMajor", "1.5"}}, {}, "1 0 'Farm Office' '1.0' - - 1"},
        {"empty version", {{"VersionMajor", ""}}, {}, "0 0 'Farm Office' '1.0' - - 1"},
        {"signed version", {{"VersionMajor", "+1"}}, {"0 24 VersionMajor attribute invalid / out of range 0"},
         "- 0 'Farm Office' '1.0' - - 1"},
        {"no version", {{"VersionMajor", std::nullopt}}, {"0 24 VersionMajor attribute can't be read from XML file 0"},
         "- 0 'Farm Office' '1.0' - - 1"},
        {"minor version 9", {{"VersionMinor", "9"}}, {}, "2 9 'Farm Office' '1.0' - - 1"},
        {"minor version 10", {{"VersionMinor", "10"}}, {"0 24 VersionMinor attribute invalid / out of range 0"},
         "2 - 'Farm Office' '1.0' - - 1"},
        {"no minor version", {{"VersionMinor", std::nullopt}},
         {"0 24 VersionMinor attribute can't be read from XML file 0"}, "2 - 'Farm Office' '1.0' - - 1"},
        {"no manufacturer", {{"ManagementSoftwareManufacturer", std::nullopt}},
         {"0 24 ManagementSoftwareManufacturer attribute can't be read from XML file 0",
          "2 24 ManagementSoftwareManufacturer attribute is empty 0"},
         "2 0 - '1.0' - - 1"},
        {"manufacturer of 33", {{"ManagementSoftwareManufacturer", c32 + "c"}},
         {"0 24 ManagementSoftwareManufacturer attribute is too long 0",
          "2 24 ManagementSoftwareManufacturer attribute is empty 0"},
         "2 0 - '1.0' - - 1"},
        {"empty software version", {{"ManagementSoftwareVersion", ""}},
         {"2 24 ManagmentSoftwareVersion attribute is empty 0"}, "2 0 'Farm Office' '' - - 1"},
        {"no software version", {{"ManagementSoftwareVersion", std::nullopt}},
         {"0 24 ManagementSoftwareVersion attribute can't be read from XML file 0",
          "2 24 ManagmentSoftwareVersion attribute is empty 0"},
         "2 0 'Farm Office' - - - 1"},
        {"software version of 33", {{"ManagementSoftwareVersion", c32 + "c"}},
         {"0 24 ManagementSoftwareVersion attribute is too long 0",
          "2 24 ManagmentSoftwareVersion attribute is empty 0"},
         "2 0 'Farm Office' - - - 1"},
        {"task controller of 32", {{"TaskControllerManufacturer", c32}, {"TaskControllerVersion", c32}}, {},
         "2 0 'Farm Office' '1.0' '" + c32 + "' '" + c32 + "' 1"},
        {"task controller version of 33", {{"TaskControllerVersion", c32 + "c"}},
         {"0 24 TaskControllerVersion attribute is too long 0"}, "2 0 'Farm Office' '1.0' - - 1"},
        {"task controller manufacturer of 33", {{"TaskControllerManufacturer", c32 + "c"}},
         {"0 24 TaskControllerManufacturer attribute is too long 0"}, "2 0 'Farm Office' '1.0' - - 1"},
        {"origin 2 and letters", {{"DataTransferOrigin", "2abc"}}, {}, "2 0 'Farm Office' '1.0' - - 2"},
        {"origin of letters", {{"DataTransferOrigin", "abc"}}, {"2 24 DataTransferOrigin attribute isn't valid 0"},
         "2 0 'Farm Office' '1.0' - - 0"},
        {"origin 0", {{"DataTransferOrigin", "0"}}, {"2 24 DataTransferOrigin attribute isn't valid 0"},
         "2 0 'Farm Office' '1.0' - - 0"},
        {"origin 4", {{"DataTransferOrigin", "4"}}, {"2 24 DataTransferOrigin attribute isn't valid 0"},
         "2 0 'Farm Office' '1.0' - - 4"},
        {"no origin", {{"DataTransferOrigin", std::nullopt}},
         {"0 24 DataTransferOrigin attribute can't be read from XML file 0",
          "2 24 DataTransferOrigin attribute isn't valid 0"},
         "2 0 'Farm Office' '1.0' - - 3"},
        {"nothing given",
         {{"VersionMajor", std::nullopt},
          {"VersionMinor", std::nullopt},
          {"ManagementSoftwareManufacturer", std::nullopt},
          {"ManagementSoftwareVersion", std::nullopt},
          {"DataTransferOrigin", std::nullopt}},
         {"0 24 VersionMajor attribute can't be read from XML file 0",
          "0 24 VersionMinor attribute can't be read from XML file 0",
          "0 24 ManagementSoftwareManufacturer attribute can't be read from XML file 0",
          "0 24 ManagementSoftwareVersion attribute can't be read from XML file 0",
          "0 24 DataTransferOrigin attribute can't be read from XML file 0",
          "2 24 ManagementSoftwareManufacturer attribute is empty 0",
          "2 24 ManagmentSoftwareVersion attribute is empty 0", "2 24 DataTransferOrigin attribute isn't valid 0"},
         "- - - - - - 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::optional<std::string>>> attributes(kOfficeRoot.begin(),
                                                                                   kOfficeRoot.end());
        for (const auto& [name, value] : c.changes) {
            bool found = false;
            for (auto& attribute : attributes)
                if (attribute.first == name) {
                    attribute.second = value;
                    found = true;
                }
            if (!found)
                attributes.emplace_back(name, value);
        }
        Win32Allocator heap;
        XMLPatternNode* node = XMLPatternNode::Create(&heap, "ISO11783_TaskData");
        ASSERT_NE(node, nullptr);
        for (const auto& [name, value] : attributes)
            if (value)
                node->AddAttribute(name.c_str(), value->c_str());
        TaskDataElement root;
        const bool ok = root.ReadXMLAttributes(node);
        XMLPatternNode::Destroy(node);
        EXPECT_EQ(Messages(TakeImportErrors()), c.messages);
        EXPECT_EQ(ok, c.messages.empty());
        EXPECT_EQ(Held(root), c.held);
        EXPECT_EQ(root.GetElementId(), (ElementRef{24, 1}));
        EXPECT_EQ(root.GetParentId(), (ElementRef{}));
    }
}

// An import stores the root row only when the root reads; a refused root
// stops the import before any element under it.
TEST_F(TaskDataRootTest, AnImportStoresTheRootOnlyWhenItReads)
{
    ClearElements();
    ASSERT_EQ(QueryCell("DELETE FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;"), "");
    const std::string refused = std::string(kDeclaration) +
                                "<ISO11783_TaskData VersionMajor=\"5\" VersionMinor=\"2\" "
                                "ManagementSoftwareManufacturer=\"Farm Office\" ManagementSoftwareVersion=\"1.0\" "
                                "DataTransferOrigin=\"1\" xmlns:xsi=\"urn:x\"><CTR A=\"CTR0\" B=\"Smith\"/>"
                                "</ISO11783_TaskData>";
    EXPECT_FALSE(ImportTaskDataXml(refused).parsed);
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>{"0 24 VersionMajor attribute invalid / out of range 0"});
    EXPECT_EQ(PythonRows("SELECT count(*) FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"), "(0,)\n");
    EXPECT_EQ(PythonRows("SELECT count(*) FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE"), "(0,)\n");
    EXPECT_EQ(PythonRows("SELECT count(*) FROM TASKDATA_CTR_ELEMENT_TABLE"), "(0,)\n");

    const std::string accepted = std::string(kDeclaration) +
                                 "<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"1\" "
                                 "ManagementSoftwareManufacturer=\"O'Neill &amp; Sons\" "
                                 "ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"2\" "
                                 "xmlns:xsi=\"urn:x\" P1_office=\"north\"></ISO11783_TaskData>";
    EXPECT_TRUE(ImportTaskDataXml(accepted).parsed);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(PythonRows("SELECT * FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"),
              "(1, 24, b'2', b'1', b\"O'Neill & Sons\", b'1.0', b'_QB_DB_N_D_', b'_QB_DB_N_D_', b'2')\n");
    EXPECT_EQ(PythonRows("SELECT ParentId, ParentType, Name, Value FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE ORDER BY Id"),
              "(1, 24, b'xmlns:xsi', b'urn:x')\n(1, 24, b'P1_office', b'north')\n");
    EXPECT_EQ(Export(), std::string(kDeclaration) +
                            "<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"1\" "
                            "ManagementSoftwareManufacturer=\"O&apos;Neill &amp; Sons\" "
                            "ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"2\" xmlns:xsi=\"urn:x\" "
                            "P1_office=\"north\" />");
}

TEST_F(TaskDataRootTest, TheDisplaysRootIsStoredAndWrittenAsVersionTwo)
{
    TaskDataElement root;
    SetAsTheDisplayDoes(root, 2);
    EXPECT_EQ(Rendered(root), "INSERT INTO TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE VALUES (1, 24, 2, 0, 'Quenby', "
                              "'0.1', 'Quenby', '0.1', 2);");
    // A new root: nothing set, each text and number as the empty marker but
    // the origin.
    TaskDataElement fresh;
    EXPECT_EQ(Rendered(fresh), "INSERT INTO TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE VALUES (0, 0, '_QB_DB_N_D_', "
                               "'_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_', 3);");

    StoreDefaultRoot(2);
    EXPECT_EQ(PythonRows("SELECT * FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"),
              "(1, 24, b'2', b'0', b'Quenby', b'0.1', b'Quenby', b'0.1', b'2')\n");
    TaskDataQueryResult result;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(accessor.RunQuery("SELECT * FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;", &result), 0u);
        TaskDataElement back;
        back.ReadFromTableRow(&result, 1);
        accessor.FreeResult(result.cells);
        EXPECT_EQ(Held(back), "2 0 'Quenby' '0.1' 'Quenby' '0.1' 2");
        EXPECT_EQ(Rendered(back), Rendered(root));
    }
    EXPECT_EQ(Export(), std::string(kDeclaration) +
                            "<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" "
                            "ManagementSoftwareManufacturer=\"Quenby\" ManagementSoftwareVersion=\"0.1\" "
                            "TaskControllerManufacturer=\"Quenby\" TaskControllerVersion=\"0.1\" "
                            "DataTransferOrigin=\"2\" />");
}

TEST_F(TaskDataRootTest, TheOriginIsWrittenUnlessItIsNotSet)
{
    const std::string fixed = "<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" "
                              "ManagementSoftwareManufacturer=\"Quenby\" ManagementSoftwareVersion=\"0.1\" "
                              "TaskControllerManufacturer=\"Quenby\" TaskControllerVersion=\"0.1\" ";
    const std::string tail = "/>";
    const struct {
        std::int32_t origin;
        std::string written;
    } cases[] = {{3, ""}, {0, "DataTransferOrigin=\"0\" "}, {4, "DataTransferOrigin=\"4\" "},
                 {-1, "DataTransferOrigin=\"-1\" "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        StoreDefaultRoot(c.origin);
        EXPECT_EQ(QueryCell("SELECT DataTransferOrigin FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;"),
                  std::to_string(c.origin));
        EXPECT_EQ(Export(), kDeclaration + fixed + c.written + tail);
    }
}

// Each kind the root knows, once, in the reverse of the export's order and
// behind an element no class knows.
const std::string kEveryKindReversed =
    "<P1_Note A=\"1\"/>"
    "<XFR A=\"XFR00001\" B=\"1\"/>"
    "<WKR A=\"WKR0\" B=\"Jones\"/>"
    "<VPN A=\"VPN0\" B=\"0\" C=\"1.0\" D=\"0\"/>"
    "<TSK A=\"TSK0\" B=\"Sow\" G=\"1\"/>"
    "<PGP A=\"PGP0\" B=\"Seed\"/>"
    "<PDT A=\"PDT0\" B=\"Wheat seed\"/>"
    "<PFD A=\"PFD0\" C=\"North\" D=\"1\"/>"
    "<OTQ A=\"OTQ0\" B=\"Drill\"/>"
    "<DVC A=\"DVC0\" B=\"Drill\" D=\"A00C820000E01267\" F=\"0\" G=\"0\"/>"
    "<FRM A=\"FRM0\" B=\"Hill Farm\"/>"
    "<CTR A=\"CTR0\" B=\"Smith\"/>"
    "<CPC A=\"CPC0\" B=\"Sowing\"/>"
    "<CTP A=\"CTP0\" B=\"Wheat\"/>"
    "<CLD A=\"CLD0\" B=\"1\"/>"
    "<CCG A=\"CCG0\" B=\"Weeds\"/>"
    "<CCT A=\"CCT0\" B=\"Weather\" C=\"1\"/>";

TEST_F(TaskDataRootTest, TheExportWritesTheKindsInItsOwnOrderAndOnlyWhatHangsFromTheRoot)
{
    ClearElements();
    ASSERT_TRUE(ImportTaskDataXml(Document(kEveryKindReversed)).parsed);
    EXPECT_TRUE(TakeImportErrors().empty());
    // Customers that stand under no exported element.
    ASSERT_EQ(QueryCell("INSERT INTO TASKDATA_CTR_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                        "ParentType, Designator) VALUES (7, 12, 2, 24, 'Other root'), (8, 12, 1, 23, 'In a grid'), "
                        "(9, 12, 0, 0, 'Nowhere');"),
              "");
    const std::string ordered = "<CCT A=\"CCT0\" B=\"Weather\" C=\"1\" />"
                                "<CCG A=\"CCG0\" B=\"Weeds\" />"
                                "<CLD A=\"CLD0\" B=\"1\" />"
                                "<CTP A=\"CTP0\" B=\"Wheat\" />"
                                "<CPC A=\"CPC0\" B=\"Sowing\" />"
                                "<CTR A=\"CTR0\" B=\"Smith\" />"
                                "<FRM A=\"FRM0\" B=\"Hill Farm\" />"
                                "<DVC A=\"DVC0\" B=\"Drill\" D=\"A00C820000E01267\" F=\"00000000000000\" "
                                "G=\"00000000000000\" />"
                                "<OTQ A=\"OTQ0\" B=\"Drill\" />"
                                "<PFD A=\"PFD0\" C=\"North\" D=\"1\" />"
                                "<PDT A=\"PDT0\" B=\"Wheat seed\" />"
                                "<PGP A=\"PGP0\" B=\"Seed\" />"
                                "<TSK A=\"TSK0\" B=\"Sow\" G=\"1\" />"
                                "<VPN A=\"VPN0\" B=\"0\" C=\"1.000000000\" D=\"0\" />"
                                "<WKR A=\"WKR0\" B=\"Jones\" />"
                                "<XFR A=\"XFR00001\" B=\"1\" />"
                                "<P1_Note A=\"1\" />";
    EXPECT_EQ(Export(), Document(ordered));

    // One root writes the same bytes each time: every list is loaded afresh.
    TaskDataElement root;
    const std::string first = WrittenBy(root);
    EXPECT_EQ(first, Document(ordered));
    EXPECT_EQ(WrittenBy(root), first);
    EXPECT_EQ(root.Get<CustomerElement>().size(), 1u);
    EXPECT_EQ(root.GetUnknownElements().size(), 1u);
    EXPECT_EQ(root.GetUnknownAttributes().size(), 0u);
}

// Without a root row the document element has no attributes, and only rows
// whose parent pair is unset hang from it.
TEST_F(TaskDataRootTest, AnEmptyRootTableWritesABareDocumentElement)
{
    ClearElements();
    ASSERT_TRUE(ImportTaskDataXml(Document("<CTR A=\"CTR0\" B=\"Smith\"/>")).parsed);
    ASSERT_EQ(QueryCell("DELETE FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;"), "");
    EXPECT_EQ(Export(), std::string(kDeclaration) + "<ISO11783_TaskData />");
    ASSERT_EQ(QueryCell("INSERT INTO TASKDATA_CTR_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                        "ParentType, Designator) VALUES (9, 12, 0, 0, 'Nowhere');"),
              "");
    EXPECT_EQ(Export(), std::string(kDeclaration) + "<ISO11783_TaskData><CTR A=\"CTR8\" B=\"Nowhere\" /></ISO11783_TaskData>");

    // Nor does a closed database give the root anything to write.
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Close();
    }
    EXPECT_EQ(Export(), std::string(kDeclaration) + "<ISO11783_TaskData />");
}

}  // namespace
