#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "Reporting/ReportingDBAccess.hpp"
#include "TestSupport/TaskDataTestRoot.hpp"
#include "TestSupport/TaskDataXml.hpp"
#include "ReportTestSupport.hpp"

namespace {

// A sprayer whose one element logs the total area (DDI 116) on object 2,
// without a presentation of its own.
constexpr const char* kDevice =
    "<DVC A=\"DVC1\" B=\"Sprayer\" C=\"1.0\" D=\"A00C840000000000\" E=\"S-1\" F=\"53545255435431\" "
    "G=\"656E50005555FF\"><DET A=\"DET1\" B=\"1\" C=\"1\" D=\"Boom\" E=\"0\" F=\"0\"><DOR A=\"2\"/></DET>"
    "<DPD A=\"2\" B=\"0074\" C=\"1\" D=\"16\" E=\"Area\"/></DVC>";

constexpr const char* kProducts =
    "<VPN A=\"VPN1\" B=\"0\" C=\"0.01\" D=\"2\" E=\"l/ha\"/><VPN A=\"VPN2\" B=\"-100\" C=\"0.01\" D=\"2\" E=\"l/ha\"/>"
    "<PGP A=\"PGP1\" B=\"Herbicides\" C=\"1\"/>"
    "<PDT A=\"PDT1\" B=\"Glyphosate\" C=\"PGP1\"/><PDT A=\"PDT2\" B=\"Dicamba\" C=\"PGP1\"/>";

std::string Interval(const char* start, const char* stop, const char* dlvs)
{
    return std::string("<TIM A=\"2024-05-01T") + start + "\" B=\"2024-05-01T" + stop + "\" D=\"4\">" + dlvs + "</TIM>";
}

std::string Allocation(const char* product, const char* amount, const char* presentation, const char* at)
{
    return std::string("<PAN A=\"") + product + "\" B=\"0001\" C=\"" + amount + "\" F=\"" + presentation +
           "\"><ASP A=\"2024-05-01T" + at + "\" D=\"4\"/></PAN>";
}

std::string Area(const char* value) { return std::string("<DLV A=\"0074\" B=\"") + value + "\" C=\"DET1\"/>"; }

constexpr const char* kPlanned = "<TIM A=\"2024-05-01T09:00:00\" B=\"2024-05-01T13:00:00\" D=\"2\"/>";

class ReportingDBAccessTest : public TaskDataTest {
protected:
    void SetUp() override
    {
        TaskDataTest::SetUp();
        OpenWithTables();
    }

    // The record of the only task of the imported document.
    int Collect(const std::string& body, TaskReportData& record, BDC_SetupRoot* setupRoot = nullptr)
    {
        const auto import = testsupport::ImportTaskDataXml(reporttest::Document(body));
        // A missing reference is reported and stored all the same.
        const std::vector<ImportErrorEntry> errors = TakeImportErrors();
        EXPECT_TRUE(import.parsed) << (errors.empty() ? "" : errors.front().description);
        std::vector<std::unique_ptr<TaskElement>> tasks;
        EXPECT_EQ(0, m_access.GetDBAllTasks(tasks));
        if (tasks.size() != 1) {
            ADD_FAILURE() << tasks.size() << " tasks";
            return -1;
        }
        tasks[0]->LoadChildren();
        return m_access.GetDBAllTaskAttributes(tasks[0].get(), record, setupRoot);
    }

    ReportingDBAccess m_access;
};

// A case's name as a test's name.
std::string TestName(std::string name)
{
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            c = '_';
    return name;
}

double TotalOf(const TotalsGroup& group, std::uint32_t kind)
{
    for (const TotalValue& value : group.totals)
        if (value.kind == kind)
            return value.value;
    return -1.0;
}

}  // namespace

