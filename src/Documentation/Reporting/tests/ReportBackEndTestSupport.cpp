#include "ReportBackEndTestSupport.hpp"

#include <array>
#include <cstdio>
#include <memory>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "BuildPaths.hpp"

namespace reporttest {

DateTime At(int year, int month, int day, int hour, int minute, int second)
{
    DateTime value;
    EXPECT_TRUE(value.SetLocalDate(year, month, day));
    EXPECT_TRUE(value.SetLocalTime(hour, minute, static_cast<float>(second)));
    return value;
}

ReportTexts::TextTable LabelTable()
{
    ReportTexts::TextTable table;
    for (const int id : {5289, 2795, 7358, 7359, 7360, 7682, 7683, 7226, 4863, 5114, 7280, 7281, 7273, 7275, 7285,
                         7681, 7341, 7673, 7616, 7292, 7531})
        table[static_cast<std::uint16_t>(id)] = "T" + std::to_string(id);
    for (int id = 7625; id <= 7635; ++id)
        table[static_cast<std::uint16_t>(id)] = "T" + std::to_string(id);
    return table;
}

TaskReportData PlainRecord()
{
    TaskReportData record;
    record.reportDateTime = At(2024, 3, 15, 7, 15, 0);
    record.clientFirstName = "Anna";
    record.clientLastName = "Berg";
    record.farmName = "Hof";
    record.fieldName = "North";
    record.taskName = "Spraying";
    record.taskStart = At(2024, 3, 14, 6, 0, 0);
    record.taskStartValid = 1;
    record.taskEnd = At(2024, 3, 14, 18, 30, 0);
    record.taskEndValid = 1;
    return record;
}

std::string Run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return "FAILED";
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        out.append(buffer.data(), got);
    return ::pclose(pipe.release()) == 0 ? out : "FAILED";
}

void InstallReportResources()
{
    const std::filesystem::path resources =
        FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications", nullptr));
    std::filesystem::create_directories(resources);
    const std::filesystem::path shipped = std::filesystem::path(NRV_CONTENT_DIR) / "NAND Flash/sys/V_VERSION/KX3Applications";
    const std::filesystem::path generated =
        std::filesystem::path(NRV_GENERATED_CONTENT_DIR) / "NAND Flash/sys/V_VERSION/KX3Applications";
    std::filesystem::copy_file(shipped / "QBReportingLogo.jpg", resources / "QBReportingLogo.jpg");
    std::filesystem::copy_file(generated / "pdfRepFontSupport.afm", resources / "pdfRepFontSupport.afm");
    std::filesystem::copy_file(generated / "pdfRepFontSupport.pfb", resources / "pdfRepFontSupport.pfb");
}

}  // namespace reporttest

void ReportBackEndTest::SetUp()
{
    FSSetDataRoot(m_root.Str());
    FSSetVersionNumbers(2, 13, 1023);
    FSBuildVersionFolderName();
    VTMetricsReset();
    UnitSystemManager::GetManager()->_currentUnitOfMeasureSystem = "umsMetric";
    reporttest::InstallReportResources();
    std::filesystem::create_directories(FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_MEDIA_ROOT, "Reporting", nullptr)));
}

void ReportBackEndTest::TearDown() { VTMetricsReset(); }

std::string ReportBackEndTest::ReportPath(const std::string& name) const
{
    return FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_MEDIA_ROOT, "Reporting", nullptr) + "\\" + name;
}

std::filesystem::path ReportBackEndTest::HostFile(const std::string& name, const char* extension) const
{
    return FSHostPath(ReportPath(name) + extension);
}

std::filesystem::path ReportBackEndTest::ResourceFolder() const
{
    return FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications", nullptr));
}
