#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class BDC_SetupRoot;

// The report data of one task, as the report generator reads it.
class ReportRecord {
public:
    virtual ~ReportRecord() = default;
};

// The documentation reports' generator. The reports themselves are not
// built yet: this class is a stand-in that finds no records, and whose
// generating and cleaning up do nothing. The documentation task drives it
// through these calls only, so the real generator takes its place here.
class Reporting {
public:
    Reporting() = default;
    virtual ~Reporting() = default;
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

    // The report data of every task; the stand-in has none.
    virtual void GetAllReports(std::vector<std::unique_ptr<ReportRecord>>& records);
    virtual void GenerateReport(const ReportRecord& record, BDC_SetupRoot* setupRoot);
    // Removes what the reports wrote.
    virtual void CleanUpAllReports();

    // What the user interface chose for the reports.
    void SetSettings(std::uint32_t settings) { m_settings = settings; }
    std::uint32_t GetSettings() const { return m_settings; }

private:
    std::uint32_t m_settings = 0;
};