namespace {

// The stored ids are one above the XML ids' numbers.
struct ProductTotal {
    std::uint32_t productId;
    std::uint32_t valuePresentationId;
    double area;
    std::vector<double> rates;
};
struct TotalsCase {
    const char* name;
    std::string task;
    std::vector<ProductTotal> products;
    double overallArea;
};
const std::vector<TotalsCase> kTotalsCases = {
    {"one product over two intervals",
     Allocation("PDT1", "200", "VPN1", "10:00:00") + Allocation("PDT1", "200", "VPN1", "11:00:00") + Interval("10:00:00", "11:00:00", Area("10").c_str()) +
         Interval("11:00:00", "12:00:00", Area("25").c_str()),
     {{2, 2, 25.0, {2.0}}},
     25.0},
    {"two products, one interval each",
     Allocation("PDT1", "200", "VPN1", "10:00:00") + Allocation("PDT2", "200", "VPN1", "11:00:00") +
         Interval("10:00:00", "11:00:00", Area("10").c_str()) +
         Interval("11:00:00", "12:00:00", Area("25").c_str()),
     {{2, 2, 10.0, {2.0}}, {3, 2, 15.0, {2.0}}},
     25.0},
    // The stamp at the stop belongs to the next interval only; listed
    // first, it would take the interval if it were selected.
    {"a stamp at the interval's stop is not the interval's",
     Allocation("PDT2", "200", "VPN1", "11:00:00") + Allocation("PDT1", "200", "VPN1", "10:00:00") +
         Interval("10:00:00", "11:00:00", Area("10").c_str()),
     {{2, 2, 10.0, {2.0}}},
     10.0},
    {"the offset is added before the scale", Allocation("PDT1", "200", "VPN2", "10:00:00") +
                                                 Interval("10:00:00", "11:00:00", Area("10").c_str()),
     {{2, 3, 10.0, {1.0}}},
     10.0},
    {"the later interval's rate first",
     Allocation("PDT1", "200", "VPN1", "10:00:00") + Allocation("PDT1", "300", "VPN1", "11:00:00") +
         Interval("10:00:00", "11:00:00", Area("10").c_str()) +
         Interval("11:00:00", "12:00:00", Area("25").c_str()),
     {{2, 2, 25.0, {3.0, 2.0}}},
     25.0},
    {"an interval without values adds nothing",
     Allocation("PDT1", "200", "VPN1", "10:00:00") + Interval("10:00:00", "11:00:00", Area("10").c_str()) +
         Interval("11:00:00", "12:00:00", ""),
     {{2, 2, 10.0, {2.0}}},
     10.0},
    // The product in force when an interval starts counts for it, also when
    // it was chosen before the work began or planned without a stamp.
    {"a product chosen before the work began covers every interval",
     Allocation("PDT1", "200", "VPN1", "09:55:00") + Interval("10:00:00", "11:00:00", Area("10").c_str()) +
         Interval("11:00:00", "12:00:00", Area("25").c_str()),
     {{2, 2, 25.0, {2.0}}},
     25.0},
    {"a product planned without a stamp covers every interval",
     "<PAN A=\"PDT1\" B=\"0001\" C=\"200\" F=\"VPN1\"/>" + Interval("10:00:00", "11:00:00", Area("10").c_str()) +
         Interval("11:00:00", "12:00:00", Area("25").c_str()),
     {{2, 2, 25.0, {2.0}}},
     25.0},
    {"the latest stamp before the start is the one in force",
     Allocation("PDT2", "200", "VPN1", "09:00:00") + Allocation("PDT1", "200", "VPN1", "09:55:00") +
         Interval("10:00:00", "11:00:00", Area("10").c_str()),
     {{2, 2, 10.0, {2.0}}},
     10.0},
    {"a product stamped at an interval's start replaces the one in force",
     Allocation("PDT1", "200", "VPN1", "09:55:00") + Allocation("PDT2", "300", "VPN1", "11:00:00") +
         Interval("10:00:00", "11:00:00", Area("10").c_str()) + Interval("11:00:00", "12:00:00", Area("25").c_str()),
     {{2, 2, 10.0, {2.0}}, {3, 2, 15.0, {3.0}}},
     25.0},
    {"a value of a missing device element is skipped",
     Allocation("PDT1", "200", "VPN1", "10:00:00") +
         Interval("10:00:00", "11:00:00", (Area("10") + "<DLV A=\"0074\" B=\"99\" C=\"DET7\"/>").c_str()),
     {{2, 2, 10.0, {2.0}}},
     10.0},
};

}  // namespace

