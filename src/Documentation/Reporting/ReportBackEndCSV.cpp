#include "Reporting/ReportBackEndCSV.hpp"

#include <cstdio>
#include <sstream>

#include "FileSystem/FSPaths.hpp"
#include "Reporting/ReportFile.hpp"

namespace {

// The stream's default form of a double: six significant digits, point.
std::string StreamNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

std::string ReportCsvCell(const std::string& text)
{
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

ReportBackEndCSV::ReportBackEndCSV(const TaskReportData& record, const ReportTexts& texts, std::string reportPath)
    : ReportBackEndBase(record, texts, std::move(reportPath))
{
}

ReportBackEndCSV::~ReportBackEndCSV() { Finalize(); }

int ReportBackEndCSV::Initialize()
{
    if (m_file.is_open())
        return 1;
    m_reportPath += ".csv";
    m_file.open(FSHostPath(ReportTemporaryPath(m_reportPath)), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!m_file.is_open())
        ReportWriteFile(m_reportPath, {}, false);
    return 1;
}

void ReportBackEndCSV::Finalize()
{
    if (!m_file.is_open())
        return;
    m_file.close();
    ReportCommitTemporaryFile(m_reportPath, !m_file.fail());
}

std::string ReportBackEndCSV::FormatDouble(double value) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    std::string number = text;
    if (const std::size_t at = number.find(','); at != std::string::npos)
        number[at] = '.';
    return number;
}

void ReportBackEndCSV::NameRow(const std::string& label, const std::string& value)
{
    m_file << ReportCsvCell(label) << m_separator << ReportCsvCell(value) << ";;\n";
}

void ReportBackEndCSV::AddReportTitle()
{
    if (!m_file.is_open())
        return;
    m_file << ReportCsvCell(Text(0)) << m_rowEnd << m_rowEnd;
}

void ReportBackEndCSV::AddTaskAttributes()
{
    if (!m_file.is_open())
        return;
    const TaskReportData& record = Record();
    NameRow(Text(1), m_csvFormatter.FormatDate(record.reportDateTime));
    m_file << ";;;\n";
    std::string client;
    if (!record.clientFirstName.empty() && !record.clientLastName.empty())
        client = record.clientFirstName + " " + record.clientLastName;
    else if (!record.clientFirstName.empty())
        client = record.clientFirstName;
    else if (!record.clientLastName.empty())
        client = record.clientLastName;
    else
        client = Text(33);
    NameRow(Text(2), client);
    NameRow(Text(3), record.farmName.empty() ? Text(34) : record.farmName);
    NameRow(Text(4), record.fieldName.empty() ? Text(35) : record.fieldName);
    m_file << ";;;\n";
    NameRow(Text(5), record.taskName);
    if (record.taskStartValid) {
        m_file << ";;;\n";
        NameRow(Text(6), m_csvFormatter.FormatDate(record.taskStart) + " " + m_csvFormatter.FormatTime(record.taskStart));
    }
    if (record.taskEndValid) {
        m_file << ";;;\n";
        NameRow(Text(7), m_csvFormatter.FormatDate(record.taskEnd) + " " + m_csvFormatter.FormatTime(record.taskEnd));
    }
    m_file << m_rowEnd;
}

void ReportBackEndCSV::AddTaskOperators()
{
    if (!m_file.is_open())
        return;
    m_file << ReportCsvCell(Text(8)) << m_separator;
    bool first = true;
    for (const OperatorEntry& entry : Record().operators) {
        if (!first)
            m_file << m_rowEnd << m_separator;
        first = false;
        m_file << ReportCsvCell(entry.lastName + " " + entry.firstName) << m_rowEnd;
    }
    m_file << m_rowEnd;
}

void ReportBackEndCSV::EquipmentList(const std::vector<EquipmentEntry>& list, const std::string& label)
{
    bool written = false;
    for (const EquipmentEntry& entry : list) {
        const bool hasText = !entry.type.empty() || !entry.model.empty() || !entry.name.empty();
        if (hasText && written)
            m_file << m_rowEnd;
        for (const std::string* text : {&entry.type, &entry.model, &entry.name}) {
            if (text->empty())
                continue;
            if (!written)
                m_file << ReportCsvCell(label);
            written = true;
            m_file << m_separator << ReportCsvCell(*text) << m_rowEnd;
        }
    }
}

void ReportBackEndCSV::AddTaskEquipment()
{
    if (!m_file.is_open())
        return;
    EquipmentList(Record().machines, Text(9));
    m_file << m_rowEnd;
    EquipmentList(Record().implements, Text(10));
    m_file << m_rowEnd;
}

void ReportBackEndCSV::TotalValues(const TotalsGroup& group)
{
    for (const TotalValue& total : group.totals) {
        if (total.value == 0)
            continue;
        m_file << ReportCsvCell(GetTotalLabel(total)) << m_separator << FormatTotalValue(total, m_separator)
               << m_rowEnd;
    }
}

void ReportBackEndCSV::Rate(const TotalsGroup& group)
{
    const auto lower = static_cast<std::uint32_t>(group.rateDDI & 0xFFFFFFFFu);
    const auto upper = static_cast<std::uint32_t>(group.rateDDI >> 32);
    if (group.rateValues.size() >= 2) {
        double minimum = 0.0;
        double maximum = 0.0;
        GetMinMax(group, minimum, maximum);
        std::string minimumLabel = group.rateUnit;
        std::string maximumLabel = group.rateUnit;
        if (group.rateDDI != 0) {
            ConvertToDisplayUnit(minimum, minimumLabel, lower, upper);
            ConvertToDisplayUnit(maximum, maximumLabel, lower, upper);
        }
        m_file << StreamNumber(minimum) << m_separator << ReportCsvCell(minimumLabel) << m_separator
               << StreamNumber(maximum) << m_separator << ReportCsvCell(maximumLabel) << m_rowEnd;
    } else if (group.rateValues.size() == 1) {
        double value = group.rateValues.front();
        std::string label = group.rateUnit;
        if (group.rateDDI != 0)
            ConvertToDisplayUnit(value, label, lower, upper);
        m_file << StreamNumber(value) << m_separator << ReportCsvCell(label) << m_rowEnd;
    } else {
        m_file << m_rowEnd;
    }
}

void ReportBackEndCSV::AddTaskTotals()
{
    if (!m_file.is_open())
        return;
    const TaskReportData& record = Record();
    m_file << ReportCsvCell(Text(18)) << m_rowEnd << m_rowEnd;
    for (const auto& [key, groups] : record.productTotals) {
        if (groups.empty())
            continue;
        const TotalsGroup& group = groups.front();
        if (!group.productGroupName.empty())
            m_file << ReportCsvCell(Text(11)) << m_separator << ReportCsvCell(group.productGroupName) << m_rowEnd;
        if (group.productGroupKind == 1)
            m_file << ReportCsvCell(Text(12));
        else if (group.productGroupKind == 2)
            m_file << ReportCsvCell(Text(14));
        m_file << m_separator << ReportCsvCell(group.productName) << m_rowEnd;
        m_file << ReportCsvCell(Text(15)) << m_separator;
        Rate(group);
        for (const TotalsGroup& withTotals : groups) {
            if (!withTotals.totals.empty()) {
                TotalValues(withTotals);
                break;
            }
        }
    }
    m_file << m_rowEnd << ReportCsvCell(Text(19)) << m_rowEnd;
    TotalValues(record.overallTotals);
}

void ReportBackEndCSV::AddTaskComments()
{
    if (!m_file.is_open() || Record().comments.empty())
        return;
    m_file << m_rowEnd << ReportCsvCell(Text(32)) << m_rowEnd;
    for (const std::string& comment : Record().comments)
        m_file << ReportCsvCell(comment) << m_rowEnd;
}
