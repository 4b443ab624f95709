#include "Reporting/ReportBackEndCSV.hpp"

#include "FileSystem/FSPaths.hpp"
#include "Reporting/ReportFile.hpp"

namespace {

// The names of the columns after the first, which the title names. They
// are the file's own, in every language: a reader finds its columns by
// them.
constexpr const char* kColumnNames[ReportBackEndCSV::kColumns - 1] = {"Value", "Unit", "Maximum", "Maximum unit"};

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

void ReportBackEndCSV::Row(std::initializer_list<std::string> cells)
{
    std::size_t written = 0;
    for (const std::string& cell : cells) {
        if (written++ != 0)
            m_file << m_separator;
        m_file << ReportCsvCell(cell);
    }
    for (; written < kColumns; ++written)
        if (written != 0)
            m_file << m_separator;
    m_file << '\n';
}

void ReportBackEndCSV::AddReportTitle()
{
    if (!m_file.is_open())
        return;
    Row({Text(0), kColumnNames[0], kColumnNames[1], kColumnNames[2], kColumnNames[3]});
    EmptyRow();
}

void ReportBackEndCSV::AddTaskAttributes()
{
    if (!m_file.is_open())
        return;
    const TaskReportData& record = Record();
    const ReportFormatter& format = Formatter();
    Row({Text(1), format.FormatDate(record.reportDateTime)});
    EmptyRow();
    std::string client;
    if (!record.clientFirstName.empty() && !record.clientLastName.empty())
        client = record.clientFirstName + " " + record.clientLastName;
    else if (!record.clientFirstName.empty())
        client = record.clientFirstName;
    else if (!record.clientLastName.empty())
        client = record.clientLastName;
    else
        client = Text(33);
    Row({Text(2), client});
    Row({Text(3), record.farmName.empty() ? Text(34) : record.farmName});
    Row({Text(4), record.fieldName.empty() ? Text(35) : record.fieldName});
    EmptyRow();
    Row({Text(5), record.taskName});
    if (record.taskStartValid) {
        EmptyRow();
        Row({Text(6), format.FormatDate(record.taskStart) + " " + format.FormatTime(record.taskStart)});
    }
    if (record.taskEndValid) {
        EmptyRow();
        Row({Text(7), format.FormatDate(record.taskEnd) + " " + format.FormatTime(record.taskEnd)});
    }
    EmptyRow();
}

void ReportBackEndCSV::AddTaskOperators()
{
    if (!m_file.is_open())
        return;
    const std::vector<OperatorEntry>& operators = Record().operators;
    if (operators.empty())
        Row({Text(8)});
    for (std::size_t i = 0; i < operators.size(); ++i) {
        if (i != 0)
            EmptyRow();
        Row({i == 0 ? Text(8) : std::string(), operators[i].lastName + " " + operators[i].firstName});
    }
    EmptyRow();
}

void ReportBackEndCSV::EquipmentList(const std::vector<EquipmentEntry>& list, const std::string& label)
{
    bool written = false;
    for (const EquipmentEntry& entry : list) {
        const bool hasText = !entry.type.empty() || !entry.model.empty() || !entry.name.empty();
        if (hasText && written)
            EmptyRow();
        for (const std::string* text : {&entry.type, &entry.model, &entry.name}) {
            if (text->empty())
                continue;
            Row({written ? std::string() : label, *text});
            written = true;
        }
    }
}

void ReportBackEndCSV::AddTaskEquipment()
{
    if (!m_file.is_open())
        return;
    EquipmentList(Record().machines, Text(9));
    EmptyRow();
    EquipmentList(Record().implements, Text(10));
    EmptyRow();
}

void ReportBackEndCSV::TotalValues(const TotalsGroup& group)
{
    for (const TotalValue& total : group.totals) {
        if (total.value == 0)
            continue;
        std::string number;
        std::string unit;
        TotalValueParts(total, number, unit);
        Row({GetTotalLabel(total), number, unit});
    }
}

void ReportBackEndCSV::Rate(const TotalsGroup& group)
{
    const auto lower = static_cast<std::uint32_t>(group.rateDDI & 0xFFFFFFFFu);
    const auto upper = static_cast<std::uint32_t>(group.rateDDI >> 32);
    const ReportFormatter& format = Formatter();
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
        Row({Text(15), format.FormatNumber(minimum), minimumLabel, format.FormatNumber(maximum), maximumLabel});
    } else if (group.rateValues.size() == 1) {
        double value = group.rateValues.front();
        std::string label = group.rateUnit;
        if (group.rateDDI != 0)
            ConvertToDisplayUnit(value, label, lower, upper);
        Row({Text(15), format.FormatNumber(value), label});
    } else {
        Row({Text(15)});
    }
}

void ReportBackEndCSV::AddTaskTotals()
{
    if (!m_file.is_open())
        return;
    const TaskReportData& record = Record();
    Row({Text(18)});
    EmptyRow();
    for (const auto& [key, groups] : record.productTotals) {
        if (groups.empty())
            continue;
        const TotalsGroup& group = groups.front();
        // Labelled as the PDF labels them, so that a product of no product
        // group is still named as a product.
        const bool kindTwo = group.productGroupKind == 2;
        if (!group.productGroupName.empty())
            Row({Text(kindTwo ? 13 : 11), group.productGroupName});
        Row({Text(kindTwo ? 14 : 12), group.productName});
        Rate(group);
        for (const TotalsGroup& withTotals : groups) {
            if (!withTotals.totals.empty()) {
                TotalValues(withTotals);
                break;
            }
        }
    }
    EmptyRow();
    Row({Text(19)});
    TotalValues(record.overallTotals);
}

void ReportBackEndCSV::AddTaskComments()
{
    if (!m_file.is_open() || Record().comments.empty())
        return;
    EmptyRow();
    Row({Text(32)});
    for (const std::string& comment : Record().comments)
        Row({comment});
}
