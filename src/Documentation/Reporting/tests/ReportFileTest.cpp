#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileSystem/FSFiles.hpp"
#include "Reporting/ReportFile.hpp"
#include "Reporting/Reporting.hpp"
#include "ReportBackEndTestSupport.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

class BackEnds : public Reporting {
public:
    using Reporting::WriteReport;
};

struct HookReset {
    ~HookReset() { ReportSetWriteHookForTest({}); }
};

std::string Bytes(const std::filesystem::path& path)
{
    return std::filesystem::exists(path) ? testsupport::ReadFileBytes(path) : std::string();
}

}  // namespace

// The report's files stopped at every step of their writing, as a kill or a
// power loss would stop them (nothing after that step happens): under each
// name there is the earlier report or the new one, whole, never a part.
TEST_F(ReportBackEndTest, AReportStoppedAtAnyStepLeavesTheOldFileOrTheNewOneWhole)
{
    HookReset reset;
    const ReportTexts::TextTable table = reporttest::LabelTable();
    const ReportTexts texts(&table, "en");
    TaskReportData older = reporttest::PlainRecord();
    older.operators = {{"Carl", "Dahl"}};
    const TaskReportData newer = reporttest::PlainRecord();
    const std::filesystem::path csv = HostFile("report", ".csv"), pdf = HostFile("report", ".pdf");

    BackEnds().WriteReport(newer, texts, ReportPath("report"));
    const std::string newCsv = Bytes(csv), newPdf = Bytes(pdf);
    BackEnds().WriteReport(older, texts, ReportPath("report"));
    const std::string oldCsv = Bytes(csv), oldPdf = Bytes(pdf);
    ASSERT_FALSE(newCsv.empty());
    ASSERT_FALSE(newPdf.empty());
    ASSERT_NE(oldCsv, newCsv);
    ASSERT_NE(oldPdf, newPdf);

    int steps = 0;
    ReportSetWriteHookForTest([&steps](FSSafeWriteStep) { return ++steps, false; });
    BackEnds().WriteReport(newer, texts, ReportPath("report"));
    ASSERT_EQ(steps, 2 * 5);

    for (int stop = 1; stop <= steps + 1; ++stop) {
        SCOPED_TRACE(stop);
        ReportSetWriteHookForTest({});
        BackEnds().WriteReport(older, texts, ReportPath("report"));
        int calls = 0;
        // Once stopped, the program is gone: every later step stops too.
        ReportSetWriteHookForTest([&calls, stop](FSSafeWriteStep) { return ++calls >= stop; });
        BackEnds().WriteReport(newer, texts, ReportPath("report"));
        const std::string afterCsv = Bytes(csv), afterPdf = Bytes(pdf);
        EXPECT_TRUE(afterCsv == oldCsv || afterCsv == newCsv) << afterCsv.size();
        EXPECT_TRUE(afterPdf == oldPdf || afterPdf == newPdf) << afterPdf.size();
        // The csv is written first; once the pdf is new, the csv is too.
        EXPECT_EQ(afterCsv == newCsv, stop > 4);
        EXPECT_EQ(afterPdf == newPdf, stop > 9);
    }
    ReportSetWriteHookForTest({});
    // A later report writes over what a stopped one left.
    BackEnds().WriteReport(newer, texts, ReportPath("report"));
    EXPECT_EQ(Bytes(csv), newCsv);
    EXPECT_EQ(Bytes(pdf), newPdf);
    EXPECT_FALSE(std::filesystem::exists(HostFile("report", ".csv.tmp")));
    EXPECT_FALSE(std::filesystem::exists(HostFile("report", ".pdf.tmp")));
}

// A report that cannot be written is logged, and no file, neither a part nor
// an earlier report that would pass for this one, is left under its name; the
// other file of the report is written all the same.
TEST_F(ReportBackEndTest, AReportFileThatCannotBeWrittenIsLoggedAndLeavesNoFile)
{
    const ReportTexts::TextTable table = reporttest::LabelTable();
    const ReportTexts texts(&table, "en");
    const TaskReportData record = reporttest::PlainRecord();
    struct Case {
        const char* failing;
        const char* other;
    };
    for (const Case& c : {Case{".csv", ".pdf"}, Case{".pdf", ".csv"}}) {
        SCOPED_TRACE(c.failing);
        BackEnds().WriteReport(record, texts, ReportPath("report"));
        ASSERT_TRUE(std::filesystem::exists(HostFile("report", c.failing)));
        // The temporary file cannot be made where a folder holds its name.
        const std::filesystem::path blocker = HostFile("report", (std::string(c.failing) + ".tmp").c_str());
        std::filesystem::create_directories(blocker);
        testsupport::OutputCapture capture;
        BackEnds().WriteReport(record, texts, ReportPath("report"));
        EXPECT_FALSE(std::filesystem::exists(HostFile("report", c.failing)));
        EXPECT_TRUE(capture.Contains("Reporting: ERROR - " + ReportPath("report") + c.failing +
                                     " could not be written\n"))
            << capture.Text();
        EXPECT_TRUE(std::filesystem::exists(HostFile("report", c.other)));
        std::filesystem::remove(blocker);
    }
}
