// References to external task data files as elements of their own: kept and
// written back by the element, which opens no file (the reader of
// TASKDATA.XML reads the files instead, see TaskDataExchangeTest); an
// external file's root writes its lists in the order of their codes.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/ExternalFileContentsElement.hpp"
#include "ISOTaskData/ExternalFileReferenceElement.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/UnknownElement.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
using testsupport::ImportTaskDataXml;

class ExternalFilesTest : public ElementTest {
protected:
    // Every file under the data root with the name.
    std::vector<std::string> FilesNamed(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.Str()))
            if (entry.path().filename() == name)
                found.push_back(entry.path().string());
        return found;
    }
};

TEST_F(ExternalFilesTest, ReadingReferences)
{
    struct Case {
        const char* name;
        std::string elements;
        std::vector<std::string> messages;  // empty: accepted
        std::string exported;               // of an accepted file
    };
    const std::vector<Case> cases = {
        {"a file of the set", "<XFR A=\"CTR00001\" B=\"1\"/>", {}, "<XFR A=\"CTR00001\" B=\"1\" />"},
        // The name has no limit and no form.
        {"a long name with markup", "<XFR A=\"" + std::string(250, 'n') + "&amp;.xml\" B=\"1\"/>", {},
         "<XFR A=\"" + std::string(250, 'n') + "&amp;.xml\" B=\"1\" />"},
        {"file type 2", "<XFR A=\"CTR00001\" B=\"2\"/>", {"2 45 Type attribute isn't valid 0"}, ""},
        {"file type 0", "<XFR A=\"CTR00001\" B=\"0\"/>", {"2 45 Type attribute isn't valid 0"}, ""},
        {"file type 1 and letters", "<XFR A=\"CTR00001\" B=\"1x\"/>", {}, "<XFR A=\"CTR00001\" B=\"1\" />"},
        {"empty name", "<XFR A=\"\" B=\"1\"/>", {"2 45 Filename attribute is empty 0"}, ""},
        {"no name", "<XFR B=\"1\"/>",
         {"0 45 A attribute can't be read from XML file 0", "2 45 Filename attribute is empty 0"}, ""},
        {"no file type", "<XFR A=\"CTR00001\"/>",
         {"0 45 B attribute can't be read from XML file 0", "2 45 Type attribute isn't valid 0"}, ""},
        {"attributes of its own", "<XFR C=\"z\" A=\"CTR00001\" P1_origin=\"office\" B=\"1\"/>", {},
         "<XFR A=\"CTR00001\" B=\"1\" C=\"z\" P1_origin=\"office\" />"},
        {"an element inside", "<XFR A=\"CTR00001\" B=\"1\"><P1_Note k=\"v\"/></XFR>", {},
         "<XFR A=\"CTR00001\" B=\"1\"><P1_Note k=\"v\" /></XFR>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReading(c.elements, c.messages, c.exported);
    }
}

TEST_F(ExternalFilesTest, TheNamedFileIsNeitherReadNorCreated)
{
    // A file of that name beside the database, which a reader would find.
    const std::string planted = FSHostPath(ExportPath().substr(0, ExportPath().rfind('\\') + 1) + "extra.xml");
    testsupport::WriteFileBytes(planted, "<XFC><CTR A=\"CTR0\" B=\"Hidden\"/></XFC>");
    ASSERT_TRUE(ImportTaskDataXml(Document("<XFR A=\"extra.xml\" B=\"1\"/>")).parsed);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(PythonRows("SELECT * FROM TASKDATA_XFR_ELEMENT_TABLE"), "(-1, 45, 1, 24, b'extra.xml', b'1')\n");
    EXPECT_EQ(PythonRows("SELECT count(*) FROM TASKDATA_CTR_ELEMENT_TABLE"), "(0,)\n");
    EXPECT_EQ(Export(), Document("<XFR A=\"extra.xml\" B=\"1\" />"));
    EXPECT_EQ(FilesNamed("extra.xml"), std::vector<std::string>{planted});
    EXPECT_EQ(ReadBytes(planted), "<XFC><CTR A=\"CTR0\" B=\"Hidden\"/></XFC>");

    std::filesystem::remove(planted);
    EXPECT_EQ(Export(), Document("<XFR A=\"extra.xml\" B=\"1\" />"));
    EXPECT_TRUE(FilesNamed("extra.xml").empty());
}

TEST_F(ExternalFilesTest, AReferenceRowReadsBackAndAFileTypeNotSetIsNotWritten)
{
    ExternalFileReferenceElement reference;
    reference.SetElementTypeAndId(45, -3);
    reference.SetParentTypeAndId(24, 1);
    reference.SetFilename("O'Brien.xml");
    EXPECT_EQ(Rendered(reference), "INSERT INTO TASKDATA_XFR_ELEMENT_TABLE VALUES (-3, 45, 1, 24, 'O''Brien.xml', 2);");
    ASSERT_EQ(Store(reference), "0");
    ExternalFileReferenceElement unnamed;
    unnamed.SetElementTypeAndId(45, -4);
    unnamed.SetParentTypeAndId(24, 1);
    unnamed.SetFileType(1);
    EXPECT_EQ(Rendered(unnamed), "INSERT INTO TASKDATA_XFR_ELEMENT_TABLE VALUES (-4, 45, 1, 24, '_QB_DB_N_D_', 1);");
    ASSERT_EQ(Store(unnamed), "0");
    EXPECT_EQ(Export(), Document("<XFR A=\"O&apos;Brien.xml\" /><XFR B=\"1\" />"));
}

// The external file's root is not a path the reader knows: it travels whole
// as an unknown element, and its own table stays empty.
TEST_F(ExternalFilesTest, AContentsElementInTheFileTravelsAsAnUnknownElement)
{
    ASSERT_TRUE(ImportTaskDataXml(Document("<XFC P1_a=\"1\"><CTR A=\"CTR0\" B=\"Smith\"/><TSK A=\"TSK0\" G=\"1\"/>"
                                           "</XFC><CTR A=\"CTR0\" B=\"Jones\"/>"))
                    .parsed);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(Export(), Document("<CTR A=\"CTR0\" B=\"Jones\" /><XFC P1_a=\"1\"><CTR A=\"CTR0\" B=\"Smith\" />"
                                 "<TSK A=\"TSK0\" G=\"1\" /></XFC>"));
    EXPECT_EQ(PythonRows("SELECT count(*) FROM TASKDATA_XFC_ELEMENT_TABLE"), "(0,)\n");
    EXPECT_EQ(PythonRows("SELECT count(*) FROM TASKDATA_UNKNOWN_ELEMENT_TABLE"), "(3,)\n");
}

TEST_F(ExternalFilesTest, AContentsElementWritesItsListsInTheOrderOfTheirCodes)
{
    Win32Allocator heap;
    XMLPatternNode* node = XMLPatternNode::Create(&heap, "XFC");
    ASSERT_NE(node, nullptr);
    node->AddAttribute("A", "XFC0");
    node->AddAttribute("P1_source", "office");
    ExternalFileContentsElement contents;
    EXPECT_TRUE(contents.ReadXMLAttributes(node));
    XMLPatternNode::Destroy(node);
    EXPECT_TRUE(TakeImportErrors().empty());
    ASSERT_EQ(contents.GetUnknownAttributes().size(), 2u);
    EXPECT_EQ(contents.GetUnknownAttributes()[0].Name, "A");
    contents.SetElementTypeAndId(44, 1);
    contents.SetParentTypeAndId(24, 1);
    EXPECT_EQ(Rendered(contents), "INSERT INTO TASKDATA_XFC_ELEMENT_TABLE VALUES (1, 44, 1, 24);");
    ASSERT_EQ(Store(contents), "0");
    TaskDataStatement attribute;
    contents.BuildUnknownAttributeInsertStatement(&attribute, 1);
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(accessor.RunQuery(attribute, nullptr), 0u);
    }

    // Stored in another order than they are written.
    UnknownElement note;
    note.SetName("P1_Note");
    note.SetElementTypeAndId(46, -1);
    note.SetParentTypeAndId(44, 1);
    ASSERT_EQ(Store(note), "0");
    TaskElement task;
    task.SetElementTypeAndId(37, 1);
    task.SetParentTypeAndId(44, 1);
    task.SetDesignator("Sow");
    task.SetStatus(1);
    ASSERT_EQ(Store(task), "0");
    CustomerElement customer;
    customer.SetElementTypeAndId(12, 1);
    customer.SetParentTypeAndId(44, 1);
    customer.SetDesignator("Smith");
    ASSERT_EQ(Store(customer), "0");

    ExternalFileContentsElement written;
    written.SetElementTypeAndId(44, 1);
    const std::string expected =
        "<XFC P1_source=\"office\"><CTR A=\"CTR0\" B=\"Smith\" /><TSK A=\"TSK0\" B=\"Sow\" G=\"1\" /><P1_Note /></XFC>";
    EXPECT_EQ(WrittenUnderTheRoot({&written}), expected);
    EXPECT_EQ(WrittenUnderTheRoot({&written}), expected);
    EXPECT_EQ(written.Get<CustomerElement>().size(), 1u);
    EXPECT_EQ(written.Get<TaskElement>().size(), 1u);
    // Nothing under the document's root.
    EXPECT_EQ(Export(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ISO11783_TaskData VersionMajor=\"2\" "
                        "VersionMinor=\"0\" ManagementSoftwareManufacturer=\"Farm Office\" "
                        "ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\" />");
}

}  // namespace