class ReportingTotalsTest : public ReportingDBAccessTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(ReportingTotalsTest, TotalsPerProductAndOverall)
{
    const TotalsCase& c = GetParam();
    TaskReportData record;
    ASSERT_EQ(0, Collect(std::string(kProducts) + kDevice + "<TSK A=\"TSK1\" B=\"Spraying\" G=\"4\">" + kPlanned + c.task +
                             "</TSK>",
                         record));
    ASSERT_EQ(c.products.size(), record.productTotals.size());
    auto entry = record.productTotals.begin();
    for (const ProductTotal& expected : c.products) {
        EXPECT_EQ(expected.productId, entry->first.productId);
        EXPECT_EQ(expected.valuePresentationId, entry->first.valuePresentationId);
        ASSERT_EQ(1u, entry->second.size());
        const TotalsGroup& group = entry->second.front();
        EXPECT_EQ(expected.area, TotalOf(group, 7));
        EXPECT_EQ(expected.rates, group.rateValues);
        EXPECT_EQ("l/ha", group.rateUnit);
        EXPECT_EQ(1u, group.rateDDI);
        EXPECT_EQ("Herbicides", group.productGroupName);
        EXPECT_EQ(2u, group.productGroupKind);
        ++entry;
    }
    EXPECT_EQ(c.overallArea, TotalOf(record.overallTotals, 7));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportingTotalsTest, ::testing::ValuesIn(kTotalsCases),
                         [](const ::testing::TestParamInfo<TotalsCase>& info) { return TestName(info.param.name); });

TEST_F(ReportingDBAccessTest, ATaskWithoutOneSinglePlannedTimeIsNotReported)
{
    struct Case {
        const char* name;
        std::string times;
        int status;
    };
    const std::vector<Case> cases = {
        {"none", Interval("10:00:00", "11:00:00", ""), ReportingDBAccess::kNotReportable},
        {"two", std::string(kPlanned) + kPlanned, ReportingDBAccess::kNotReportable},
        {"one", kPlanned, ReportingDBAccess::kOk},
    };
    std::string body = "<CTR A=\"CTR1\" B=\"Miller\"/>";
    for (std::size_t i = 0; i < cases.size(); ++i)
        body += "<TSK A=\"TSK" + std::to_string(i) + "\" B=\"" + cases[i].name + "\" C=\"CTR1\" G=\"4\">" +
                cases[i].times + "</TSK>";
    ASSERT_TRUE(testsupport::ImportTaskDataXml(reporttest::Document(body)).parsed);
    std::vector<std::unique_ptr<TaskElement>> tasks;
    ASSERT_EQ(0, m_access.GetDBAllTasks(tasks));
    ASSERT_EQ(cases.size(), tasks.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        tasks[i]->LoadChildren();
        TaskReportData record;
        EXPECT_EQ(cases[i].status, m_access.GetDBAllTaskAttributes(tasks[i].get(), record, nullptr));
        EXPECT_EQ(cases[i].name, record.taskName);
        // Nothing after the time step is read.
        EXPECT_EQ(cases[i].status == 0 ? "Miller" : "", record.clientLastName);
    }
}

