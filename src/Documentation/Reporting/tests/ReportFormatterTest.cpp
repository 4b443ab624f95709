#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NRVUtilities/DateTime.hpp"
#include "Reporting/ReportBackEndBase.hpp"
#include "Reporting/ReportBackEndCSV.hpp"
#include "ReportBackEndTestSupport.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "VTCommon/VTLanguages.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

// The shared formatting alone, as the PDF rows use it.
class BaseOnly : public ReportBackEndBase {
public:
    using ReportBackEndBase::ReportBackEndBase;
    int Initialize() override { return 1; }
    void AddReportTitle() override {}
    void AddReportEnd() override {}
    void AddTaskAttributes() override {}
    void AddTaskOperators() override {}
    void AddTaskEquipment() override {}
    void AddTaskTotals() override {}
    void AddTaskComments() override {}
    void Finalize() override {}
};

struct Settings {
    int decimalFormat = 1;
    int timeFormat = 0;
    int dateFormat = 0;
    int separator = 0;
};

class ReportFormatterTest : public ::testing::Test {
protected:
    void SetUp() override { UnitSystemManager::GetManager()->_currentUnitOfMeasureSystem = "umsMetric"; }
    void TearDown() override
    {
        VTMetricsReset();
        UnitSystemManager::GetManager()->_currentUnitOfMeasureSystem = "umsMetric";
    }
    static void Use(const Settings& s)
    {
        ASSERT_EQ(1, VTMetricsSetDecimalFormat(s.decimalFormat, false));
        ASSERT_EQ(1, VTMetricsSetTimeFormat(s.timeFormat, false));
        ASSERT_EQ(1, VTMetricsSetDateFormat(s.dateFormat, false));
        ASSERT_EQ(1, VTMetricsSetDateSeparatorFormat(s.separator, false));
    }

    TaskReportData m_record;
    ReportTexts m_texts{nullptr, nullptr};
};

TotalValue Total(std::uint32_t kind, double value)
{
    TotalValue total;
    total.kind = kind;
    total.value = value;
    return total;
}

}  // namespace

