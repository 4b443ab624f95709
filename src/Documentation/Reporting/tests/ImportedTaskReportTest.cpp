#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "Reporting/ReportTextSource.hpp"
#include "Reporting/Reporting.hpp"
#include "ReportBackEndTestSupport.hpp"
#include "ReportTestSupport.hpp"
#include "TestSupport/TaskDataTestRoot.hpp"
#include "TestSupport/TaskDataXml.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

// The label texts as the terminal answers them: in the pool's ISO 8859-1.
class TerminalTexts : public ReportTextSource {
public:
    std::shared_ptr<const Map> Snapshot() const override
    {
        auto map = std::make_shared<Map>();
        for (const auto& [id, text] : reporttest::LabelTable())
            (*map)[id] = text;
        (*map)[7630] = "Gesamtfl\xE4" "che";
        (*map)[7281] = "Sorten";
        (*map)[7285] = "Rate";
        return map;
    }
};

// A sprayer logging total area, volume and effective time in three
// intervals, with names in UTF-8 as a farm office writes them, and one
// product allocated just before the work began: 20000 x 0.01 = 200 l/ha.
const std::string kTask =
    "<CTR A=\"CTR1\" B=\"M\xC3\xBCller\" C=\"Hans\"/><FRM A=\"FRM1\" B=\"Hof S\xC3\xBC" "d\" I=\"CTR1\"/>"
    "<PFD A=\"PFD1\" C=\"Gro\xC3\x9F" "e Breite\" D=\"10000\" E=\"CTR1\" F=\"FRM1\"/>"
    "<WKR A=\"WKR1\" B=\"J\xC3\xA4ger\" C=\"J\xC3\xB6rg\"/>"
    "<VPN A=\"VPN1\" B=\"0\" C=\"0.01\" D=\"2\" E=\"l/ha\"/><PDT A=\"PDT1\" B=\"Glyphosat 360\"/>"
    "<DVC A=\"DVC1\" B=\"Spritze\" D=\"A00C840000000000\" F=\"01\" G=\"02\">"
    "<DET A=\"DET1\" B=\"1\" C=\"1\" D=\"Gest\xC3\xA4nge\" E=\"0\" F=\"0\"><DOR A=\"2\"/><DOR A=\"3\"/><DOR A=\"4\"/></DET>"
    "<DPD A=\"2\" B=\"0074\" C=\"1\" D=\"16\"/><DPD A=\"3\" B=\"0050\" C=\"1\" D=\"16\"/>"
    "<DPD A=\"4\" B=\"0077\" C=\"1\" D=\"16\"/></DVC>"
    "<TSK A=\"TSK1\" B=\"Spritzen\" C=\"CTR1\" D=\"FRM1\" E=\"PFD1\" G=\"4\">"
    "<TIM A=\"2024-05-01T08:00:00\" B=\"2024-05-01T12:00:00\" D=\"2\"/>"
    "<TIM A=\"2024-05-01T08:00:00\" B=\"2024-05-01T09:00:00\" D=\"4\"><DLV A=\"0074\" B=\"40000\" C=\"DET1\"/>"
    "<DLV A=\"0050\" B=\"2000000\" C=\"DET1\"/><DLV A=\"0077\" B=\"3000\" C=\"DET1\"/></TIM>"
    "<TIM A=\"2024-05-01T09:10:00\" B=\"2024-05-01T10:00:00\" D=\"4\"><DLV A=\"0074\" B=\"80000\" C=\"DET1\"/>"
    "<DLV A=\"0050\" B=\"4000000\" C=\"DET1\"/><DLV A=\"0077\" B=\"6000\" C=\"DET1\"/></TIM>"
    "<TIM A=\"2024-05-01T10:10:00\" B=\"2024-05-01T11:00:00\" D=\"4\"><DLV A=\"0074\" B=\"123456\" C=\"DET1\"/>"
    "<DLV A=\"0050\" B=\"6172800\" C=\"DET1\"/><DLV A=\"0077\" B=\"9900\" C=\"DET1\"/></TIM>"
    "<WAN A=\"WKR1\"/><DAN A=\"A000000000000000\" C=\"DVC1\"/>"
    "<PAN A=\"PDT1\" B=\"0001\" C=\"20000\" F=\"VPN1\"><ASP A=\"2024-05-01T07:55:00\" D=\"4\"/></PAN>"
    "</TSK>";