TEST_F(ReportingDBAccessTest, NamesPeopleEquipmentAndComments)
{
    reporttest::AddImplementType("Sprayers", 4);
    const std::string body =
        "<CTR A=\"CTR1\" B=\"Miller\" C=\"Anna\"/><FRM A=\"FRM1\" B=\"Hillside\" I=\"CTR1\"/>"
        "<PFD A=\"PFD1\" C=\"Long acre\" D=\"10000\" E=\"CTR1\" F=\"FRM1\"/>"
        "<WKR A=\"WKR1\" B=\"Baker\" C=\"Ben\"/><WKR A=\"WKR2\" B=\"Cole\"/>"
        // A sprayer's NAME (device class 6), twice allocated; the display's
        // machine and implement devices; a machine device without a type.
        "<DVC A=\"DVC1\" B=\"Sprayer\" D=\"A00C840000000000\" F=\"01\" G=\"02\"/>"
        "<DVC A=\"DVC2\" B=\"MACHINE TYPE\" D=\"A000000000000001\" E=\"Tractors\" F=\"01\" G=\"02\">"
        "<DET A=\"DET2\" B=\"1\" C=\"1\" E=\"0\" F=\"0\"/><DET A=\"DET3\" B=\"2\" C=\"1\" D=\"Big tractor\" E=\"1\" "
        "F=\"1\"/></DVC>"
        "<DVC A=\"DVC3\" B=\"IMPLEMENT TYPE\" D=\"A000000000000002\" E=\"Sprayers\" F=\"01\" G=\"02\">"
        "<DET A=\"DET4\" B=\"1\" C=\"1\" D=\"Boom 24\" E=\"0\" F=\"0\"/></DVC>"
        "<DVC A=\"DVC4\" B=\"MACHINE TYPE\" D=\"A000000000000003\" F=\"01\" G=\"02\"/>"
        "<TSK A=\"TSK7\" B=\"Spraying\" C=\"CTR1\" D=\"FRM1\" E=\"PFD1\" G=\"4\">" +
        std::string(kPlanned) +
        "<WAN A=\"WKR1\"/><WAN A=\"WKR2\"/><WAN A=\"WKR1\"/><WAN A=\"WKR9\"/>"
        "<DAN A=\"A000000000000000\" C=\"DVC1\"/><DAN A=\"A000000000000000\" C=\"DVC2\"/><DAN A=\"A000000000000000\" C=\"DVC1\"/><DAN A=\"A000000000000000\" C=\"DVC3\"/><DAN A=\"A000000000000000\" C=\"DVC4\"/>"
        "<CAN C=\"Windy\"/><CAN C=\"Dry\"/></TSK>";
    TaskReportData record;
    ASSERT_EQ(0, Collect(body, record, reporttest::SetupRoot()));
    EXPECT_EQ("Anna", record.clientFirstName);
    EXPECT_EQ("Miller", record.clientLastName);
    EXPECT_EQ("Hillside", record.farmName);
    EXPECT_EQ("Long acre", record.fieldName);
    EXPECT_EQ("TSK-8", record.taskIdText);
    EXPECT_EQ(1, record.taskStartValid);
    EXPECT_EQ(9, record.taskStart.GetLocalHour());
    EXPECT_EQ(1, record.taskEndValid);
    EXPECT_EQ(13, record.taskEnd.GetLocalHour());
    ASSERT_EQ(3u, record.operators.size());
    EXPECT_EQ("Ben", record.operators[0].firstName);
    EXPECT_EQ("Baker", record.operators[0].lastName);
    EXPECT_EQ("", record.operators[1].firstName);
    EXPECT_EQ("Cole", record.operators[1].lastName);
    EXPECT_EQ("Baker", record.operators[2].lastName);
    const std::vector<EquipmentEntry> machines = {{"Tractors", "", "Big tractor"}};
    EXPECT_EQ(machines, record.machines);
    const std::vector<EquipmentEntry> implements = {{"Sprayers", "", ""}, {"", "Sprayers", "Boom 24"}};
    EXPECT_EQ(implements, record.implements);
    EXPECT_EQ((std::vector<std::string>{"Windy", "Dry"}), record.comments);
}

