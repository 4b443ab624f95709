// The import of TASKDATA.XML: what each kind of file leaves in the database,
// what it reports, and that a refused file leaves the task data there were.
#include "BuildPaths.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ElementTestSupport.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLWriter.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
namespace fs = std::filesystem;

// The documentation task's history, where the loader's lines go.
DebugHistory& LoaderHistory()
{
    static DebugHistory history("FDSR BL", 64, true, true);
    static const bool registered = DebugHistoryRegister(&history) == SC_SUCCESS;
    (void)registered;
    return history;
}

// Every row of every table, as Python's sqlite3 reads them (bytes).
constexpr char kDumpScript[] =
    "import sqlite3,sys\n"
    "c=sqlite3.connect(sys.argv[1]); c.text_factory=bytes\n"
    "for (t,) in c.execute(\"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name\"):\n"
    "  print(t, sorted(c.execute('SELECT * FROM \"%s\"' % t.decode()).fetchall()))\n";

// A device with the element that data log values name.
const std::string kDevice = "<DVC A=\"DVC-1\" D=\"A00C820000E01267\" F=\"0123456789ABCD\" G=\"FF000000006E65\">"
                            "<DET A=\"DET-1\" B=\"1\" C=\"1\" D=\"Sprayer\" E=\"0\" F=\"0\"/></DVC>";

class TaskDataXMLReaderTest : public ElementTest {
protected:
    void SetUp() override
    {
        ElementTest::SetUp();
        LoaderHistory().ResetAndStart();
    }

    std::string HostXml() const { return FSHostPath(m_reader.XmlPath()); }

    void PutFile(const std::string& bytes)
    {
        fs::create_directories(fs::path(HostXml()).parent_path());
        std::ofstream(HostXml(), std::ios::binary | std::ios::trunc) << bytes;
    }

    std::int32_t Load(const std::string& bytes)
    {
        PutFile(bytes);
        return m_reader.Load();
    }

    std::string Dump() { return RunPython(kDumpScript, testsupport::ShellQuoted(HostDatabasePath())); }

    // "id,parent id,parent type" of each row, in id order.
    std::string Rows(const std::string& table, const std::string& extra = "")
    {
        const std::string sql = "SELECT group_concat(r, ' ') FROM (SELECT ElementIdValue || ',' || ParentIdValue || "
                                "',' || ParentType" + extra + " AS r FROM " + table + " ORDER BY ElementIdValue);";
        return QueryCell(sql.c_str());
    }

    TaskDataXMLReader m_reader;
};

TEST_F(TaskDataXMLReaderTest, ReadsTheFileOfThePersistentFolder)
{
    EXPECT_EQ(m_reader.XmlPath(), "\\NAND Flash\\apps\\NRV\\TASKDATA.XML");
}

TEST_F(TaskDataXMLReaderTest, AMissingFileGivesNoFileAndNoEntry)
{
    EXPECT_EQ(m_reader.Load(), TASKDATA_XML_NO_FILE);
    EXPECT_TRUE(TakeImportErrors().empty());
}

TEST_F(TaskDataXMLReaderTest, AnEmptyRootStoresTheRootRowOnly)
{
    ASSERT_EQ(QueryCell("INSERT INTO TASKDATA_CTR_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                        "ParentType, Designator) VALUES (7, 12, 1, 24, 'Old');"),
              "");
    EXPECT_EQ(Load(Document("")), TASKDATA_XML_LOADED);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(QueryCell("SELECT ElementIdValue || ',' || ElementType FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;"),
              "1,24");
    EXPECT_EQ(QueryCell("SELECT COUNT(*) FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;"), "1");
    EXPECT_EQ(QueryCell("SELECT COUNT(*) FROM TASKDATA_CTR_ELEMENT_TABLE;"), "0");
    const std::string history = testsupport::HistoryText(LoaderHistory());
    EXPECT_NE(history.find("TASKDATA XML Loader: Load"), std::string::npos) << history;
}

