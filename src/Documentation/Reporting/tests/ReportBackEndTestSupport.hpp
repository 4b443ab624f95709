#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NRVUtilities/DateTime.hpp"
#include "Reporting/ReportTaskData.hpp"
#include "TestSupport/TempDir.hpp"

namespace reporttest {

DateTime At(int year, int month, int day, int hour, int minute, int second);

// Label texts of every report index: the text id's own number ("T7285"),
// so that a golden file shows which label went where.
ReportTexts::TextTable LabelTable();

// A record with names, a start and end, no operators, equipment, totals or
// comments.
TaskReportData PlainRecord();

// A shell command's standard output, or "FAILED" when it did not end with 0.
std::string Run(const std::string& command);

// Copies the logo and the code-page font into the versioned content of the
// current data root, where the PDF back end loads them.
void InstallReportResources();

}  // namespace reporttest

// A data root of the test's own with the report resources (logo and font)
// in the versioned content, the folder "Reporting" made, and the terminal's
// settings as at start.
class ReportBackEndTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Device path of a report without extension.
    std::string ReportPath(const std::string& name) const;
    std::filesystem::path HostFile(const std::string& name, const char* extension) const;
    std::filesystem::path ResourceFolder() const;

    testsupport::TempDir m_root{"kx3report"};
};