// The values of a published export of three logged intervals (the second
// without values) of a task controller's running totals, rebuilt here: the
// device's own presentations, its NAME of device class 7.
TEST_F(ReportingDBAccessTest, AnExportedTimeLogGivesTheLastIntervalsTotals)
{
    reporttest::AddImplementType("Other implements", 22);
    struct Logged {
        const char* ddi;
        const char* first;
        const char* last;
    };
    const Logged logged[] = {{"0074", "15000", "52000"},    {"0075", "1020000", "6210000"},
                             {"0076", "9120000", "47409000"}, {"0077", "3010", "19980"},
                             {"0078", "1100", "4531"},         {"0094", "9800", "35000"}};
    std::string device = "<DVC A=\"DVC-1\" B=\"9U7sA5r dVr\" C=\"1.2\" D=\"A00E84000DF0E439\" E=\"77\" "
                         "F=\"53545255435431\" G=\"FF000000006564\"><DET A=\"DET-1\" B=\"1\" C=\"1\" D=\"Device\" "
                         "E=\"0\" F=\"0\">";
    for (int i = 0; i < 6; ++i)
        device += "<DOR A=\"" + std::to_string(10 + i) + "\"/>";
    device += "</DET>";
    const char* presentations[6][3] = {{"0.0001", "2", "ha"}, {"0.000001", "2", "km"}, {"0.000001", "2", "km"},
                                       {"0.0166667", "0", "min"}, {"0.0166667", "0", "min"}, {"0.001", "1", "l"}};
    for (int i = 0; i < 6; ++i) {
        device += "<DPD A=\"" + std::to_string(10 + i) + "\" B=\"" + logged[i].ddi + "\" C=\"1\" D=\"16\" F=\"" +
                  std::to_string(20 + i) + "\"/>";
        device += "<DVP A=\"" + std::to_string(20 + i) + "\" B=\"0\" C=\"" + presentations[i][0] + "\" D=\"" +
                  presentations[i][1] + "\" E=\"" + presentations[i][2] + "\"/>";
    }
    device += "</DVC>";
    std::string first, last;
    for (const Logged& l : logged) {
        first += std::string("<DLV A=\"") + l.ddi + "\" B=\"" + l.first + "\" C=\"DET-1\"/>";
        last += std::string("<DLV A=\"") + l.ddi + "\" B=\"" + l.last + "\" C=\"DET-1\"/>";
    }
    const std::string task = "<TSK A=\"TSK-1\" B=\"Totals\" G=\"4\">" + std::string(kPlanned) +
                             Interval("10:00:00", "10:30:00", first.c_str()) + Interval("10:40:00", "10:50:00", "") +
                             Interval("11:00:00", "12:00:00", last.c_str()) + "<DAN A=\"A000000000000000\" C=\"DVC-1\"/></TSK>";
    TaskReportData record;
    ASSERT_EQ(0, Collect(device + task, record, reporttest::SetupRoot()));

    struct Expected {
        std::uint32_t kind;
        double value;
        double scale;
        const char* unit;
    };
    const Expected expected[] = {{12, 35000, 0.001, "l"}, {9, 47409000, 0.000001, "km"}, {11, 4531, 0.0166667, "min"},
                                 {7, 52000, 0.0001, "ha"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.kind);
        const TotalValue* found = nullptr;
        for (const TotalValue& value : record.overallTotals.totals)
            if (value.kind == e.kind)
                found = &value;
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(e.value, found->value);
        EXPECT_DOUBLE_EQ(e.scale, found->scale);
        EXPECT_EQ(e.unit, found->unit);
    }
    EXPECT_EQ(6u, record.overallTotals.totals.size());
    // Two intervals logged values; no product was allocated.
    EXPECT_EQ(2u, record.intervalGroups.size());
    ASSERT_EQ(1u, record.productTotals.size());
    EXPECT_EQ(0u, record.productTotals.begin()->first.productId);
    const std::vector<EquipmentEntry> implements = {{"Other implements", "", ""}};
    EXPECT_EQ(implements, record.implements);
}
