// The export of the whole database as TASKDATA.XML: the file it leaves, and
// that a failed or interrupted export keeps the file that was there.
#include "ElementTestSupport.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLWriter.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
namespace fs = std::filesystem;

constexpr char kCustomers[] = "<CTR A=\"CTR1\" B=\"Dupont &amp; fils\" /><CTR A=\"CTR2\" B=\"Rivi\xE8re\" />";
constexpr char kOldFile[] = "<?xml version=\"1.0\"?><ISO11783_TaskData />";

class TaskDataXMLWriterTest : public ElementTest {
protected:
    std::string HostXml() const { return FSHostPath(m_writer.XmlPath()); }
    std::string HostTemporary() const { return FSHostPath(m_writer.TemporaryPath()); }

    void PutOldFile()
    {
        fs::create_directories(fs::path(HostXml()).parent_path());
        std::ofstream(HostXml(), std::ios::binary) << kOldFile;
    }

    TaskDataXMLWriter m_writer;
};

TEST_F(TaskDataXMLWriterTest, LivesInThePersistentFolderOfTheApplicationsMedium)
{
    EXPECT_EQ(m_writer.XmlPath(), "\\NAND Flash\\apps\\NRV\\TASKDATA.XML");
    EXPECT_EQ(m_writer.TemporaryPath(), "\\NAND Flash\\apps\\NRV\\TASKDATA.TEMP");
}

// With no file and no folder yet, the export creates both and leaves nothing
// temporary; what it wrote is what the database holds, and reads back.
TEST_F(TaskDataXMLWriterTest, WritesTheWholeDatabaseWhereThereWasNoFile)
{
    ASSERT_FALSE(fs::exists(fs::path(HostXml()).parent_path()));
    ASSERT_TRUE(testsupport::ImportTaskDataXml(Document(kCustomers)).parsed);
    ASSERT_TRUE(TakeImportErrors().empty());

    ASSERT_TRUE(m_writer.Write());
    EXPECT_FALSE(fs::exists(HostTemporary()));
    const std::string written = ReadBytes(HostXml());
    EXPECT_EQ(written, Document(kCustomers));
    EXPECT_EQ(std::system(("xmllint --noout " + testsupport::ShellQuoted(HostXml())).c_str()), 0);

    // A second export replaces the first with the same bytes.
    ASSERT_TRUE(m_writer.Write());
    EXPECT_EQ(ReadBytes(HostXml()), written);
    EXPECT_FALSE(fs::exists(HostTemporary()));
}

