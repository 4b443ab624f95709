// Files of each task data version through the real reader and writer: what
// a farm office sends comes back with every element, and in the form its
// version allows (checked with xmllint against the schema checks beside the
// tests).
#include "BuildPaths.hpp"
#include "ElementTestSupport.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLWriter.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
namespace fs = std::filesystem;

std::string Root(int version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ISO11783_TaskData VersionMajor=\"" + std::to_string(version) +
           "\" VersionMinor=\"3\" ManagementSoftwareManufacturer=\"Farm Office\" ManagementSoftwareVersion=\"5.1\" "
           "DataTransferOrigin=\"1\">";
}

// A task worked with a start and a stop position, under its time and under
// the stamp of its product allocation.
const std::string kWorkedTask =
    "<PDT A=\"PDT1\" B=\"Urea\"/>"
    "<TSK A=\"TSK1\" B=\"Spread\" G=\"4\"><PAN A=\"PDT1\"><ASP A=\"2021-03-23T21:00:00.000Z\" D=\"4\">"
    "<PTN A=\"52.1\" B=\"5.2\" D=\"1\"/><PTN A=\"52.2\" B=\"5.3\" D=\"1\"/></ASP></PAN>"
    "<TIM A=\"2021-03-23T14:54:04.975\" B=\"2021-03-23T15:54:04\" D=\"4\">"
    "<PTN A=\"52.3\" B=\"5.4\" D=\"2\"/><PTN A=\"52.4\" B=\"5.5\" D=\"2\"/></TIM></TSK>";

class TaskDataExchangeTest : public ElementTest {
protected:
    std::string HostIn() const { return FSHostPath(m_reader.XmlPath()); }
    std::string HostOut() const { return FSHostPath(m_writer.XmlPath()); }

