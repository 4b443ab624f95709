#pragma once

#include <fstream>
#include <initializer_list>
#include <string>

#include "Reporting/ReportBackEndBase.hpp"

// One task's report as rows of ";"-separated cells in UTF-8, the first
// holding a label of the report texts. Every row has the same five cells,
// as the first row names them, so that a spreadsheet or a strict reader
// takes the file as one table: label, value, unit, and for a rate range
// its maximum with its unit. Numbers carry the terminal's decimal mark,
// which ";" never clashes with. A cell that holds a ";", a quote or a line
// break is quoted (RFC 4180), so that it cannot shift the columns; every
// other cell is written as it stands.
class ReportBackEndCSV : public ReportBackEndBase {
public:
    ReportBackEndCSV(const TaskReportData& record, const ReportTexts& texts, std::string reportPath);
    ~ReportBackEndCSV() override;

    int Initialize() override;
    void AddReportTitle() override;
    void AddReportEnd() override {}
    void AddTaskAttributes() override;
    void AddTaskOperators() override;
    void AddTaskEquipment() override;
    void AddTaskTotals() override;
    void AddTaskComments() override;
    void Finalize() override;

    static constexpr std::size_t kColumns = 5;

private:
    // One row: the cells given, then empty ones up to kColumns.
    void Row(std::initializer_list<std::string> cells);
    void EmptyRow() { Row({}); }
    void EquipmentList(const std::vector<EquipmentEntry>& list, const std::string& label);
    void TotalValues(const TotalsGroup& group);
    void Rate(const TotalsGroup& group);

    std::string m_separator = ";";
    std::ofstream m_file;
};

// The cell as it is, or in quotes with its quotes doubled when it holds a
// ";", a quote or a line break.
std::string ReportCsvCell(const std::string& text);
