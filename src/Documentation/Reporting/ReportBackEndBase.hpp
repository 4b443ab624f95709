#pragma once

#include <cstdint>
#include <string>

#include "Reporting/ReportFormatter.hpp"
#include "Reporting/ReportTaskData.hpp"

// The common interface of the report back ends and the formatting they
// share, so that the CSV file and the PDF of one task show the same values
// in the same units. A back end lives for one report: constructed, driven
// once through its sections in the order report generation calls them,
// destroyed.
class ReportBackEndBase {
public:
    ReportBackEndBase(const TaskReportData& record, const ReportTexts& texts, std::string reportPath)
        : m_record(&record), m_reportPath(std::move(reportPath)), m_texts(&texts)
    {
    }
    ReportBackEndBase(const ReportBackEndBase&) = delete;
    ReportBackEndBase& operator=(const ReportBackEndBase&) = delete;

    // 1 lets report generation go on with the sections.
    virtual int Initialize() = 0;
    virtual void AddReportTitle() = 0;
    virtual void AddReportEnd() = 0;
    virtual void AddTaskAttributes() = 0;
    virtual void AddTaskOperators() = 0;
    virtual void AddTaskEquipment() = 0;
    virtual void AddTaskTotals() = 0;
    virtual void AddTaskComments() = 0;
    virtual void Finalize() = 0;

    // Both 0 for a group without rates.
    virtual void GetMinMax(const TotalsGroup& group, double& minimum, double& maximum) const;
    virtual std::string GetTotalLabel(const TotalValue& total) const;
    // The presented number, then the separator and its unit label when it
    // has one.
    virtual std::string FormatTotalValue(const TotalValue& total, const std::string& separator) const;
    virtual std::string FormatDouble(double value) const;
    virtual std::string FormatDuration(int seconds) const;
    // The value and its label in the display unit of the current unit
    // system; unchanged when the DDI has no representation or a lookup fails.
    virtual void ConvertToDisplayUnit(double& value, std::string& unitLabel, std::uint32_t ddi,
                                      std::uint32_t ddiUpper) const;
    virtual std::uint32_t GetTotalDDI(std::uint32_t kind) const;

    virtual ~ReportBackEndBase() = default;

protected:
    // FormatTotalValue's number text and unit label, apart.
    void TotalValueParts(const TotalValue& total, std::string& number, std::string& unitLabel) const;
    // Also gives the decimals the value was rounded to, when it converted.
    void ConvertToDisplayUnit(double& value, std::string& unitLabel, std::uint32_t ddi, std::uint32_t ddiUpper,
                              int* decimals) const;
    // A presented total with decimals: fixed, never in exponent form.
    virtual std::string FormatDecimal(double value, int decimals) const { return m_formatter.FormatFixed(value, decimals); }

    const TaskReportData& Record() const { return *m_record; }
    const std::string& Text(std::size_t index) const { return m_texts->texts[index]; }
    const ReportTexts& Texts() const { return *m_texts; }
    const ReportFormatter& Formatter() const { return m_formatter; }

    const TaskReportData* m_record;
    std::string m_reportPath;
    const ReportTexts* m_texts;
    ReportFormatter m_formatter;
};

// The standard presentation of a DDI: scale, offset and decimals; scale 0
// for a DDI without one.
struct DDIPresentation {
    double scale = 0.0;
    std::int32_t offset = 0;
    std::uint8_t decimals = 0;
};
DDIPresentation GetDDIPresentation(std::uint32_t ddi);