TEST_F(TaskDataXMLWriterTest, AClosedDatabaseGivesAnEmptyRoot)
{
    TaskDataDatabaseAccessor(TaskDataDatabase::GetInstance()).Close();
    ASSERT_TRUE(m_writer.Write());
    EXPECT_EQ(ReadBytes(HostXml()),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ISO11783_TaskData></ISO11783_TaskData>");
}

// What the display exports it imports again, also when it holds no task
// data but its root: the document element then still ends with its end tag,
// which the importer takes for the sign of a whole file.
TEST_F(TaskDataXMLWriterTest, AnExportOfEmptyTaskDataImportsAgain)
{
    ClearElements();
    ASSERT_TRUE(m_writer.Write());
    const std::string written = ReadBytes(HostXml());
    EXPECT_EQ(written.substr(written.size() - 20), "</ISO11783_TaskData>") << written;
    EXPECT_EQ(written.find("/>"), std::string::npos) << written;
    EXPECT_EQ(std::system(("xmllint --noout " + testsupport::ShellQuoted(HostXml())).c_str()), 0);

    TaskDataXMLReader reader;
    ASSERT_EQ(reader.XmlPath(), m_writer.XmlPath());
    EXPECT_EQ(reader.Load(), TASKDATA_XML_LOADED);
    for (const ImportErrorEntry& error : TakeImportErrors())
        ADD_FAILURE() << error.description;
    ASSERT_TRUE(m_writer.Write());
    EXPECT_EQ(ReadBytes(HostXml()), written);
}

// Origin 3 is the one the default data job leaves unset: the export writes
// no attribute for it and every other root attribute as stored.
TEST_F(TaskDataXMLWriterTest, AnOriginOfThreeWritesNoAttribute)
{
    ASSERT_EQ(QueryCell("UPDATE TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE SET DataTransferOrigin = 3;"), "");
    ASSERT_TRUE(m_writer.Write());
    const std::string written = ReadBytes(HostXml());
    EXPECT_EQ(written.find("DataTransferOrigin"), std::string::npos) << written;
    EXPECT_NE(written.find("<ISO11783_TaskData VersionMajor=\"2\""), std::string::npos) << written;
}

// The power going at any step of the replacement leaves either the old file
// whole or the new one whole, never a mix and never none; the next export
// goes through.
TEST_F(TaskDataXMLWriterTest, AnExportStoppedAtAnyStepLeavesTheOldFileOrTheNewOne)
{
    ASSERT_TRUE(testsupport::ImportTaskDataXml(Document(kCustomers)).parsed);
    TakeImportErrors();
    const struct {
        FSSafeWriteStep step;
        bool replaced;
    } kCases[] = {{FSSafeWriteStep::TempCreated, false},
                  {FSSafeWriteStep::TempHalfWritten, false},
                  {FSSafeWriteStep::TempWritten, false},
                  {FSSafeWriteStep::TempSynced, false},
                  {FSSafeWriteStep::Replaced, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        PutOldFile();
        EXPECT_FALSE(m_writer.Write([&](FSSafeWriteStep at) { return at == c.step; }));
        EXPECT_EQ(ReadBytes(HostXml()), c.replaced ? Document(kCustomers) : kOldFile);

        PutOldFile();
        EXPECT_TRUE(m_writer.Write());
        EXPECT_EQ(ReadBytes(HostXml()), Document(kCustomers));
        EXPECT_FALSE(fs::exists(HostTemporary()));
    }
}

// The temporary file cannot be made (something else holds its name): the
// export says so and the old file stays.
TEST_F(TaskDataXMLWriterTest, AnExportThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    ASSERT_TRUE(testsupport::ImportTaskDataXml(Document(kCustomers)).parsed);
    TakeImportErrors();
    PutOldFile();
    fs::create_directories(fs::path(HostTemporary()) / "in the way");
    EXPECT_FALSE(m_writer.Write());
    EXPECT_EQ(ReadBytes(HostXml()), kOldFile);
}

// While it lives, this thread cannot write into the folder: its mode allows
// reading only and, as modes do not stop the superuser, the thread touches
// files as nobody, the folders above opened for it to pass.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const fs::path& folder) : m_folder(folder)
    {
        m_folderMode = Mode(folder);
        ::chmod(folder.c_str(), 0555);
        if (::geteuid() != 0)
            return;
        for (fs::path above = folder.parent_path(); above != above.root_path(); above = above.parent_path()) {
            const mode_t mode = Mode(above);
            if ((mode & S_IXOTH) == 0 && ::chmod(above.c_str(), mode | S_IXOTH) == 0)
                m_opened.emplace_back(above, mode);
        }
        ::setfsuid(65534);
        m_asNobody = ::setfsuid(static_cast<uid_t>(-1)) == 65534;
    }
    ~UnwritableFolder()
    {
        if (m_asNobody)
            ::setfsuid(0);
        for (const auto& [path, mode] : m_opened)
            ::chmod(path.c_str(), mode);
        ::chmod(m_folder.c_str(), m_folderMode);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // Whether the folder really is closed to this thread.
    bool Holds() const { return ::geteuid() != 0 || m_asNobody; }

private:
    static mode_t Mode(const fs::path& path)
    {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0755;
    }

    fs::path m_folder;
    mode_t m_folderMode = 0755;
    std::vector<std::pair<fs::path, mode_t>> m_opened;
    bool m_asNobody = false;
};

// A folder the export may not write into: it says so, and the old file and
// the folder stay as they were.
TEST_F(TaskDataXMLWriterTest, AnUnwritableFolderGivesFalseAndKeepsTheOldFile)
{
    ASSERT_TRUE(testsupport::ImportTaskDataXml(Document(kCustomers)).parsed);
    TakeImportErrors();
    PutOldFile();
    bool written = true;
    {
        const UnwritableFolder closed(fs::path(HostXml()).parent_path());
        ASSERT_TRUE(closed.Holds());
        written = m_writer.Write();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(HostXml()), kOldFile);
    EXPECT_FALSE(fs::exists(HostTemporary()));
    // Once it may write again, the export goes through.
    EXPECT_TRUE(m_writer.Write());
    EXPECT_EQ(ReadBytes(HostXml()), Document(kCustomers));
}

TEST_F(TaskDataXMLWriterTest, DeleteFileRemovesTheExport)
{
    EXPECT_FALSE(m_writer.DeleteFile());
    ASSERT_TRUE(m_writer.Write());
    EXPECT_TRUE(m_writer.DeleteFile());
    EXPECT_FALSE(fs::exists(HostXml()));
}

}  // namespace
