#include "Reporting/ReportBackEndBase.hpp"

#include <cmath>
#include <cstdio>

#include "Reporting/ReportCodePages.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {


// DDI per total kind 1 to 12.
constexpr std::uint32_t kTotalDDIs[12] = {80, 81, 82, 89, 90, 91, 116, 117, 118, 119, 120, 148};

constexpr std::uint32_t kFuelDDI = 148;

struct UnitRow {
    std::uint32_t ddi;
    std::uint32_t representation;
    const char* unit;
};

constexpr UnitRow kUnits[] = {
    {1, 31, "l1ha-1"},      {6, 32, "kg1ha-1"},     {11, 309, "count1ha-1"}, {16, 53, "cm"},
    {51, 53, "cm"},         {21, 259, "ml1l-1"},    {26, 285, "g1kg-1"},     {31, 145, "l1t-1"},
    {36, 99, "l1hr-1"},     {41, 134, "kg1hr-1"},   {46, 137, "seeds1hr-1"}, {80, 69, "l"},
    {89, 69, "l"},          {148, 69, "l"},         {81, 12, "kg"},          {90, 12, "kg"},
    {82, 304, "count"},     {91, 304, "count"},     {116, 130, "ha"},        {117, 279, "km"},
    {118, 279, "km"},       {119, 141, "hr"},       {120, 141, "hr"},
};

const UnitRow* FindUnit(std::uint32_t ddi)
{
    for (const UnitRow& row : kUnits)
        if (row.ddi == ddi)
            return &row;
    return nullptr;
}

}  // namespace

DDIPresentation GetDDIPresentation(std::uint32_t ddi)
{
    switch (ddi) {
    case 80: case 89: case 148: return {1.0, 0, 2};
    case 81: case 82: case 90: case 91: return {1.0, 0, 0};
    case 116: return {0.0001, 0, 2};
    case 117: case 118: return {0.000001, 0, 2};
    case 119: case 120: return {0.000278, 0, 2};
    default: return {};
    }
}

void ReportBackEndBase::GetMinMax(const TotalsGroup& group, double& minimum, double& maximum) const
{
    minimum = 0.0;
    maximum = 0.0;
    if (group.rateValues.empty())
        return;
    minimum = 1e308;
    for (const double value : group.rateValues) {
        if (value < minimum)
            minimum = value;
        if (value > maximum)
            maximum = value;
    }
}

std::string ReportBackEndBase::GetTotalLabel(const TotalValue& total) const
{
    if (total.kind >= 1 && total.kind <= 12)
        return Text(19 + total.kind);
    return "unknown";
}

std::string ReportBackEndBase::FormatTotalValue(const TotalValue& total, const std::string& separator) const
{
    std::string text;
    std::string unitLabel;
    TotalValueParts(total, text, unitLabel);
    if (!unitLabel.empty())
        text += separator + unitLabel;
    return text;
}

void ReportBackEndBase::TotalValueParts(const TotalValue& total, std::string& text, std::string& unitLabel) const
{
    double value = 0.0;
    int decimals = 0;
    // The decimals the value was rounded to last: the number shows all of
    // them and no more.
    int shownDecimals = 0;
    unitLabel.clear();
    if (total.kind >= 1 && total.kind <= 12) {
        const std::uint32_t ddi = GetTotalDDI(total.kind);
        const DDIPresentation presentation = GetDDIPresentation(ddi);
        double scale = presentation.scale;
        // Fuel is logged in ml but presented in l.
        if (ddi == kFuelDDI)
            scale = 0.001;
        decimals = presentation.decimals;
        shownDecimals = decimals;
        value = ReportRound((presentation.offset + total.value) * scale, decimals);
        ConvertToDisplayUnit(value, unitLabel, ddi, 0, &shownDecimals);
    } else if (!total.unit.empty()) {
        value = ReportRound((total.offset + total.value) * total.scale, total.decimals);
        unitLabel = total.unit;
    }
    char whole[32];
    if (decimals != 0) {
        text = FormatDecimal(value, shownDecimals);
    } else {
        // A kind without decimals shows the whole part of the value, also
        // when its display unit rounded it to decimals (3306.93 lb: 3306).
        std::snprintf(whole, sizeof whole, "%lld", static_cast<long long>(value));
        text = whole;
    }
}

std::string ReportBackEndBase::FormatDouble(double value) const { return m_formatter.FormatNumber(value); }

std::string ReportBackEndBase::FormatDuration(int seconds) const
{
    return std::to_string(seconds / 3600) + " hr " + std::to_string(seconds % 3600 / 60) + " min ";
}

void ReportBackEndBase::ConvertToDisplayUnit(double& value, std::string& unitLabel, std::uint32_t ddi,
                                             std::uint32_t ddiUpper) const
{
    ConvertToDisplayUnit(value, unitLabel, ddi, ddiUpper, nullptr);
}

void ReportBackEndBase::ConvertToDisplayUnit(double& value, std::string& unitLabel, std::uint32_t ddi,
                                             std::uint32_t ddiUpper, int* decimals) const
{
    const UnitRow* row = ddiUpper == 0 ? FindUnit(ddi) : nullptr;
    if (row == nullptr)
        return;
    VariableNumber number;
    number.SetValueWithUnitId(row->representation, row->unit, value);
    if (!number.IsValid())
        return;
    RepresentationManager* representations = RepresentationManager::GetManager();
    auto* representation = representations != nullptr
                               ? dynamic_cast<VariableRepresentation*>(representations->FindRepresentation(row->representation))
                               : nullptr;
    UnitSystemManager* units = UnitSystemManager::GetManager();
    if (representation == nullptr || units == nullptr)
        return;
    UnitOfMeasure* display = representation->GetUnitOfMeasureForSystem(units->_currentUnitOfMeasureSystem);
    if (display == nullptr || number.SetTargetUnitOfMeasure(display) != SC_SUCCESS)
        return;
    value = ReportRound(number.GetValue(), number.GetDecimals());
    if (decimals != nullptr)
        *decimals = number.GetDecimals();
    std::string label;
    number.GetUnitLabel(label);
    unitLabel = ReportUtf8(Texts().displayCodePage, label);
}

std::uint32_t ReportBackEndBase::GetTotalDDI(std::uint32_t kind) const
{
    return kind >= 1 && kind <= 12 ? kTotalDDIs[kind - 1] : 0;
}
