/*
 * The list a caller passes in comes back empty, whatever it held before.
 */
#include "ISODocumentation/Reporting.hpp"

void Reporting::GetAllReports(std::vector<std::unique_ptr<ReportRecord>>& records) { records.clear(); }

void Reporting::GenerateReport(const ReportRecord&, BDC_SetupRoot*) {}

void Reporting::CleanUpAllReports() {}
