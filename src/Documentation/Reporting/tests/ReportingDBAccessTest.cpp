#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/TaskElement.hpp"
#include "Reporting/ReportingDBAccess.hpp"
#include "TestSupport/TaskDataTestRoot.hpp"
#include "TestSupport/TaskDataXml.hpp"

namespace {

std::string Document(const std::string& body)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
           "<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" ManagementSoftwareManufacturer=\"Farm "
           "Office\" ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\">" +
           body + "</ISO11783_TaskData>";
}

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
    int Collect(const std::string& body, TaskReportData& record)
    {
        const auto import = testsupport::ImportTaskDataXml(Document(body));
        EXPECT_TRUE(import.parsed);
        std::vector<std::unique_ptr<TaskElement>> tasks;
        EXPECT_EQ(0, m_access.GetDBAllTasks(tasks));
        if (tasks.size() != 1) {
            ADD_FAILURE() << tasks.size() << " tasks";
            return -1;
        }
        tasks[0]->LoadChildren();
        return m_access.GetDBAllTaskAttributes(tasks[0].get(), record, nullptr);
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