// Each file is refused with exactly these entries; nothing it held is stored.
TEST_F(TaskDataXMLReaderTest, RefusedFilesAndWhatTheyReport)
{
    const std::string tooLong(300, 'x');
    const struct {
        const char* name;
        std::string file;
        std::int32_t result;
        std::vector<std::string> messages;
    } cases[] = {
        // The parse stops at the second CTR0: the invalid CTR after it is never read.
        {"duplicated id", Document("<CTR A=\"CTR0\" B=\"A\"/><CTR A=\"CTR0\" B=\"B\"/><CTR A=\"bad\"/>"),
         TASKDATA_XML_NOT_READ, {"0 12 Duplicated element id 0"}},
        {"300 characters", Document("<CTR A=\"CTR0\" B=\"" + tooLong + "\"/>"), TASKDATA_XML_NOT_READ,
         {"0 12 B attribute is too long 0"}},
        {"300 characters in an unknown element", Document("<ABC Q=\"" + tooLong + "\"/>"),
         TASKDATA_XML_NOT_READ, {"0 46 Q attribute is too long 0"}},
        {"a name of 300 characters", Document("<" + tooLong + "/>"), TASKDATA_XML_NOT_READ,
         {"0 46 Element name is too long 0"}},
        {"an attribute name of 300 characters", Document("<CTR A=\"CTR0\" B=\"A\" " + tooLong + "=\"1\"/>"),
         TASKDATA_XML_NOT_READ, {"0 12 Attribute name is too long 0"}},
        {"dangling customer", Document("<TSK A=\"TSK0\" B=\"Sow\" C=\"CTR5\" G=\"1\"/>"),
         TASKDATA_XML_BAD_REFERENCE, {"2 37 Missing or invalid reference within attribute C, CustomerIdRef 1"}},
        // A reference must name a stored element of its kind; the first
        // element with one that does not names each of its bad ones.
        {"a task naming a missing customer and a missing farm",
         Document("<TSK A=\"TSK0\" B=\"Sow\" C=\"CTR5\" D=\"FRM5\" G=\"1\"/>"), TASKDATA_XML_BAD_REFERENCE,
         {"2 37 Missing or invalid reference within attribute C, CustomerIdRef 1",
          "2 37 Missing or invalid reference within attribute D, FarmIdRef 1"}},
        {"a logged value naming a missing device element",
         Document("<TSK A=\"TSK0\" B=\"Sow\" G=\"1\"><TIM A=\"2020-05-01T10:00:00\" D=\"4\"><DLV A=\"0084\" B=\"1\" "
                  "C=\"DET-9\"/></TIM></TSK>" +
                  kDevice),
         TASKDATA_XML_BAD_REFERENCE, {"2 14 Missing or invalid reference within attribute C, DeviceElementIdRef -1"}},
        {"partfields, the first naming itself as field and a missing farm",
         Document("<CTR A=\"CTR1\" B=\"A\"/><PFD A=\"PFD3\" C=\"North\" D=\"1\" E=\"CTR1\" F=\"FRM4\" I=\"PFD3\"/>"
                  "<PFD A=\"PFD5\" C=\"South\" D=\"1\" F=\"FRM6\" I=\"PFD8\"/>"),
         TASKDATA_XML_BAD_REFERENCE, {"2 29 Missing or invalid reference within attribute F, FarmIdRef 4"}},
        {"malformed", Document("<CTR A=\"CTR0\" B=\"A\"><CTR>"), TASKDATA_XML_NOT_READ,
         {"0 24 XML Loader: Not well-formed XML (elements left open, or an end tag that closes none) at line 1, "
          "column 241 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.file), c.result);
        EXPECT_EQ(Messages(TakeImportErrors()), c.messages);
        EXPECT_EQ(QueryCell("SELECT COUNT(*) FROM TASKDATA_CTR_ELEMENT_TABLE;"), "0");
        EXPECT_EQ(QueryCell("SELECT COUNT(*) FROM TASKDATA_TSK_ELEMENT_TABLE;"), "0");
        EXPECT_EQ(QueryCell("SELECT COUNT(*) FROM TASKDATA_UNKNOWN_ELEMENT_TABLE;"), "0");
    }
}

TEST_F(TaskDataXMLReaderTest, TheLogNamesTheElementOfADuplicatedId)
{
    ASSERT_EQ(Load(Document("<CTR A=\"CTR0\" B=\"A\"/><CTR A=\"CTR0\" B=\"B\"/>")), TASKDATA_XML_NOT_READ);
    const std::string log = FSHostPath("\\NAND Flash\\apps\\NRV\\ISOXMLErrorLogFile.txt");
    ASSERT_TRUE(WriteImportErrorLog(log.c_str()));
    EXPECT_NE(ReadBytes(log).find("\n\tCTR element\t\t\tDuplicated element id"), std::string::npos) << ReadBytes(log);
}

// Every file refused as a whole says why in the error log, and leaves the
// database as it was to the byte.
TEST_F(TaskDataXMLReaderTest, EveryRefusedFileNamesItsReasonInTheLogAndChangesNothing)
{
    ASSERT_EQ(Load(Document("<CTR A=\"CTR0\" B=\"Old\"/>")), TASKDATA_XML_LOADED);
    ASSERT_TRUE(TakeImportErrors().empty());
    const std::string before = ReadBytes(HostDatabasePath());
    const std::string whole = Document("<CTR A=\"CTR0\" B=\"New\"/>");

    std::string utf16 = "\xFF\xFE";
    for (const char c : whole)
        utf16 += std::string{c, '\0'};
    std::string deep;
    std::string deepEnd;
    for (int i = 0; i < 60; ++i) {
        deep += "<ABC>";
        deepEnd += "</ABC>";
    }
    std::string attributes;
    for (int i = 0; i < 50000; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    const std::string utf8Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ISO11783_TaskData VersionMajor=\"2\" "
                                 "VersionMinor=\"0\" ManagementSoftwareManufacturer=\"F\" "
                                 "ManagementSoftwareVersion=\"1\" DataTransferOrigin=\"1\">";
    const std::string time = "<TSK A=\"TSK0\" B=\"Sow\" G=\"1\"><TIM A=\"2020-05-01T10:00:00\" D=\"4\">";
    const struct {
        const char* name;
        std::string file;
        std::string line;  // the log's line: element, then the reason
    } cases[] = {
        {"a file cut short", whole.substr(0, whole.size() / 2),
         "ISO11783_TaskData element\t\t\tXML Loader: Not well-formed XML (the file ends inside markup) at line 1, "
         "column " +
             std::to_string(whole.size() / 2 + 1)},
        {"a file cut after an element", whole.substr(0, whole.find("/>") + 2) + "\n\n",
         "ISO11783_TaskData element\t\t\tXML Loader: Not well-formed XML (elements left open, or an end tag that "
         "closes none) at line 3, column 1"},
        {"text before the first markup", "\n  \n  " + whole.substr(0, whole.size() / 2),
         "ISO11783_TaskData element\t\t\tXML Loader: Not well-formed XML (the file ends inside markup) at line 3, "
         "column " +
             std::to_string(whole.size() / 2 + 3)},
        {"no markup at all", "Fields of 2021\nNorth\n",
         "ISO11783_TaskData element\t\t\tXML Loader: No document element at line 3, column 1"},
        {"an empty file", "", "ISO11783_TaskData element\t\t\tXML Loader: The file is empty"},
        {"no XML", "Fields of 2021, see </ISO11783_TaskData>",
         "ISO11783_TaskData element\t\t\tXML Loader: Not well-formed XML ("},
        {"a NUL byte", whole.substr(0, 40) + std::string(1, '\0') + whole.substr(40),
         "ISO11783_TaskData element\t\t\tXML Loader: A NUL byte at line 1, column 41"},
        {"UTF-16", utf16, "ISO11783_TaskData element\t\t\tXML Loader: The file is UTF-16"},
        {"two document elements", whole + "<ISO11783_TaskData/>", "ISO11783_TaskData element\t\t\tXML Loader: "},
        {"60 levels deep", Document(deep + deepEnd),
         "ISO11783_TaskData element\t\t\tXML Loader: Not well-formed XML (elements nested more than 50 deep) at "
         "line 1, column "},
        {"50,000 attributes", Document("<CTR A=\"CTR0\" B=\"New\"" + attributes + "/>"),
         "ISO11783_TaskData element\t\t\tXML Loader: Not well-formed XML (more than 25 attributes on one element)"},
        {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE ISO11783_TaskData [<!ENTITY a \"b\">]>" +
                                whole.substr(whole.find("<ISO11783_TaskData")),
         "ISO11783_TaskData element\t\t\tXML Loader: A document type declaration (<!DOCTYPE) is not accepted"},
        {"another document element, the end tag in a comment",
         "<Other><CTR A=\"CTR0\" B=\"New\"/></Other><!-- </ISO11783_TaskData> -->",
         "ISO11783_TaskData element\t\t\tXML Loader: The document element is not ISO11783_TaskData but Other at "
         "line 1, column 2"},
        {"another document element, no end tag of task data", "<?xml version=\"1.0\"?>\n<TaskData Version=\"4\"/>",
         "ISO11783_TaskData element\t\t\tXML Loader: The document element is not ISO11783_TaskData but TaskData at "
         "line 2, column 2"},
        {"a position at NaN", Document(time + "<PTN A=\"NaN\" B=\"1\" D=\"1\"/></TIM></TSK>"),
         "PTN element\t\t\tA attribute invalid / out of range"},
        {"a position at infinity", Document(time + "<PTN A=\"1\" B=\"-inf\" D=\"1\"/></TIM></TSK>"),
         "PTN element\t\t\tB attribute invalid / out of range"},
        {"malformed UTF-8", utf8Head + "<CTR A=\"CTR0\" B=\"Ren\xC3(\"/></ISO11783_TaskData>",
         "ISO11783_TaskData element\t\t\tXML Loader: Malformed UTF-8 at line 1, column "},
    };
    const std::string log = FSHostPath("\\NAND Flash\\apps\\NRV\\ISOXMLErrorLogFile.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.file), TASKDATA_XML_NOT_READ);
        ASSERT_TRUE(WriteImportErrorLog(log.c_str(), true));
        const std::string written = ReadBytes(log);
        EXPECT_EQ(written.rfind("System kept the task data there were because", 0), 0u) << written;
        EXPECT_NE(written.find(std::string("\n\t") + c.line), std::string::npos) << written;
        EXPECT_EQ(ReadBytes(HostDatabasePath()), before);
    }
}

// A file too large to hold in memory (sparse: it takes no disk) is refused,
// not read into a short buffer.
TEST_F(TaskDataXMLReaderTest, AFileTooLargeToHoldIsRefusedAsOutOfMemory)
{
    PutFile(Document(""));
    fs::resize_file(HostXml(), static_cast<std::uintmax_t>(TaskDataXMLReader::kMaxFileBytes) + 1);
    EXPECT_EQ(m_reader.Load(), TASKDATA_XML_NOT_READ);
    EXPECT_EQ(Messages(TakeImportErrors()), std::vector<std::string>{"0 24 XML Loader: Out of memory 0"});
    const std::string history = testsupport::HistoryText(LoaderHistory());
    EXPECT_NE(history.find("XML Loader: Out of memory"), std::string::npos) << history;
}

TEST_F(TaskDataXMLReaderTest, ChildrenReferToTheElementTheyStandIn)
{
    ASSERT_EQ(Load(Document("<CCT A=\"CCT0\" B=\"Weeds\" C=\"1\"><CCL A=\"CCL0\" B=\"Few\"/><CCL A=\"CCL1\" "
                            "B=\"Many\"/></CCT>"
                            "<TSK A=\"TSK0\" B=\"Sow\" G=\"1\"><TIM A=\"2020-05-01T10:00:00\" D=\"4\">"
                            "<DLV A=\"0084\" B=\"1\" C=\"DET-1\"/><DLV A=\"0085\" B=\"2\" C=\"DET-1\"/></TIM></TSK>" +
                            kDevice)),
              TASKDATA_XML_LOADED);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(Rows(TASKDATA_CCL_ELEMENT_TABLE), "1,1,2 2,1,2");
    // The TIM takes the first TIM id the display hands out; its DLVs name it.
    EXPECT_EQ(Rows(TASKDATA_TIM_ELEMENT_TABLE), "-1,1,37");
    EXPECT_EQ(Rows(TASKDATA_DLV_ELEMENT_TABLE), "-2,-1,38 -1,-1,38");
}

TEST_F(TaskDataXMLReaderTest, ElementsOutsideTheTableAreKeptAsUnknownElements)
{
    ASSERT_EQ(Load(Document("<XFC A=\"x\"><ABC B=\"y\"><CTR A=\"CTR0\" B=\"Not a customer here\"/></ABC></XFC>"
                            "<CTR A=\"CTR0\" B=\"A\"><ZZZ/></CTR>")),
              TASKDATA_XML_LOADED);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(Rows(TASKDATA_UNKNOWN_ELEMENT_TABLE, " || ',' || Name"), "-4,1,12,ZZZ -3,-2,46,CTR -2,-1,46,ABC -1,1,24,XFC");
    EXPECT_EQ(Rows(TASKDATA_CTR_ELEMENT_TABLE), "1,1,24");
}

// The import's own marks on the nodes decide every parent; a file that
// carries them (on stored elements or not) changes none.
TEST_F(TaskDataXMLReaderTest, ForgedVendorAttributesChangeNoParent)
{
    ASSERT_EQ(Load(Document("<CTR A=\"CTR0\" B=\"A\" Quenby_DB_ElementId=\"77\" Quenby_DB_ElementType=\"37\"/>"
                            "<TSK Quenby_DB_ElementId=\"5\" Quenby_DB_ElementType=\"12\" A=\"TSK0\" B=\"Sow\" "
                            "G=\"1\"><TIM A=\"2020-05-01T10:00:00\" D=\"4\" Quenby_DB_ElementType=\"12\"><DLV "
                            "A=\"0084\" B=\"1\" C=\"DET-1\"/></TIM></TSK>"
                            "<XFC Quenby_DB_ElementId=\"9\"><ABC/></XFC>" +
                            kDevice)),
              TASKDATA_XML_LOADED);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(Rows(TASKDATA_TIM_ELEMENT_TABLE), "-1,1,37");
    EXPECT_EQ(Rows(TASKDATA_DLV_ELEMENT_TABLE), "-1,-1,38");
    EXPECT_EQ(Rows(TASKDATA_UNKNOWN_ELEMENT_TABLE, " || ',' || Name"), "-2,-1,46,ABC -1,1,24,XFC");
    EXPECT_EQ(QueryCell("SELECT COUNT(*) FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE;"), "0");
}

TEST_F(TaskDataXMLReaderTest, UTF8IsStoredInISO88591AndAByteOrderMarkIsSkipped)
{
    const std::string file = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" "
                             "ManagementSoftwareManufacturer=\"Farm Office\" ManagementSoftwareVersion=\"1.0\" "
                             "DataTransferOrigin=\"1\"><CTR A=\"CTR0\" B=\"Ren\xC3\xA9\"/></ISO11783_TaskData>";
    ASSERT_EQ(Load(file), TASKDATA_XML_LOADED) << testing::PrintToString(Messages(TakeImportErrors()));
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(PythonRows("SELECT Designator FROM TASKDATA_CTR_ELEMENT_TABLE"), "(b'Ren\\xe9',)\n");

    // 254 characters of two bytes each fit; one more does not.
    std::string fits;
    for (int i = 0; i < 254; ++i)
        fits += "\xC3\xA9";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ISO11783_TaskData VersionMajor=\"2\" "
                             "VersionMinor=\"0\" ManagementSoftwareManufacturer=\"F\" ManagementSoftwareVersion=\"1\" "
                             "DataTransferOrigin=\"1\"><ABC Q=\"";
    const std::string tail = "\"/></ISO11783_TaskData>";
    EXPECT_EQ(Load(head + fits + tail), TASKDATA_XML_LOADED);
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(QueryCell("SELECT length(CAST(Value AS BLOB)) FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE;"), "254");
    EXPECT_EQ(Load(head + fits + "\xC3\xA9" + tail), TASKDATA_XML_NOT_READ);
    EXPECT_EQ(Messages(TakeImportErrors()), std::vector<std::string>{"0 46 Q attribute is too long 0"});
}

// Whatever stops an import, every table holds what it held before, the rows
// written by commits of the batch along the way and the emptied ones too.
TEST_F(TaskDataXMLReaderTest, ARefusedFileLeavesTheTaskDataThereWere)
{
    ASSERT_EQ(Load(Document("<CTR A=\"CTR0\" B=\"Old\" Z=\"kept\"/><FRM A=\"FRM0\" B=\"Old farm\" I=\"CTR0\"/>"
                            "<XFC A=\"x\"/>")),
              TASKDATA_XML_LOADED);
    ASSERT_TRUE(TakeImportErrors().empty());
    const std::string before = Dump();
    ASSERT_NE(before.find("Old farm"), std::string::npos) << before;

    std::string many;
    for (int i = 0; i < 2500; ++i)
        many += "<CTR A=\"CTR" + std::to_string(i) + "\" B=\"New\" Y=\"u\"/>";
    const struct {
        const char* name;
        std::string file;
        std::int32_t result;
    } cases[] = {
        {"refused element after batches were committed", Document(many + "<CTR A=\"bad\"/>"),
         TASKDATA_XML_NOT_READ},
        {"malformed after batches were committed", Document(many + "<CTR>"), TASKDATA_XML_NOT_READ},
        {"dangling reference", Document(many + "<FRM A=\"FRM0\" B=\"F\" I=\"CTR9999\"/>"),
         TASKDATA_XML_BAD_REFERENCE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.file), c.result);
        TakeImportErrors();
        EXPECT_EQ(Dump(), before);
    }
}

// A write the database refuses during the import fails it with SQLite's
// message, whether it was a queued row (committed at the end or when the
// batch filled up) or an unknown attribute written at once, and leaves the
// task data there were.
TEST_F(TaskDataXMLReaderTest, AFailedWriteFailsTheImportWithTheDatabaseMessage)
{
    ASSERT_EQ(Load(Document("<CTR A=\"CTR0\" B=\"Old\"/>")), TASKDATA_XML_LOADED);
    const std::string before = Dump();
    std::string products;
    for (int i = 0; i < 1500; ++i)
        products += "<PDT A=\"PDT" + std::to_string(i) + "\" B=\"Seed\"/>";
    const struct {
        const char* name;
        const char* table;
        std::string file;
    } cases[] = {
        {"queued row", TASKDATA_PDT_ELEMENT_TABLE, Document("<PDT A=\"PDT0\" B=\"Seed\"/>")},
        {"row committed on the way, the parse stopping there", TASKDATA_PDT_ELEMENT_TABLE,
         Document(products + "<PDT A=\"bad\"/>")},
        {"unknown attribute", TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, Document("<CTR A=\"CTR0\" B=\"New\" Z=\"1\"/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string trigger = std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + c.table +
                                    " BEGIN SELECT RAISE(ABORT, 'disk on fire'); END;";
        ASSERT_EQ(QueryCell(trigger.c_str()), "");
        EXPECT_EQ(Load(c.file), TASKDATA_XML_NOT_READ);
        EXPECT_EQ(Messages(TakeImportErrors()), std::vector<std::string>{"4 24 disk on fire 0"});
        ASSERT_EQ(QueryCell("DROP TRIGGER refuse;"), "");
        EXPECT_EQ(Dump(), before);
    }
}

// The fixture as the import leaves it: the crop types it holds become
// product groups with a product per variety, with ids made on the display.
std::string WithConvertedCropTypes(std::string fixture)
{
    const auto insertAfter = [&fixture](const std::string& anchor, const std::string& added) {
        const auto at = fixture.find(anchor);
        if (at != std::string::npos)
            fixture.insert(at + anchor.size(), added);
    };
    insertAfter("<PDT A=\"PDT-400\" B=\"Made on the display\" />",
                "<PDT A=\"PDT-402\" B=\"Skyfall\" C=\"PGP-0\" /><PDT A=\"PDT-403\" B=\"KWS Zyatt\" C=\"PGP-0\" />");
    insertAfter("<PGP A=\"PGP402\" B=\"Unsorted\" />",
                "<PGP A=\"PGP-0\" B=\"Wheat\" C=\"1\" /><PGP A=\"PGP-1\" B=\"Barley\" C=\"1\" />");
    return fixture;
}

// Every point of the document, in document order.
std::vector<std::string> Points(const std::string& document)
{
    std::vector<std::string> points;
    for (auto at = document.find("<PNT "); at != std::string::npos; at = document.find("<PNT ", at + 1))
        points.push_back(document.substr(at, document.find('>', at) - at));
    return points;
}

// The whole fixture (every table, unknown attributes and elements three
// levels deep, quotes and markup, ISO-8859-1 bytes, a polygon of ordered
// points, ids made on the display and in the office) imported from
// TASKDATA.XML and exported over it, twice: both exports are the fixture's
// bytes with its crop types converted, which xmllint and the isoxml package
// read. The package's only warnings are for the time log and grid files,
// which the export never writes, and the fixture's own namespace attribute.
// The fixture's external file, empty here, is read in place of its
// reference, which the export therefore leaves out.
TEST_F(TaskDataXMLReaderTest, TheWholeFixtureRoundTripsThroughTheFileTwice)
{
    const std::string fixture = ReadBytes(std::string(ISOTASKDATA_TEST_DATA) + "/WholeTaskDataRoundTrip.xml");
    ASSERT_FALSE(fixture.empty());
    const std::string reference = "<XFR A=\"XFC00001\" B=\"1\" P1_part=\"first\" />";
    std::string merged = WithConvertedCropTypes(fixture);
    ASSERT_NE(merged.find(reference), std::string::npos);
    merged.erase(merged.find(reference), reference.size());
    TaskDataXMLWriter writer;
    ASSERT_EQ(writer.XmlPath(), m_reader.XmlPath());
    PutFile("");
    std::ofstream(fs::path(HostXml()).parent_path() / "XFC00001.XML", std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><XFC/>";
    ASSERT_EQ(Load(fixture), TASKDATA_XML_LOADED) << testing::PrintToString(Messages(TakeImportErrors()));
    EXPECT_TRUE(TakeImportErrors().empty());
    ASSERT_TRUE(writer.Write());
    const std::string first = ReadBytes(HostXml());
    EXPECT_EQ(first, merged);
    EXPECT_EQ(Points(first), Points(fixture));

    ASSERT_EQ(m_reader.Load(), TASKDATA_XML_LOADED);
    EXPECT_TRUE(TakeImportErrors().empty());
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(ReadBytes(HostXml()), first);
    EXPECT_EQ(std::system(("xmllint --noout " + testsupport::ShellQuoted(HostXml())).c_str()), 0);
    const std::string isoxml = IsoxmlModules();
    if (isoxml.empty())
        GTEST_SKIP() << "the isoxml package is not installed (scripts/install-deps.sh installs it)";
    EXPECT_EQ(IsoxmlRead(isoxml, HostXml()),
              ReadBytes(std::string(ISOTASKDATA_TEST_DATA) + "/WholeTaskDataImported.isoxml.txt"));

    // As a lone text the package resolves the export with only the warnings
    // the file cannot avoid: the time logs and the grid name binary files
    // the documentation writes beside TASKDATA.XML, never the export; the
    // root keeps the namespace declaration the office's file had, as it keeps
    // every attribute it does not know. (The script takes the external file
    // reference out: in this form the package throws on the file it names.)
    const std::string asText =
        RunCommand("NODE_PATH=" + testsupport::ShellQuoted(isoxml) + " node " +
                   testsupport::ShellQuoted(std::string(ISOTASKDATA_TEST_DATA) + "/isoxml_text.js") + " " +
                   testsupport::ShellQuoted(HostXml()));
    EXPECT_EQ(asText, "resolved\n"
                      "W [TSK0->TLG[0]] TimeLog binary file \"TLG00001.bin\" is missing\n"
                      "W [TSK0->TLG[0]] TimeLog header file \"TLG00001.xml\" is missing\n"
                      "W [TSK0->GRD[0]] Missing grid file GRD00001.bin\n"
                      "W [TSK1->TLG[0]] TimeLog binary file \"TLG00002.bin\" is missing\n"
                      "W [TSK1->TLG[0]] TimeLog header file \"TLG00002.xml\" is missing\n"
                      "W [] Unknown attribute \"xmlns:xsi\"\n");
}

}  // namespace