    void PutFile(const std::string& bytes)
    {
        fs::create_directories(fs::path(HostIn()).parent_path());
        std::ofstream(HostIn(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // What the export writes after the file was imported.
    std::string ImportAndExport(const std::string& file)
    {
        PutFile(file);
        const std::int32_t result = m_reader.Load();
        EXPECT_EQ(result, TASKDATA_XML_LOADED) << testing::PrintToString(Messages(TakeImportErrors()));
        EXPECT_TRUE(m_writer.Write());
        return ReadBytes(HostOut());
    }

    static bool Validates(const std::string& path, int version)
    {
        const std::string schema =
            std::string(ISOTASKDATA_TEST_DATA) + "/schema/TaskDataVersion" + std::to_string(version) + ".xsd";
        return std::system(("xmllint --noout --schema " + testsupport::ShellQuoted(schema) + " " +
                            testsupport::ShellQuoted(path) + " 2>/dev/null")
                               .c_str()) == 0;
    }

    TaskDataXMLReader m_reader;
    TaskDataXMLWriter m_writer;
};

TEST_F(TaskDataExchangeTest, EachVersionComesBackWhole)
{
    const struct {
        int version;
        std::string body;          // besides the worked task
        const char* keptElsewhere;  // what the display knows nothing of, written back
    } cases[] = {
        {2, "<CTR A=\"CTR1\" B=\"Smith\"/>", "<CTR A=\"CTR1\" B=\"Smith\" />"},
        {3, "<CTR A=\"CTR1\" B=\"Smith\" P94_Rank=\"2\"><P94_Note text=\"keep\"/></CTR>",
         "<CTR A=\"CTR1\" B=\"Smith\" P94_Rank=\"2\"><P94_Note text=\"keep\" /></CTR>"},
        {4,
         "<PGP A=\"PGP1\" B=\"Wheat\" C=\"2\"/><BSN A=\"BSN1\" B=\"Base north\" C=\"52.1\" D=\"5.2\" E=\"30\"/>",
         "<PGP A=\"PGP1\" B=\"Wheat\" C=\"2\" />"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string file = Root(c.version) + c.body + kWorkedTask + "</ISO11783_TaskData>";
        PutFile(file);
        ASSERT_TRUE(Validates(HostIn(), c.version)) << file;
        const std::string written = ImportAndExport(file);
        EXPECT_TRUE(Validates(HostOut(), c.version)) << written;
        EXPECT_NE(written.find("<ISO11783_TaskData VersionMajor=\"" + std::to_string(c.version) + "\" VersionMinor=\"3\""),
                  std::string::npos)
            << written;
        EXPECT_NE(written.find(c.keptElsewhere), std::string::npos) << written;
        // Both positions of the stamp and of the time; the times in the
        // display's local time (UTC here) to the second.
        EXPECT_NE(written.find("<ASP A=\"2021-03-23T21:00:00\" D=\"4\"><PTN A=\"52.100000000\" B=\"5.200000000\" "
                               "D=\"1\" /><PTN A=\"52.200000000\" B=\"5.300000000\" D=\"1\" /></ASP>"),
                  std::string::npos)
            << written;
        EXPECT_NE(written.find("<TIM A=\"2021-03-23T14:54:04\" B=\"2021-03-23T15:54:04\" D=\"4\"><PTN "
                               "A=\"52.300000000\" B=\"5.400000000\" D=\"2\" /><PTN A=\"52.400000000\" "
                               "B=\"5.500000000\" D=\"2\" /></TIM>"),
                  std::string::npos)
            << written;
        if (c.version == 4) {
            EXPECT_NE(written.find("<BSN A=\"BSN1\" B=\"Base north\" C=\"52.1\" D=\"5.2\" E=\"30\" />"),
                      std::string::npos)
                << written;
        }

        // What was written reads back to the same file.
        const std::string again = ImportAndExport(written);
        EXPECT_EQ(again, written);
    }
}

// The crop conversion adds a product group with a type; a version 2 file,
// which has no group types, still validates when it comes back.
TEST_F(TaskDataExchangeTest, AVersionTwoFileGetsNoAttributeOfALaterVersion)
{
    const std::string file = Root(2) + "<CTP A=\"CTP1\" B=\"Maize\"><CVT A=\"CVT1\" B=\"Early\"/></CTP>" +
                             "</ISO11783_TaskData>";
    const std::string written = ImportAndExport(file);
    EXPECT_EQ(QueryCell("SELECT COUNT(*) FROM TASKDATA_PGP_ELEMENT_TABLE WHERE ProductType != '_QB_DB_N_D_';"), "1");
    EXPECT_NE(written.find("<PGP A=\"PGP-0\" B=\"Maize\" />"), std::string::npos) << written;
    EXPECT_TRUE(Validates(HostOut(), 2)) << written;
    // Back without its type, the group is still the crop's: no second one.
    EXPECT_EQ(ImportAndExport(written), written);
}

}  // namespace

namespace {

// How many of each element the files hold, by an independent parser; the
// references to external files and the roots of those files not counted,
// since their elements stand in TASKDATA.XML once read.
std::string ElementCounts(const std::vector<std::string>& paths)
{
    const std::string script = "import sys, collections, xml.etree.ElementTree as ET\n"
                               "c = collections.Counter()\n"
                               "for f in sys.argv[1:]:\n"
                               "    for e in ET.parse(f).iter():\n"
                               "        if e.tag not in ('XFR', 'XFC'): c[e.tag] += 1\n"
                               "print(sorted(c.items()))\n";
    std::string arguments;
    for (const std::string& path : paths)
        arguments += " " + testsupport::ShellQuoted(path);
    return RunPython(script, arguments);
}

class TaskDataFixtureExchangeTest : public TaskDataExchangeTest {
protected:
    // The fixture's files beside TASKDATA.XML, under the names they have in
    // the tree; their paths there.
    std::vector<std::string> PutFixture(const std::vector<std::string>& names, const std::string& asTaskData)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            const std::string source = std::string(ISOTASKDATA_TEST_DATA) + "/" + name;
            const std::string bytes = ReadBytes(source);
            EXPECT_FALSE(bytes.empty()) << source;
            const bool main = name == asTaskData;
            const fs::path target = main ? fs::path(HostIn()) : fs::path(HostIn()).parent_path() / fs::path(name).filename();
            fs::create_directories(target.parent_path());
            std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
            paths.push_back(source);
        }
        return paths;
    }
};

// The shapes of files farm offices send: each imports, its export is valid
// for its version and holds every element the files held.
TEST_F(TaskDataFixtureExchangeTest, FarmOfficeShapesComeBackWhole)
{
    const struct {
        const char* name;
        int version;
        std::vector<std::string> files;  // the first is TASKDATA.XML
    } cases[] = {
        {"a field access point", 4, {"FieldAccessPointV4.xml"}},
        {"no management software named", 3, {"EmptyManufacturerV3.xml"}},
        {"customers, farms, fields and tasks in external files", 4,
         {"ExternalFilesJob/TASKDATA.XML", "ExternalFilesJob/CTR00001.XML", "ExternalFilesJob/FRM00001.XML",
          "ExternalFilesJob/pfd00001.xml", "ExternalFilesJob/TSK00001.XML"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearElements();
        const std::vector<std::string> sources = PutFixture(c.files, c.files.front());
        ASSERT_TRUE(Validates(HostIn(), c.version));
        ASSERT_EQ(m_reader.Load(), TASKDATA_XML_LOADED) << testing::PrintToString(Messages(TakeImportErrors()));
        ASSERT_TRUE(m_writer.Write());
        const std::string written = ReadBytes(HostOut());
        EXPECT_TRUE(Validates(HostOut(), c.version)) << written;
        const std::string read = ElementCounts(sources);
        ASSERT_NE(read.find("'CTR'"), std::string::npos) << read;
        EXPECT_EQ(ElementCounts({HostOut()}), read) << written;
        EXPECT_EQ(written.find("<XFR"), std::string::npos) << written;
    }
}

// An external file that cannot be read refuses the whole import, naming the
// file, and the task data there were stay.
TEST_F(TaskDataFixtureExchangeTest, AnExternalFileThatCannotBeReadRefusesTheImport)
{
    const std::string head = Root(4) + "<CTR A=\"CTR9\" B=\"Before\"/>";
    const std::string xfc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XFC>\n<CTR A=\"CTR1\" B=\"Smith\"/>\n</XFC>";
    const struct {
        const char* name;
        std::string file;
        std::string external;  // as CTR00001.XML beside it, unless empty
        std::string reason;
    } cases[] = {
        {"missing", head + "<XFR A=\"CTR00001\" B=\"1\"/></ISO11783_TaskData>", "",
         "0 24 XML Loader: CTR00001.XML: The external file is missing 0"},
        {"cut", head + "<XFR A=\"CTR00001\" B=\"1\"/></ISO11783_TaskData>", xfc.substr(0, xfc.size() - 4),
         "0 24 XML Loader: CTR00001.XML: Not well-formed XML (the file ends inside markup) at line 4, column 3 0"},
        {"another document element", head + "<XFR A=\"CTR00001\" B=\"1\"/></ISO11783_TaskData>",
         Root(4) + "</ISO11783_TaskData>",
         "0 24 XML Loader: CTR00001.XML: The document element is not XFC but ISO11783_TaskData at line 1, column "
         "40 0"},
        {"an element that does not read", head + "<XFR A=\"CTR00001\" B=\"1\"/></ISO11783_TaskData>",
         "<XFC><CTR A=\"CTR1\"/></XFC>", "0 12 B attribute can't be read from XML file 2"},
        {"a name leading out of the folder", head + "<XFR A=\"../CTR00001\" B=\"1\"/></ISO11783_TaskData>", xfc,
         "0 24 XML Loader: The external file ../CTR00001 is no file of the task data folder 0"},
        {"an external file naming another", head + "<XFR A=\"CTR00001\" B=\"1\"/></ISO11783_TaskData>",
         "<XFC><XFR A=\"CTR00001\" B=\"1\"/></XFC>",
         "0 24 XML Loader: CTR00001.XML: An external file names the external file CTR00001 0"},
    };
    const fs::path folder = fs::path(HostIn()).parent_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearElements();
        PutFile(Root(4) + "<CTR A=\"CTR9\" B=\"Before\"/></ISO11783_TaskData>");
        ASSERT_EQ(m_reader.Load(), TASKDATA_XML_LOADED);
        const std::string before = ReadBytes(HostDatabasePath());
        fs::remove(folder / "CTR00001.XML");
        if (!c.external.empty())
            std::ofstream(folder / "CTR00001.XML", std::ios::binary) << c.external;
        PutFile(c.file);
        EXPECT_EQ(m_reader.Load(), TASKDATA_XML_NOT_READ);
        const std::vector<std::string> messages = Messages(TakeImportErrors());
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), c.reason) << testing::PrintToString(messages);
        EXPECT_EQ(ReadBytes(HostDatabasePath()), before);
    }
    fs::remove(folder / "CTR00001.XML");
}

}  // namespace