// Reads the file as strict UTF-8 and as ";"-separated CSV; prints the
// number of cells of each row, then the header, one cell a line.
constexpr const char* kStrictCsv = R"(
import csv, sys
with open(sys.argv[1], encoding='utf-8', errors='strict', newline='') as f:
    rows = list(csv.reader(f, delimiter=';', strict=True))
print(' '.join(sorted({str(len(r)) for r in rows})))
for cell in rows[0]:
    print(cell)
)";

class ImportedTaskReportTest : public TaskDataTest {
protected:
    void SetUp() override
    {
        TaskDataTest::SetUp();
        OpenWithTables();
        FSSetVersionNumbers(2, 13, 1023);
        FSBuildVersionFolderName();
        reporttest::InstallReportResources();
        VTMetricsReset();
        UnitSystemManager::GetManager()->_currentUnitOfMeasureSystem = "umsMetric";
    }
    void TearDown() override
    {
        VTMetricsReset();
        TaskDataTest::TearDown();
    }
};

}  // namespace

TEST_F(ImportedTaskReportTest, EveryLetterTheProductAndItsRateAndTheRegionsDecimalMarkInBothFiles)
{
    ASSERT_TRUE(testsupport::ImportTaskDataXml(reporttest::Document(kTask)).parsed);
    struct Case {
        const char* language;
        int decimalFormat;
        const char* area;  // in the PDF; the CSV holds number and unit apart
        const char* csvArea;
    };
    const std::vector<Case> cases = {
        {"de", 0, "Gesamtfl\xC3\xA4" "che 12,35 ha", "Gesamtfl\xC3\xA4" "che;12,35;ha;;"},
        {"en", 1, "Gesamtfl\xC3\xA4" "che 12.35 ha", "Gesamtfl\xC3\xA4" "che;12.35;ha;;"},
    };
    const std::filesystem::path folder =
        FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_MEDIA_ROOT, "Reporting", nullptr));
    const std::string base = "TSK_Hans_M\xC3\xBCller_Gro\xC3\x9F" "e Breite_Spritzen_20240501_080000";
    TerminalTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        std::filesystem::remove_all(folder);
        ASSERT_EQ(1, VTMetricsSetActiveLanguage(c.language, false));
        ASSERT_EQ(1, VTMetricsSetDecimalFormat(c.decimalFormat, false));
        Reporting reporting;
        reporting.SetReportTextSource(&texts);
        std::vector<std::unique_ptr<TaskElement>> tasks;
        ASSERT_EQ(0, reporting.GetAllReports(tasks));
        ASSERT_EQ(1u, tasks.size());
        ASSERT_EQ(0, reporting.GenerateReport(tasks[0].get(), nullptr));

        // The names on the card are UTF-8, as every reader of the card
        // takes them.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        ASSERT_EQ((std::vector<std::string>{base + ".csv", base + ".pdf"}), names);

        const std::filesystem::path pdf = folder / (base + ".pdf");
        EXPECT_NE("FAILED", reporttest::Run("qpdf --check '" + pdf.string() + "'"));
        const std::string text = reporttest::Run("pdftotext -raw '" + pdf.string() + "' -");
        for (const std::string expected :
             {"Hans M\xC3\xBCller", "Hof S\xC3\xBC" "d", "Gro\xC3\x9F" "e Breite", "J\xC3\xB6rg J\xC3\xA4ger",
              "Sorten Glyphosat 360", "Rate 200 l/ha", c.area})
            EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
        EXPECT_EQ(std::string::npos, text.find('?')) << text;

        const std::filesystem::path csv = folder / (base + ".csv");
        EXPECT_EQ("5\nQuenby Documentation Basics\nValue\nUnit\nMaximum\nMaximum unit\n",
                  RunPython(kStrictCsv, "'" + csv.string() + "'"));
        const std::string rows = testsupport::ReadFileBytes(csv);
        for (const std::string expected :
             {"T2795;Hans M\xC3\xBCller;;;\n", "T7358;Hof S\xC3\xBC" "d;;;\n", "T7359;Gro\xC3\x9F" "e Breite;;;\n",
              "T7226;J\xC3\xA4ger J\xC3\xB6rg;;;\n", "Sorten;Glyphosat 360;;;\n", "Rate;200;l/ha;;\n"})
            EXPECT_NE(std::string::npos, rows.find(expected)) << expected << "\n" << rows;
        EXPECT_NE(std::string::npos, rows.find(std::string(c.csvArea) + "\n")) << rows;
    }
}
