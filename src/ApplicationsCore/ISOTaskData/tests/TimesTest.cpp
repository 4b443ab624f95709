// The times of a task with their logged values and positions, its time logs
// and its data log triggers.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/DataLogTriggerElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/TimeLogElement.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
using testsupport::ImportTaskDataXml;

class TimesTest : public ZonedElementTest<-5, -30> {};

// The device elements DET0 and DET4 that logged values name.
const std::string kDeviceElements = "INSERT INTO TASKDATA_DET_ELEMENT_TABLE (ElementIdValue, ElementType, "
                                    "ParentIdValue, ParentType) VALUES (1, 17, 1, 15), (5, 17, 1, 15);";

TEST_F(TimesTest, ReadingTimes)
{
    struct Case {
        const char* name;
        std::string time;
        std::vector<std::string> messages;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"start, stop and duration",
         "<TIM A=\"2009-05-01T10:20:30\" B=\"2009-05-01T23:59:59\" C=\"4294967294\" D=\"4\" P1_x=\"y\"/>", {},
         "<TIM A=\"2009-05-01T10:20:30\" B=\"2009-05-01T23:59:59\" C=\"4294967294\" D=\"4\" P1_x=\"y\" />"},
        // Every xs:dateTime is read, as the display's local time (5:30
        // behind UTC here) to the second.
        {"zone letter", "<TIM A=\"2009-06-01T12:30:00Z\" D=\"1\"/>", {}, "<TIM A=\"2009-06-01T07:00:00\" D=\"1\" />"},
        {"zone ahead of UTC", "<TIM A=\"2009-06-01T01:30:00+02:00\" D=\"1\"/>", {},
         "<TIM A=\"2009-05-31T18:00:00\" D=\"1\" />"},
        {"zone behind UTC, with milliseconds", "<TIM A=\"2021-03-23T14:54:04.975-05:30\" D=\"1\"/>", {},
         "<TIM A=\"2021-03-23T14:54:04\" D=\"1\" />"},
        {"fraction of a second", "<TIM A=\"2009-06-01T12:30:00.5\" D=\"1\"/>", {},
         "<TIM A=\"2009-06-01T12:30:00\" D=\"1\" />"},
        {"a point without digits", "<TIM A=\"2009-06-01T12:30:00.\" D=\"1\"/>",
         {"0 38 A attribute is no correct date time string 0"}, ""},
        {"a zone without minutes", "<TIM A=\"2009-06-01T12:30:00+02\" D=\"1\"/>",
         {"0 38 A attribute is no correct date time string 0"}, ""},
        {"a zone past 14 hours", "<TIM A=\"2009-06-01T12:30:00+15:00\" D=\"1\"/>",
         {"0 38 A attribute is no correct date time string 0"}, ""},
        {"one-digit month", "<TIM A=\"2009-6-1T12:30:00\" D=\"1\"/>",
         {"0 38 A attribute is no correct date time string 0"}, ""},
        {"month 13", "<TIM A=\"2009-13-01T12:30:00\" D=\"1\"/>",
         {"0 38 A attribute is no correct date time string 0"}, ""},
        {"stop at hour 24", "<TIM B=\"2009-06-01T24:00:00\" D=\"1\"/>", {}, "<TIM B=\"2009-06-02T00:00:00\" D=\"1\" />"},
        {"stop past hour 24", "<TIM B=\"2009-06-01T24:00:01\" D=\"1\"/>",
         {"0 38 B attribute is no correct date time string 0"}, ""},
        {"duration of 32 bits all set", "<TIM C=\"4294967295\" D=\"1\"/>",
         {"0 38 C attribute invalid / out of range 0"}, ""},
        {"no type", "<TIM/>", {"0 38 D attribute can't be read from XML file 0", "2 38 Type attribute isn't valid 0"}, ""},
        {"type 8", "<TIM D=\"8\"/>", {"2 38 Type attribute isn't valid 0"}, ""},
        {"type 0", "<TIM D=\"x\"/>", {"2 38 Type attribute isn't valid 0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTaskChildren(c.time, c.messages);
        if (c.messages.empty()) {
            EXPECT_EQ(WrittenTasks(), kTask + c.written + "</TSK>");
        }
    }
    ExpectTaskChildren("<TIM A=\"2009-05-01T10:20:30\" D=\"4\"/>", {});
    EXPECT_EQ(PythonRows("SELECT Start_Year, Start_Month, Start_Day, Start_Hour, Start_Minute, Start_Second, "
                         "Stop_Year, Duration, Type FROM TASKDATA_TIM_ELEMENT_TABLE"),
              "(2009, 5, 1, 10, 20, 30, b'_QB_DB_N_D_', b'_QB_DB_N_D_', b'4')\n");
}

TEST_F(TimesTest, ReadingLoggedValuesAndPositions)
{
    struct Case {
        const char* name;
        std::string children;  // of a time
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"lowest value", "<DLV A=\"0001\" B=\"-2147483647\" C=\"DET0\"/>", {}},
        {"the no-value value", "<DLV A=\"0001\" B=\"-2147483648\" C=\"DET0\"/>",
         {"0 14 B attribute invalid / out of range 0"}},
        {"highest PGN", "<DLV A=\"0001\" B=\"1\" C=\"DET0\" D=\"262144\" E=\"63\" F=\"0\"/>", {}},
        {"PGN past 18 bits", "<DLV A=\"0001\" B=\"1\" C=\"DET0\" D=\"262145\"/>",
         {"0 14 D attribute invalid / out of range 0"}},
        {"start bit 64", "<DLV A=\"0001\" B=\"1\" C=\"DET0\" E=\"64\"/>", {"0 14 E attribute invalid / out of range 0"}},
        {"DDI of five digits", "<DLV A=\"0dffe\" B=\"1\" C=\"DET0\"/>", {"0 14 A attribute has no valid hex value 0"}},
        {"a device as element", "<DLV A=\"0001\" B=\"1\" C=\"DVC0\"/>",
         {"0 14 C attribute can't be read from XML file 0", "2 14 DeviceElementIdRef attribute isn't valid 0"}},
        {"position without status", "<PTN A=\"1\" B=\"2\"/>",
         {"0 32 D attribute can't be read from XML file 0", "2 32 Status attribute isn't valid 0"}},
        {"position status 16", "<PTN A=\"1\" B=\"2\" D=\"16\"/>", {"2 32 Status attribute isn't valid 0"}},
        {"position without north", "<PTN B=\"2\" D=\"1\"/>", {"0 32 A attribute can't be read from XML file 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTaskChildren("<TIM D=\"1\">" + c.children + "</TIM>", c.messages, kDeviceElements);
    }
}

TEST_F(TimesTest, ATimeWritesItsPositionThenItsValues)
{
    ExpectTaskChildren("<TIM D=\"1\"><P1_Last/><DLV A=\"DFFE\" B=\"-7\" C=\"DET4\"/><PTN A=\"52.5\" B=\"-1\" D=\"0\"/>"
                       "<DLV A=\"\" B=\"2147483647\" C=\"DET0\" D=\"65280\" E=\"8\" F=\"15\"/></TIM>"
                       "<TIM D=\"2\"><PTN A=\"1\" B=\"1\" C=\"-1500\" D=\"15\" E=\"1.5\" F=\"0.9\" G=\"300\" "
                       "H=\"4000000000\" I=\"70000\"/></TIM>",
                       {}, kDeviceElements);
    EXPECT_EQ(WrittenTasks(),
              kTask + "<TIM D=\"1\"><PTN A=\"52.500000000\" B=\"-1.000000000\" D=\"0\" />"
              "<DLV A=\"DFFE\" B=\"-7\" C=\"DET4\" /><DLV A=\"0000\" B=\"2147483647\" C=\"DET0\" D=\"65280\" E=\"8\" "
              "F=\"15\" /><P1_Last /></TIM>"
              "<TIM D=\"2\"><PTN A=\"1.000000000\" B=\"1.000000000\" C=\"-1500\" D=\"15\" E=\"1.500000000\" "
              "F=\"0.900000000\" G=\"44\" H=\"4000000000\" I=\"4464\" /></TIM></TSK>");
    EXPECT_EQ(PythonRows("SELECT ProcessDataDDI, DeviceElementIdRef_ID_VALUE, DeviceElementIdRef_TYPE FROM "
                         "TASKDATA_DLV_ELEMENT_TABLE ORDER BY ElementIdValue DESC"),
              "(b'000000000000DFFE', 5, 17)\n(b'0000000000000000', 1, 17)\n");

    // A start and a stop position under one time: both are written, in the
    // order the rows come.
    const std::string time = QueryCell("SELECT ElementIdValue FROM TASKDATA_TIM_ELEMENT_TABLE WHERE Type = '1';");
    PositionElement stop;
    stop.SetElementTypeAndId(32, -100);
    stop.SetParentTypeAndId(38, std::atoi(time.c_str()));
    stop.SetNorth(1);
    stop.SetEast(2);
    ASSERT_EQ(Store(stop), "0");
    const std::string written = WrittenTasks();
    EXPECT_NE(written.find("<TIM D=\"1\"><PTN A=\"52.500000000\" B=\"-1.000000000\" D=\"0\" /><PTN A=\"1.000000000\" "
                           "B=\"2.000000000\" /><DLV A=\"DFFE\""),
              std::string::npos)
        << written;
}

TEST_F(TimesTest, RowsReadBackWithTheirFlags)
{
    DateTime start;
    ASSERT_TRUE(start.SetLocalDate(2009, 5, 1));
    ASSERT_TRUE(start.SetLocalTime(10, 20, 30));
    TimeElement period;
    period.SetElementTypeAndId(38, -1);
    period.SetParentTypeAndId(37, 1);
    period.SetStart(start);
    period.SetDuration(3000000000u);
    period.SetType(4);
    EXPECT_EQ(Rendered(period), "INSERT INTO TASKDATA_TIM_ELEMENT_TABLE VALUES (-1, 38, 1, 37, 2009, 5, 1, 10, 20, 30, "
                                "'_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_', "
                                "'_QB_DB_N_D_', -1294967296, 4);");
    DataLogValueElement value;
    value.SetElementTypeAndId(14, -1);
    value.SetParentTypeAndId(38, -1);
    value.SetProcessDataDDI(0x84);
    value.SetValue(-5);
    value.SetDeviceElementIdRef(17, 3);
    EXPECT_EQ(Rendered(value), "INSERT INTO TASKDATA_DLV_ELEMENT_TABLE VALUES (-1, 14, -1, 38, '0000000000000084', -5, "
                               "3, 17, '_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_');");
    for (BaseDataElement* element : std::vector<BaseDataElement*>{&period, &value})
        ASSERT_EQ(Store(*element), "0");

    std::vector<std::unique_ptr<TimeElement>> times;
    LoadChildElements(TASKDATA_TIM_ELEMENT_TABLE, {37, 1}, times);
    ASSERT_EQ(times.size(), 1u);
    const DateTime read = times[0]->GetStart().value;
    EXPECT_TRUE(times[0]->GetStart().isSet);
    EXPECT_EQ(read.GetLocalYear(), 2009);
    EXPECT_EQ(read.GetLocalHour(), 10);
    EXPECT_EQ(read.GetLocalSecond(), 30);
    EXPECT_FALSE(times[0]->GetStop().isSet);
    EXPECT_EQ(times[0]->GetDuration().value, 3000000000u);
    times[0]->LoadChildren();
    ASSERT_EQ(times[0]->GetDataLogValues().size(), 1u);
    EXPECT_EQ(times[0]->GetDataLogValues()[0]->GetValue().value, -5);
    EXPECT_EQ(times[0]->GetDataLogValues()[0]->GetDeviceElementIdRef(), (ElementRef{17, 3}));
    EXPECT_FALSE(times[0]->GetDataLogValues()[0]->GetDataLogPGN().isSet);
    EXPECT_EQ(times[0]->GetPosition(), nullptr);

    // The device element it names must be stored.
    EXPECT_FALSE(times[0]->GetDataLogValues()[0]->CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>{"2 14 Missing or invalid reference within attribute C, DeviceElementIdRef -1"});
    ASSERT_EQ(QueryCell("INSERT INTO TASKDATA_DET_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                        "ParentType) VALUES (3, 17, 1, 15);"),
              "");
    EXPECT_TRUE(times[0]->GetDataLogValues()[0]->CheckReferences());
}

TEST_F(TimesTest, ReadingTimeLogsAndTriggers)
{
    struct Case {
        const char* name;
        std::string element;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"time log", "<TLG A=\"TLG00001\" B=\"3000000000\" C=\"1\"/>", {}},
        {"time log of type 2", "<TLG A=\"TLG00001\" C=\"2\"/>", {"2 39 LogType attribute isn't valid 0"}},
        {"time log without a type", "<TLG A=\"TLG00001\"/>",
         {"0 39 C attribute can't be read from XML file 0", "2 39 LogType attribute isn't valid 0"}},
        {"empty name, type 0", "<TLG A=\"\" C=\"0\"/>",
         {"2 39 Filename attribute is empty 0", "2 39 LogType attribute isn't valid 0"}},
        {"trigger with DDI and method only", "<DLT A=\"DFFF\" B=\"31\"/>", {}},
        {"empty DDI", "<DLT A=\"\" B=\"1\"/>", {"2 13 DataLogDDI attribute is empty 0"}},
        {"presentation as device element", "<DLT A=\"0001\" B=\"1\" H=\"VPN1\"/>",
         {"0 13 H attribute can't be read from XML file 0"}},
        {"trigger without method", "<DLT A=\"0001\"/>", {"0 13 B attribute can't be read from XML file 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTaskChildren(c.element, c.messages);
    }

    ExpectTaskChildren("<TLG A=\"TLG00001\" B=\"3000000000\" C=\"1\" P1_v=\"2\"/><DLT A=\"DFFF\" B=\"31\"/>"
                       "<DLT A=\"0084\" B=\"300\" C=\"4294967295\" D=\"70000\" E=\"-2147483648\" "
                       "F=\"2147483647\" G=\"0\" H=\"DET0\" J=\"65280\" K=\"0\" L=\"7\"/>",
                       {}, kDeviceElements);
    EXPECT_EQ(PythonRows("SELECT FileSize, LogType FROM TASKDATA_TLG_ELEMENT_TABLE"), "(b'-1294967296', b'1')\n");
    EXPECT_EQ(PythonRows("SELECT ElementType, ParentType, DataLogDDI, MethodType, DistanceInterval, TimeInterval, "
                         "ThresholdMinimum, ThresholdMaximum, ThresholdChange, DeviceElementIdRef_ID_VALUE, "
                         "DeviceElementIdRef_TYPE, ValuePresentationIdRef_ID_VALUE, ValuePresentationIdRef_TYPE, LogPGN, "
                         "PGNStartBit, PGNStopBit FROM TASKDATA_DLT_ELEMENT_TABLE WHERE DataLogDDI = 'DFFF'"),
              "(13, 37, b'DFFF', b'31', b'_QB_DB_N_D_', b'_QB_DB_N_D_', b'_QB_DB_N_D_', b'_QB_DB_N_D_', "
              "b'_QB_DB_N_D_', 0, 0, 0, 0, b'_QB_DB_N_D_', b'_QB_DB_N_D_', b'_QB_DB_N_D_')\n");
    // The triggers before the time log, whatever the file's order.
    EXPECT_EQ(WrittenTasks(),
              kTask + "<DLT A=\"DFFF\" B=\"31\" /><DLT A=\"0084\" B=\"44\" C=\"4294967295\" D=\"4464\" "
              "E=\"-2147483648\" F=\"2147483647\" G=\"0\" H=\"DET0\" J=\"65280\" K=\"0\" L=\"7\" />"
              "<TLG A=\"TLG00001\" B=\"3000000000\" C=\"1\" P1_v=\"2\" /></TSK>");

    // Both references are checked, the second after the first fails.
    DataLogTriggerElement trigger;
    trigger.SetElementTypeAndId(13, -9);
    trigger.SetDeviceElementIdRef(17, 8);
    trigger.SetValuePresentationIdRef(41, 3);
    TakeImportErrors();
    EXPECT_FALSE(trigger.CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()),
              (std::vector<std::string>{"2 13 Missing or invalid reference within attribute H, DeviceElementIdRef -9",
                                        "2 13 Missing or invalid reference within attribute I, "
                                        "ValuePresentationIdRef -9"}));
}

}  // namespace
