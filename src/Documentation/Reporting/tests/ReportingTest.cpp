#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "Reporting/ReportTextSource.hpp"
#include "Reporting/Reporting.hpp"
#include "ReportTestSupport.hpp"
#include "TestSupport/TaskDataTestRoot.hpp"
#include "TestSupport/TaskDataXml.hpp"

namespace {

// What the back ends would have been given.
struct Written {
    TaskReportData record;
    std::string reportPath;
    std::string title;
    std::string farmLabel;
};

class RecordingReporting : public Reporting {
public:
    std::vector<Written> written;

protected:
    void WriteReport(const TaskReportData& record, const ReportTexts& texts, const std::string& reportPath) override
    {
        written.push_back({record, reportPath, texts.texts[0], texts.texts[3]});
    }
};

class FixedTexts : public ReportTextSource {
public:
    std::shared_ptr<const Map> Snapshot() const override { return std::make_shared<const Map>(Map{{7358, "Farm:"}}); }
};

DateTime At(int year, int month, int day, int hour, int minute, int second)
{
    DateTime value;
    EXPECT_TRUE(value.SetLocalDate(year, month, day));
    EXPECT_TRUE(value.SetLocalTime(hour, minute, static_cast<float>(second)));
    return value;
}

class ReportingTest : public TaskDataTest {
protected:
    void SetUp() override
    {
        TaskDataTest::SetUp();
        OpenWithTables();
        m_folder = FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_MEDIA_ROOT, "Reporting", nullptr);
    }

    std::string m_folder;
    RecordingReporting m_reporting;
};

}  // namespace

TEST_F(ReportingTest, TheFolderIsTheApplicationMediumsReportingFolder)
{
    std::string path = "old";
    ASSERT_EQ(0, m_reporting.GetReportDestination(path));
    EXPECT_EQ("\\NAND Flash\\apps\\Reporting", path);
}

TEST_F(ReportingTest, SpecificationsStayInsideTheReportFolder)
{
    struct Case {
        const char* name;
        std::string first, last, farm, field, task;
        std::string fileName;
    };
    const std::vector<Case> cases = {
        {"all empty", "", "", "", "", "", "TSK_20240501_093005"},
        {"only the second client name; never the farm", "", "Miller", "Hillside", "", "", "TSK_Miller_20240501_093005"},
        {"all four in order", "Anna", "Miller", "Hillside", "Acre", "Spray", "TSK_Anna_Miller_Acre_Spray_20240501_093005"},
        {"a parent folder", "", "", "", "", "..\\x", "TSK___x_20240501_093005"},
        {"a slash", "", "", "", "", "a/b", "TSK_a_b_20240501_093005"},
        {"characters no file name holds", "", "", "", "c:*?\"<>|", "t\tx", "TSK_c________t_x_20240501_093005"},
        {"UTF-8 kept", "", "Müller", "", "", "", "TSK_Müller_20240501_093005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskReportData record;
        record.clientFirstName = c.first;
        record.clientLastName = c.last;
        record.farmName = c.farm;
        record.fieldName = c.field;
        record.taskName = c.task;
        record.taskStart = At(2024, 5, 1, 9, 30, 5);
        record.taskStartValid = 1;
        record.reportDateTime = At(2025, 1, 2, 3, 4, 5);
        std::string reportPath;
        ASSERT_EQ(0, m_reporting.GetReportSpecification(reportPath, record));
        EXPECT_EQ(m_folder + "\\" + c.fileName, reportPath);
    }
    EXPECT_TRUE(std::filesystem::is_directory(FSHostPath(m_folder.c_str())));
}

TEST_F(ReportingTest, WithoutAValidStartTheReportsOwnTimeNamesTheFiles)
{
    TaskReportData record;
    record.taskStart = At(2024, 5, 1, 9, 30, 5);
    record.reportDateTime = At(2025, 1, 2, 3, 4, 5);
    std::string reportPath;
    ASSERT_EQ(0, m_reporting.GetReportSpecification(reportPath, record));
    EXPECT_EQ(m_folder + "\\TSK_20250102_030405", reportPath);
}

TEST_F(ReportingTest, ALongNameIsShortenedWithinTheNamePart)
{
    TaskReportData record;
    record.taskStartValid = 1;
    record.taskStart = At(2024, 5, 1, 9, 30, 5);
    // Two-byte characters, so that a plain cut would split one.
    for (int i = 0; i < 200; ++i)
        record.clientLastName += "é";
    record.taskName = "Spraying";
    std::string reportPath;
    ASSERT_EQ(0, m_reporting.GetReportSpecification(reportPath, record));
    EXPECT_LE(reportPath.size() + 4, 259u);
    EXPECT_GE(reportPath.size() + 5, 259u);
    EXPECT_EQ(0u, reportPath.rfind(m_folder + "\\TSK_é", 0));
    EXPECT_EQ("_20240501_093005", reportPath.substr(reportPath.size() - 16));
    const std::string names = reportPath.substr(m_folder.size() + 5, reportPath.size() - m_folder.size() - 21);
    EXPECT_EQ(0u, names.size() % 2) << "a character was cut";
    // The file can be made where the path says.
    const std::string host = FSHostPath((reportPath + ".csv").c_str());
    ASSERT_FALSE(host.empty());
    std::FILE* file = std::fopen(host.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
}

TEST_F(ReportingTest, GenerateReportWritesOnlyReportableTasks)
{
    const std::string planned = "<TIM A=\"2024-05-01T09:30:05\" B=\"2024-05-01T12:00:00\" D=\"2\"/>";
    ASSERT_TRUE(testsupport::ImportTaskDataXml(
                    reporttest::Document("<TSK A=\"TSK1\" B=\"No plan\" G=\"4\"/>"
                                         "<TSK A=\"TSK2\" B=\"Two plans\" G=\"4\">" + planned + planned + "</TSK>"
                                         "<TSK A=\"TSK3\" B=\"..\\x\" G=\"4\">" + planned + "</TSK>"))
                    .parsed);
    FixedTexts texts;
    m_reporting.SetReportTextSource(&texts);
    std::vector<std::unique_ptr<TaskElement>> tasks;
    ASSERT_EQ(0, m_reporting.GetAllReports(tasks));
    ASSERT_EQ(3u, tasks.size());
    EXPECT_EQ(0, m_reporting.GenerateReport(nullptr, nullptr));
    for (const auto& task : tasks)
        EXPECT_EQ(0, m_reporting.GenerateReport(task.get(), nullptr));
    ASSERT_EQ(1u, m_reporting.written.size());
    const Written& written = m_reporting.written.front();
    EXPECT_EQ("..\\x", written.record.taskName);
    EXPECT_EQ(m_folder + "\\TSK___x_20240501_093005", written.reportPath);
    EXPECT_EQ("TSK-4", written.record.taskIdText);
    EXPECT_EQ("Quenby Documentation Basics", written.title);
    EXPECT_EQ("Farm", written.farmLabel);
}

TEST_F(ReportingTest, CleanUpRemovesTheFolderWithItsFilesAndSucceedsWithoutOne)
{
    EXPECT_EQ(0, m_reporting.CleanUpAllReports());
    const std::filesystem::path folder = FSHostPath(m_folder.c_str());
    std::filesystem::create_directories(folder / "old");
    std::FILE* file = std::fopen((folder / "TSK_20240501_093005.csv").c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    EXPECT_EQ(0, m_reporting.CleanUpAllReports());
    EXPECT_FALSE(std::filesystem::exists(folder));
}