// Every total kind: (offset + raw value) x scale of the kind's standard
// presentation, rounded half up to its decimals, converted to the display
// unit and rounded to that unit's decimals; a kind without decimals shows
// the whole part only. Both files show the same text with the terminal's
// decimal mark; only the separator before the unit differs.
TEST_F(ReportFormatterTest, EveryTotalKindIsPresentedInTheDisplayUnitWithTheTerminalsDecimalMark)
{
    struct Case {
        const char* name;
        const char* unitSystem;
        int decimalFormat;
        TotalValue total;
        std::string text;  // separator " "
    };
    TotalValue ownUnit = Total(13, 1235.0);
    ownUnit.unit = "bales";
    ownUnit.scale = 0.5;
    ownUnit.decimals = 1;
    const std::vector<Case> cases = {
        {"1 volume", "umsMetric", 1, Total(1, 6172800), "6172800 l"},
        {"1 volume, comma", "umsMetric", 0, Total(1, 6172800), "6172800 l"},
        {"2 mass", "umsMetric", 0, Total(2, 1500), "1500 kg"},
        // 3306.93 lb: no decimals for a mass, and no rounding up either.
        {"2 mass in pounds", "umsEnglish", 1, Total(2, 1500), "3306 lb"},
        // A count has no display unit: the number stands alone.
        {"3 count", "umsMetric", 1, Total(3, 7), "7"},
        {"4 volume", "umsMetric", 0, Total(4, 250), "250 l"},
        {"5 mass", "umsMetric", 1, Total(5, 999), "999 kg"},
        {"5 mass in pounds", "umsEnglish", 1, Total(5, 999), "2202 lb"},
        {"6 count", "umsMetric", 1, Total(6, 12), "12"},
        // 12.3456 ha rounds to 12.35 ha.
        {"7 area", "umsMetric", 1, Total(7, 123456), "12.35 ha"},
        {"7 area, comma", "umsMetric", 0, Total(7, 123456), "12,35 ha"},
        {"7 area rounds down", "umsMetric", 1, Total(7, 123446), "12.34 ha"},
        // 12.35 ha first, then 30.5175 ac: 30.52, not 30.51 from 12.3456 ha.
        {"7 area in acres", "umsEnglish", 1, Total(7, 123456), "30.52 ac"},
        {"8 distance", "umsMetric", 0, Total(8, 2504999), "2,5 km"},
        {"9 distance", "umsMetric", 1, Total(9, 2506000), "2.51 km"},
        // 2.51 km first, then 1.5596 mi.
        {"9 distance in miles", "umsEnglish", 1, Total(9, 2506000), "1.56 mi"},
        // 9900 s x 0.000278 = 2.7522 hr.
        {"10 time", "umsMetric", 1, Total(10, 9900), "2.75 hr"},
        {"11 time, comma", "umsMetric", 0, Total(11, 9900), "2,75 hr"},
        // Logged in ml, shown in l.
        {"12 fuel", "umsMetric", 1, Total(12, 12400), "12.4 l"},
        {"12 fuel in gallons", "umsEnglish", 1, Total(12, 12400), "3.28 gal"},
        // Never "1.23457e+06".
        {"a million litres", "umsMetric", 1, Total(1, 1234567), "1234567 l"},
        {"negative area", "umsMetric", 1, Total(7, -27522), "-2.75 ha"},
        // 617.5 bales at one decimal, shown whole as a kind without decimals.
        {"unknown kind, own unit", "umsMetric", 1, ownUnit, "617 bales"},
        {"unknown kind", "umsMetric", 1, Total(13, 99), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitSystemManager::GetManager()->_currentUnitOfMeasureSystem = c.unitSystem;
        Use({c.decimalFormat, 0, 0, 0});
        BaseOnly base(m_record, m_texts, "unused");
        ReportBackEndCSV csv(m_record, m_texts, "unused");
        EXPECT_EQ(c.text, base.FormatTotalValue(c.total, " "));
        std::string csvText = c.text;
        if (const std::size_t blank = csvText.find(' '); blank != std::string::npos)
            csvText[blank] = ';';
        EXPECT_EQ(csvText, csv.FormatTotalValue(c.total, ";"));
    }
    BaseOnly base(m_record, m_texts, "unused");
    EXPECT_EQ("unknown", base.GetTotalLabel(Total(13, 1)));
}

TEST_F(ReportFormatterTest, DatesAndTimesFollowTheRegionalSettings)
{
    struct Case {
        Settings settings;
        int year, month, day, hour, minute;
        std::string date, time;
    };
    const std::vector<Case> cases = {
        {{1, 0, 1, 0}, 2024, 1, 7, 13, 5, "07/2024/01", "13:05"},
        {{1, 0, 5, 0}, 2024, 1, 7, 13, 5, "2024/07/01", "13:05"},
        {{1, 0, 0, 1}, 2024, 3, 15, 7, 15, "15.03.2024", "07:15"},
        {{1, 0, 4, 0}, 2024, 3, 15, 7, 15, "2024/03/15", "07:15"},
        {{1, 0, 3, 0}, 2024, 3, 15, 7, 15, "03/15/2024", "07:15"},
        {{1, 0, 2, 0}, 2024, 3, 15, 7, 15, "03/2024/15", "07:15"},
        {{1, 1, 0, 0}, 2024, 1, 7, 13, 5, "07/01/2024", "01:05 pm"},
        // Noon and midnight as a 12-hour clock reads them.
        {{1, 1, 0, 0}, 2024, 1, 7, 12, 5, "07/01/2024", "12:05 pm"},
        {{1, 1, 0, 0}, 2024, 1, 7, 0, 30, "07/01/2024", "12:30 am"},
        {{1, 1, 0, 0}, 2024, 1, 7, 11, 59, "07/01/2024", "11:59 am"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date + " " + c.time);
        Use(c.settings);
        const DateTime when = reporttest::At(c.year, c.month, c.day, c.hour, c.minute, 0);
        ReportFormatter formatter;
        EXPECT_EQ(c.date, formatter.FormatDate(when));
        EXPECT_EQ(c.time, formatter.FormatTime(when));
    }
}

TEST_F(ReportFormatterTest, MinimumAndMaximumOfTheRates)
{
    struct Case {
        std::vector<double> rates;
        double minimum, maximum;
    };
    const std::vector<Case> cases = {{{3, 1, 2}, 1, 3}, {{5}, 5, 5}, {{}, 0, 0}, {{-2, -1}, -2, 0}};
    BaseOnly base(m_record, m_texts, "unused");
    for (const Case& c : cases) {
        TotalsGroup group;
        group.rateValues = c.rates;
        double minimum = -7;
        double maximum = -7;
        base.GetMinMax(group, minimum, maximum);
        EXPECT_EQ(c.minimum, minimum);
        EXPECT_EQ(c.maximum, maximum);
    }
}

TEST_F(ReportFormatterTest, TheReportLanguageIsTheTerminalsActiveLanguage)
{
    ASSERT_EQ(1, VTMetricsSetActiveLanguage("ru", false));
    EXPECT_EQ("ru", GetVTLanguageCode());
    EXPECT_EQ(21, ReportTexts(nullptr, GetVTLanguageCode().c_str()).languageIndex);
}
