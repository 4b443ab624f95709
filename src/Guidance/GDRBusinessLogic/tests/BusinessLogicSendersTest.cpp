#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/CircleMaster.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using gdrbltest::BusinessLogicBench;
using gdrbltest::SentRecord;
using Bytes = std::vector<std::uint8_t>;
using Task = GDRBusinessLogicTask;

constexpr std::int32_t W = -1;  // waits for room
constexpr std::int32_t NW = 0;  // a full queue loses the message

struct Put {
    std::size_t offset;
    Bytes bytes;
};

template <typename T>
Put At(std::size_t offset, T value)
{
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return {offset, bytes};
}

Put Raw(std::size_t offset, const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    return {offset, Bytes(p, p + count)};
}

// A record as its receiver reads it: type, length, the named values, zero elsewhere.
Bytes Image(std::uint32_t type, std::uint32_t length, std::initializer_list<Put> puts)
{
    Bytes image(length, 0);
    std::memcpy(image.data(), &type, 4);
    std::memcpy(image.data() + 4, &length, 4);
    for (const Put& p : puts) {
        EXPECT_LE(p.offset + p.bytes.size(), length);
        if (!p.bytes.empty())
            std::memcpy(image.data() + p.offset, p.bytes.data(), p.bytes.size());
    }
    return image;
}

struct Expect {
    std::uint32_t client;
    std::int32_t timeout;
    Bytes image;
};

struct Row {
    const char* sender;
    std::function<void(Task&)> send;
    std::vector<Expect> expected;
};

// An incoming message of the given length whose body bytes count up from 1.
Bytes Counting(std::uint32_t type, std::uint32_t length)
{
    Bytes m(length, 0);
    std::memcpy(m.data(), &type, 4);
    std::memcpy(m.data() + 4, &length, 4);
    for (std::uint32_t i = 20; i < length; ++i)
        m[i] = static_cast<std::uint8_t>(i - 19);
    return m;
}

std::string DebugLogText() { return testsupport::HistoryText(BusinessLogicDebugLog()); }

class BusinessLogicSendersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BusinessLogicDebugLog().ResetAndStart();
        BusinessLogicPeriodicLog().ResetAndStart();
        id = BDC_ERID::FromWords(0x11121314, 0x21222324, 0x31323334, 0x41424344);
        ABLineMasterWriter line(&abLine);
        line.SetAPointLatLon(45.0, -93.0);
        line.SetBPointLatLon(45.01, -93.0);
        line.SetMethod(1);  // a change of the line clears its shifts
        line.SetNorthShift(300.0);
        line.SetEastShift(400.0);
        CircleMasterWriter centre(&circle);
        centre.SetCenterLatLon(44.5, -92.5);
        centre.SetMethod(2);
        curve = {true, 46.0, -94.0, 46.1, -94.0, 0.0f, 12, 30.0, 40.0};
    }

    void Check(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.sender);
            bench.Clear();
            row.send(task);
            const std::vector<SentRecord> sent = bench.Sent();
            ASSERT_EQ(sent.size(), row.expected.size());
            for (std::size_t i = 0; i < sent.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(sent[i].client, row.expected[i].client);
                EXPECT_EQ(sent[i].timeout, row.expected[i].timeout);
                EXPECT_EQ(sent[i].bytes, row.expected[i].image) << FirstDifference(sent[i].bytes, row.expected[i].image);
            }
        }
    }

    static std::string FirstDifference(const Bytes& a, const Bytes& b)
    {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return "first difference at byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
        return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    }

    gdrbltest::ContextRoot root;
    Task task;
    BusinessLogicBench bench{task};
    BDC_ERID id;
    ABLineMaster abLine;
    CircleMaster circle;
    GuidanceCurveSummary curve;
};

TEST_F(BusinessLogicSendersTest, UserInterfaceEventMessages)
{
    float heading = 0.0f;
    {
        ABLineMasterReader reader(&abLine);
        heading = reader.GetHeading();
    }
    const char name[] = "North field line";
    const std::vector<Row> rows = {
        {"SendUI_BoolMessage", [](Task& t) { t.SendUI_BoolMessage(0x0203000F, 13, true); },
         {{7, W, Image(0x0203000F, 40, {At<std::uint32_t>(20, 13), At<std::uint8_t>(32, 1)})}}},
        {"SendUI_UInt8Message", [](Task& t) { t.SendUI_UInt8Message(14, 200); },
         {{7, W, Image(0x02030008, 40, {At<std::uint32_t>(20, 14), At<std::uint8_t>(32, 200)})}}},
        {"SendUI_UInt16Message", [](Task& t) { t.SendUI_UInt16Message(14, 0x1234); },
         {{7, W, Image(0x02030008, 40, {At<std::uint32_t>(20, 14), At<std::uint16_t>(32, 0x1234)})}}},
        {"SendUI_UInt32Message", [](Task& t) { t.SendUI_UInt32Message(94, 0xA1B2C3D4); },
         {{7, W, Image(0x02030008, 40, {At<std::uint32_t>(20, 94), At<std::uint32_t>(32, 0xA1B2C3D4)})}}},
        {"SendUI_Float64Message", [](Task& t) { t.SendUI_Float64Message(0x02030012, 159, -12.5); },
         {{7, W, Image(0x02030012, 40, {At<std::uint32_t>(20, 159), At<double>(32, -12.5)})}}},
        {"SendUI_FaultMessage", [](Task& t) { t.SendUI_FaultMessage(0x02030008, 32, 1); },
         {{7, W,
           Image(0x02030008, 40, {At<std::uint32_t>(20, 37), At<std::uint32_t>(24, 32), At<std::uint8_t>(32, 1)})}}},
        {"SendUI_TrackingModeMessage", [](Task& t) { t.SendUI_TrackingModeMessage(5); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 1), At<std::uint32_t>(24, 5)})}}},
        {"SendUI_TrackingAvailabilityMessage", [](Task& t) { t.SendUI_TrackingAvailabilityMessage(3, 1); },
         {{7, W,
           Image(0x02030008, 48, {At<std::uint32_t>(20, 2), At<std::uint32_t>(24, 3), At<std::uint8_t>(28, 1)})}}},
        {"SendUI_LargeShiftMessage", [](Task& t) { t.SendUI_LargeShiftMessage(304.8, 1); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 6), At<double>(24, 304.8), At<std::uint8_t>(32, 1)})}}},
        {"SendUI_ShiftStateMessage", [](Task& t) { t.SendUI_ShiftStateMessage(2); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 7), At<std::uint32_t>(24, 2)})}}},
        {"SendUI_HelmsureStatusMessage", [](Task& t) { t.SendUI_HelmsureStatusMessage(4); },
         {{7, W, Image(0x02030008, 40, {At<std::uint32_t>(20, 13), At<std::uint8_t>(32, 4)})}}},
        {"SendUI_HelmsureSteeringGainLimitsMessage", [](Task& t) { t.SendUI_HelmsureSteeringGainLimitsMessage(50, 250); },
         {{7, W,
           Image(0x02030008, 48,
                 {At<std::uint32_t>(20, 15), At<std::uint16_t>(24, 50), At<std::uint16_t>(26, 250)})}}},
        {"SendUI_ExitCodeMessage", [](Task& t) { t.SendUI_ExitCodeMessage(7); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 56), At<std::uint32_t>(24, 7)})}}},
        {"SendUI_RVXDisconnected", [](Task& t) { t.SendUI_RVXDisconnected(); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 64), At<std::uint8_t>(24, 1)})}}},
        {"SendUI_QJSoftwareType", [](Task& t) { t.SendUI_QJSoftwareType(3); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 76), At<std::uint32_t>(24, 3)})}}},
        {"SendUI_QJAllowDirectionChange", [](Task& t) { t.SendUI_QJAllowDirectionChange(1); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 80), At<std::uint32_t>(24, 1)})}}},
        {"SendUITurnStatusMessage", [](Task& t) { t.SendUITurnStatusMessage(2); },
         {{7, W, Image(0x02030008, 40, {At<std::uint32_t>(20, 120), At<std::uint8_t>(32, 2)})}}},
        {"SendUI_CTRecordingModeMessage", [](Task& t) { t.SendUI_CTRecordingModeMessage(2); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 134), At<std::uint32_t>(24, 2)})}}},
        {"SendUI_LateralTrackError", [](Task& t) { t.SendUI_LateralTrackError(-33.25); },
         {{7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 159), At<double>(24, -33.25)})}}},
        {"SendUI_HeadingErrorMeterUpdate", [](Task& t) { t.SendUI_HeadingErrorMeterUpdate(1.5, 4.25, -2.0); },
         {{7, W,
           Image(0x02030008, 48,
                 {At<std::uint32_t>(20, 162), At<double>(24, 1.5), At<double>(32, 4.25), At<double>(40, -2.0)})}}},
        {"SendUI_BDCTagIDMessage", [this](Task& t) { t.SendUI_BDCTagIDMessage(0x02030008, 146, id); },
         {{7, W, Image(0x02030008, 76, {At<std::uint32_t>(20, 146), Raw(32, id.GetID(), 16)})}}},
        {"SendUI_NameIdMessage", [this, &name](Task& t) { t.SendUI_NameIdMessage(0x0203000B, 146, id, name); },
         {{7, W,
           Image(0x0203000B, 76, {At<std::uint32_t>(20, 146), Raw(32, id.GetID(), 16), Raw(48, name, 16)})}}},
        {"SendUI_RecordStateMessage", [](Task& t) { t.SendUI_RecordStateMessage(0x0203000D, 60, 2); },
         {{7, W, Image(0x0203000D, 40, {At<std::uint32_t>(20, 60), At<std::uint32_t>(24, 2)})}}},
        {"SendUI_StraightTrackUpdate", [this](Task& t) { t.SendUI_StraightTrackUpdate(abLine, 1, 146, 12.5); },
         {{7, W,
           Image(0x0203000B, 96,
                 {At<std::uint32_t>(20, 146), At<std::uint32_t>(24, 1), At<double>(32, 45.0), At<double>(40, -93.0),
                  At<double>(48, 45.01), At<double>(56, -93.0), At<float>(64, heading), At<double>(72, 500.0),
                  At<std::uint32_t>(80, 1), At<double>(88, 12.5)})}}},
        {"SendUI_CircleTrackUpdate", [this](Task& t) { t.SendUI_CircleTrackUpdate(circle, 2, 60, 7.5); },
         {{7, W,
           Image(0x0203000C, 80,
                 {At<std::uint32_t>(20, 60), At<std::uint32_t>(24, 2), At<double>(32, 44.5), At<double>(40, -92.5),
                  At<double>(48, 0.0), At<std::uint32_t>(56, 2), At<double>(72, 7.5)})}}},
        {"SendUI_ABCurveUpdate", [this](Task& t) { t.SendUI_ABCurveUpdate(curve, 3, 61, 1.0); },
         {{7, W,
           Image(0x0203000D, 80,
                 {At<std::uint32_t>(20, 61), At<std::uint32_t>(24, 3), At<double>(32, 46.0), At<double>(40, -94.0),
                  At<std::uint32_t>(48, 12), At<double>(56, 50.0), At<double>(72, 1.0)})}}},
        {"SendUI_AdaptiveCurveUpdate", [this](Task& t) { t.SendUI_AdaptiveCurveUpdate(curve, 4, 62, 2.0); },
         {{7, W,
           Image(0x0203000E, 80,
                 {At<std::uint32_t>(20, 62), At<std::uint32_t>(24, 4), At<double>(32, 46.0), At<double>(40, -94.0),
                  At<double>(56, 50.0), At<double>(72, 2.0)})}}},
        {"SendUI_ImplementGuidanceModeMessage", [](Task& t) { t.SendUI_ImplementGuidanceModeMessage(2); },
         {{7, W, Image(0x02030011, 48, {At<std::uint32_t>(20, 124), At<std::uint32_t>(24, 2)})}}},
        {"SendUI_MAStateChange", [](Task& t) { t.SendUI_MAStateChange(4); },
         {{7, W, Image(0x02030010, 48, {At<std::uint32_t>(20, 113), At<std::uint32_t>(24, 4)})}}},
        {"SendUI_MAActiveStateProhibited", [](Task& t) { t.SendUI_MAActiveStateProhibited(3); },
         {{7, W, Image(0x02030010, 48, {At<std::uint32_t>(20, 123), At<std::uint32_t>(24, 3)})}}},
        {"SendUI_CollisionDetails", [](Task& t) { t.SendUI_CollisionDetails(1, 6.5); },
         {{7, W, Image(0x02030010, 40, {At<std::uint32_t>(20, 107), At<std::uint8_t>(24, 1), At<double>(32, 6.5)})}}},
        {"SendUI_TurnIndicationDetails", [](Task& t) { t.SendUI_TurnIndicationDetails(0, 15000.0, 3, 2, 1); },
         {{7, W,
           Image(0x02030010, 72,
                 {At<std::uint32_t>(20, 111), At<double>(32, 15000.0), At<std::uint8_t>(40, 1),
                  At<std::uint32_t>(60, 3), At<std::uint32_t>(64, 2), At<std::uint8_t>(68, 1)})}}},
    };
    Check(rows);
}

TEST_F(BusinessLogicSendersTest, ForwardedRecordsCopyTheirBodies)
{
    struct Case {
        const char* sender;
        void (Task::*forward)(const IPCMessage&);
        std::uint32_t type;
        std::uint32_t inLength;
        std::uint32_t outLength;
        std::size_t from;
        std::size_t count;
    } cases[] = {
        {"ForwardQJUStoredData", &Task::ForwardQJUStoredData, 0x02030093, 130, 132, 20, 110},
        {"ForwardCompQJStoredData", &Task::ForwardCompQJStoredData, 0x02030099, 84, 84, 20, 64},
        {"ForwardVIVIStoredData", &Task::ForwardVIVIStoredData, 0x020300AD, 46, 48, 20, 26},
        {"ForwardCompQJCalibrationStatus", &Task::ForwardCompQJCalibrationStatus, 0x02030097, 36, 36, 20, 16},
        {"ForwardQJAdvSettingsStoredData", &Task::ForwardQJAdvSettingsStoredData, 0x020300DA, 68, 68, 20, 48},
        {"ForwardQJAdvSettingsDataUpdate", &Task::ForwardQJAdvSettingsDataUpdate, 0x020300DD, 28, 28, 20, 8},
        {"ForwardHeadlandAlertDistance", &Task::ForwardHeadlandAlertDistance, 0x0203005E, 32, 32, 24, 8},
        {"ForwardHeadlandAlertComplete", &Task::ForwardHeadlandAlertComplete, 0x0203005F, 24, 24, 20, 1},
        {"ForwardHeadlandAlertTextColor", &Task::ForwardHeadlandAlertTextColor, 0x02030060, 24, 32, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        bench.Clear();
        const Bytes in = Counting(c.type, c.inLength);
        (task.*c.forward)(IPCMessage(in.data(), in.size()));
        const auto sent = bench.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].client, 7u);
        EXPECT_EQ(sent[0].timeout, W);
        EXPECT_EQ(sent[0].bytes, Image(c.type, c.outLength, {Raw(c.from, in.data() + c.from, c.count)}));
    }
    EXPECT_NE(testsupport::HistoryText(BusinessLogicPeriodicLog()).find("   **Headland Distance sent to UI\n"),
              std::string::npos);
}

TEST_F(BusinessLogicSendersTest, GuidanceStatusMessages)
{
    auto status = [](std::uint32_t code, Put value) {
        return Image(0x0201001F, 40, {At<std::uint32_t>(20, code), value});
    };
    auto shift = [](std::uint32_t mode, bool valid) {
        return [mode, valid](Task& t) {
            t.SetTrackingModeValue(mode);
            t.SendShiftStatus(valid);
        };
    };
    const std::vector<Row> rows = {
        {"SendGuidanceStatus", [](Task& t) { t.SendGuidanceStatus(12, 1); },
         {{10, NW, status(12, At<std::uint8_t>(24, 1))}}},
        {"SendGuidanceStatusUInt32", [](Task& t) { t.SendGuidanceStatusUInt32(18, 70000); },
         {{10, W, status(18, At<std::uint32_t>(24, 70000))}}},
        {"SendGuidanceStatusText", [](Task& t) { t.SendGuidanceStatusText(20, "AB1234"); },
         {{10, W, status(20, Raw(24, "AB1234", 6))}, {7, W, status(20, Raw(24, "AB1234", 6))}}},
        {"SendGuidanceStatusText cut", [](Task& t) { t.SendGuidanceStatusText(21, "V1.2.3-beta"); },
         {{10, W, status(21, Raw(24, "V1.2.3", 6))}, {7, W, status(21, Raw(24, "V1.2.3", 6))}}},
        // A shorter text is not read past its end: the rest is zero.
        {"SendGuidanceStatusText short", [](Task& t) { t.SendGuidanceStatusText(22, "H2"); },
         {{10, W, status(22, Raw(24, "H2", 2))}, {7, W, status(22, Raw(24, "H2", 2))}}},
        {"SendGuidanceStatusText null", [](Task& t) { t.SendGuidanceStatusText(22, nullptr); },
         {{10, W, status(22, Raw(24, "", 0))}, {7, W, status(22, Raw(24, "", 0))}}},
        {"SendGearStatus", [](Task& t) { t.SendGearStatus(1); }, {{10, NW, status(10, At<std::uint32_t>(24, 1))}}},
        {"SendTransmissionModeStatus", [](Task& t) { t.SendTransmissionModeStatus(3); },
         {{10, NW, status(11, At<std::uint32_t>(24, 3))}, {7, NW, status(11, At<std::uint32_t>(24, 3))}}},
        {"SendShiftStatus off", shift(0, true), {{10, NW, status(7, At<std::uint32_t>(24, 3))}}},
        {"SendShiftStatus row finder", shift(1, false), {{10, NW, status(7, At<std::uint32_t>(24, 3))}}},
        {"SendShiftStatus straight valid", shift(2, true), {{10, NW, status(7, At<std::uint32_t>(24, 0))}}},
        {"SendShiftStatus straight invalid", shift(2, false), {{10, NW, status(7, At<std::uint32_t>(24, 1))}}},
        {"SendShiftStatus curved", shift(3, true), {{10, NW, status(7, At<std::uint32_t>(24, 2))}}},
        {"SendShiftStatus AB curves", shift(4, false), {{10, NW, status(7, At<std::uint32_t>(24, 2))}}},
        {"SendShiftStatus circle", shift(5, false), {{10, NW, status(7, At<std::uint32_t>(24, 1))}}},
        {"SendVehicleExitCodeStatus", [](Task& t) { t.SendVehicleExitCodeStatus(9); },
         {{10, NW, status(28, At<std::uint32_t>(24, 9))}}},
    };
    Check(rows);
}

TEST_F(BusinessLogicSendersTest, MessagesToTheOtherTasks)
{
    const std::uint8_t calibration[16] = {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    void* line = static_cast<IPCDataObject*>(&abLine);
    void* centre = static_cast<IPCDataObject*>(&circle);
    const Bytes trackingMode = Image(0x02030021, 24, {At<std::uint32_t>(20, 2)});
    const Bytes field = Image(0x0203003B, 36, {Raw(20, id.GetID(), 16)});
    const Bytes lineData = Image(0x0201000F, 32, {At<void*>(24, line)});
    const Bytes recordState = Image(0x02030007, 24, {At<std::uint32_t>(20, 2)});
    const Bytes maState = Image(0x020300B7, 28, {At<std::uint32_t>(20, 4), At<std::uint8_t>(24, 1)});
    const std::vector<Row> rows = {
        {"SendTrackingModeMessage", [](Task& t) { t.SendTrackingModeMessage(2); },
         {{6, W, trackingMode},
          {4, W, trackingMode},
          {2, W, trackingMode},
          {7, W, Image(0x02030008, 48, {At<std::uint32_t>(20, 1), At<std::uint32_t>(24, 2)})}}},
        {"SendTrackChangeMessage", [](Task& t) { t.SendTrackChangeMessage(5, 2); },
         {{7, W, Image(0x02030048, 28, {At<std::uint32_t>(20, 5), At<std::uint32_t>(24, 2)})}}},
        {"SendFieldTagIDMessage", [this](Task& t) { t.SendFieldTagIDMessage(id); },
         {{4, W, field}, {6, W, field}, {2, W, field}}},
        {"SendTagIDMessage", [this](Task& t) { t.SendTagIDMessage(0x02030067, id); },
         {{4, W, Image(0x02030067, 36, {Raw(20, id.GetID(), 16)})}}},
        {"SendABLineTagIDMessage", [this](Task& t) { t.SendABLineTagIDMessage(id); },
         {{6, W, Image(0x02030015, 36, {Raw(20, id.GetID(), 16)})}}},
        {"SendLateralOffsetMessage", [](Task& t) { t.SendLateralOffsetMessage(-250.5, 2); },
         {{4, W, Image(0x02030022, 40, {At<double>(24, -250.5), At<std::uint32_t>(32, 2)})}}},
        {"SendABLinePointMessage", [](Task& t) { t.SendABLinePointMessage(1); },
         {{4, W, Image(0x02030026, 24, {At<std::uint32_t>(20, 1)})}}},
        {"SendABLinePointMessage unknown", [](Task& t) { t.SendABLinePointMessage(7); },
         {{4, W, Image(0x02030026, 24, {At<std::uint32_t>(20, 7)})}}},
        {"SendABLineData", [this](Task& t) { t.SendABLineData(abLine); }, {{4, W, lineData}, {6, W, lineData}}},
        {"SendCircleCenter", [this](Task& t) { t.SendCircleCenter(circle); },
         {{4, W, Image(0x02030059, 32, {At<void*>(24, centre)})}}},
        {"SendRecordStateMessage", [](Task& t) { t.SendRecordStateMessage(2); },
         {{2, W, recordState}, {4, W, recordState}}},
        {"SendToneEventMessage", [](Task& t) { t.SendToneEventMessage(3); },
         {{5, W, Image(0x0203001F, 24, {At<std::uint32_t>(20, 3)})}}},
        {"SendEventMessage", [](Task& t) { t.SendEventMessage(0x02030027, 4); }, {{4, W, Image(0x02030027, 44, {})}}},
        {"SendBoolMessage", [](Task& t) { t.SendBoolMessage(0x02030064, true, 3); },
         {{3, W, Image(0x02030064, 24, {At<std::uint8_t>(20, 1)})}}},
        {"SendUInt8Message", [](Task& t) { t.SendUInt8Message(0x0203002C, 200, 3); },
         {{3, W, Image(0x0203002C, 24, {At<std::uint8_t>(20, 200)})}}},
        {"SendUInt16Message", [](Task& t) { t.SendUInt16Message(0x0203008D, 0x1234, 3); },
         {{3, W, Image(0x0203008D, 24, {At<std::uint16_t>(20, 0x1234)})}}},
        {"SendUInt32Message", [](Task& t) { t.SendUInt32Message(0x020300B4, 0xDEADBEEF, 3); },
         {{3, W, Image(0x020300B4, 24, {At<std::uint32_t>(20, 0xDEADBEEF)})}}},
        {"SendFloat64Message", [](Task& t) { t.SendFloat64Message(0x02030004, 101.6, 2); },
         {{2, W, Image(0x02030004, 32, {At<double>(24, 101.6)})}}},
        {"SendCompQJCalibrationCommand", [&calibration](Task& t) { t.SendCompQJCalibrationCommand(calibration, 3); },
         {{3, W, Image(0x02030096, 36, {Raw(20, calibration, 16)})}}},
        {"SendQJAdvSettingsData", [](Task& t) { t.SendQJAdvSettingsData(4, 0x1FF); },
         {{3, W, Image(0x020300DB, 28, {At<std::uint32_t>(20, 4), At<std::uint32_t>(24, 0x1FF)})}}},
        {"SendImplementGuidanceModeMessage", [](Task& t) { t.SendImplementGuidanceModeMessage(1, 4); },
         {{4, W, Image(0x020300C1, 24, {At<std::uint32_t>(20, 1)})}}},
        {"SendImplementGuidanceStateMessage", [](Task& t) { t.SendImplementGuidanceStateMessage(1, 2); },
         {{2, W, Image(0x020300CB, 24, {At<std::uint32_t>(20, 1)})}}},
        {"SendMAStateChange to gateway", [](Task& t) { t.SendMAStateChange(4, 1, true); },
         {{3, W, maState}, {4, W, maState}}},
        {"SendMAStateChange", [](Task& t) { t.SendMAStateChange(4, 1, false); }, {{4, W, maState}}},
        {"SendMABoundaryDistanceOverride", [](Task& t) { t.SendMABoundaryDistanceOverride(1); },
         {{6, W, Image(0x020300C0, 24, {At<std::uint8_t>(20, 1)})}}},
        {"SendTurnSettings", [](Task& t) { t.SendTurnSettings(1, 2, 152.4); },
         {{4, W,
           Image(0x020300B1, 48, {At<std::uint32_t>(20, 1), At<std::uint32_t>(24, 2), At<double>(32, 152.4)})}}},
        {"SendGuidanceLineStyle", [](Task& t) { t.SendGuidanceLineStyle(4); },
         {{2, W,
           Image(0x02030019, 32,
                 {At<std::uint8_t>(20, 3), At<std::uint32_t>(24, 0xFFFFFFFF), At<std::uint8_t>(28, 4)})}}},
        {"SendGPSTransportModeStatusMessage", [](Task& t) { t.SendGPSTransportModeStatusMessage(1); },
         {{9, W, Image(0x020100A7, 28, {At<std::uint32_t>(20, 1), At<std::uint8_t>(24, 1)})}}},
        {"SendGuidanceContextGearAndHeadingInfo",
         [](Task& t) { t.SendGuidanceContextGearAndHeadingInfo(1, 271.5f); },
         {{9, W, Image(0x02030043, 28, {At<std::uint32_t>(20, 1), At<float>(24, 271.5f)})}}},
        {"SendCFFTLock", [](Task& t) { t.SendCFFTLock(0); },
         {{0, W, Image(0x0201002B, 28, {At<std::uint32_t>(20, 0)})}}},
        {"SendCFFTLock held", [](Task& t) { t.SendCFFTLock(0); }, {}},
        {"SendCFFTUnlock", [](Task& t) { t.SendCFFTUnlock(0); },
         {{0, W, Image(0x0201002C, 28, {At<std::uint32_t>(20, 0)})}}},
        {"SendCFFTUnlock again", [](Task& t) { t.SendCFFTUnlock(1); },
         {{0, W, Image(0x0201002C, 28, {At<std::uint32_t>(20, 1)})}}},
    };
    Check(rows);
    EXPECT_TRUE(task.GetLightBar().IsFilterResetPending()) << "a track change resets the lightbar's filter";
    const std::string log = DebugLogText();
    EXPECT_NE(log.find("SendABLinePointMessage([B point])\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: unknown point type 7\n"), std::string::npos) << log;
    EXPECT_NE(log.find("SendEventMessage(MT_SHIFT_TRACK_CENTER) to QUEUE_GUIDANCE_TRACK_AND_ERROR_MAIN"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SendQJAdvSettingsData(4, 255)"), std::string::npos) << log;
    EXPECT_NE(log.find("CFFT Lock message sent successfully\n"), std::string::npos) << log;
}

// Destinations outside the guidance domain log under their queues' names.
TEST_F(BusinessLogicSendersTest, DestinationsAreLoggedByTheirQueueNames)
{
    task.SendUInt32Message(0x020300B4, 1, Task::CLIENT_NET_ACCESS);
    task.SendBoolMessage(0x02030064, false, Task::CLIENT_UI);
    const std::string log = DebugLogText();
    EXPECT_NE(log.find("SendUInt32Message(MT_MA_LEARNING_MODE_STATUS, 1) to QUEUE_GUIDANCE_NETWORK_ACCESS"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SendBoolMessage(MT_TURNING_VIEW_STATUS, 0) to UIKX3Task"), std::string::npos) << log;
    task.SendUInt32Message(0x020300B4, 1, Task::CLIENT_MAPPLICATION);
    EXPECT_NE(DebugLogText().find("SendUInt32Message(MT_MA_LEARNING_MODE_STATUS, 1) to AcMapplicationQ"),
              std::string::npos);
    EXPECT_EQ(DebugLogText().find("[ERROR in message type]"), std::string::npos);
}

TEST_F(BusinessLogicSendersTest, SteeringGainGoesToTheGatewayOnlyBelow256)
{
    struct Case {
        const char* name;
        std::uint32_t gain;
        std::uint8_t automationInForce;
        std::uint8_t sensitivity;
        bool echo;
        std::vector<Expect> expected;
    } cases[] = {
        {"300 with echo", 300, 0, 70, true,
         {{7, W, Image(0x02030008, 40, {At<std::uint32_t>(20, 14), At<std::uint16_t>(32, 300)})}}},
        {"none reported, echo", GDRBLAllModes::NO_STEERING_GAIN, 0, 70, true, {}},
        {"200 with echo", 200, 0, 70, true,
         {{7, W, Image(0x02030008, 40, {At<std::uint32_t>(20, 14), At<std::uint16_t>(32, 200)})},
          {3, W, Image(0x0203002C, 24, {At<std::uint8_t>(20, 200)})}}},
        {"200 without echo", 200, 0, 70, false, {{3, W, Image(0x0203002C, 24, {At<std::uint8_t>(20, 200)})}}},
        {"automation's gain in force", 200, 1, 90, false, {{3, W, Image(0x0203002C, 24, {At<std::uint8_t>(20, 90)})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.Clear();
        task.GetAllModes().SetSteeringGain(c.gain);
        task.SetAutomationGainInForce(c.automationInForce);
        task.GetMissionAutomationSettings().SetTurnSensitivity(c.sensitivity);
        task.SendSteeringGain(c.echo);
        const auto sent = bench.Sent();
        ASSERT_EQ(sent.size(), c.expected.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].client, c.expected[i].client);
            EXPECT_EQ(sent[i].bytes, c.expected[i].image);
        }
    }
}

// Only the senders marked for it log a failed send; a full user interface
// queue drops a guidance status record without a word.
TEST_F(BusinessLogicSendersTest, FailedSendsAreLoggedOnlyWhereMarked)
{
    const std::string failed = "\n~^ << Failed >> could not send msg\n";
    bench.Answer(Task::CLIENT_UI_STATUS, SC_IPC_TIMEOUT_STATUS);
    const std::uint32_t before = BusinessLogicDebugLog().GetCount();
    task.SendGuidanceStatus(12, 1);
    EXPECT_EQ(BusinessLogicDebugLog().GetCount(), before);
    ASSERT_EQ(bench.Sent().size(), 1u);
    EXPECT_FALSE(bench.Sent()[0].accepted);

    bench.Answer(Task::CLIENT_UI, SC_OBJ_NAME_GET_ERROR);
    task.SendUI_TrackingModeMessage(2);
    EXPECT_EQ(DebugLogText().find(failed), std::string::npos);
    task.SendUI_UInt8Message(14, 1);
    EXPECT_NE(DebugLogText().find(failed), std::string::npos);

    // A lock that could not be sent is not held and raises the fault.
    bench.Answer(Task::CLIENT_DATA_RULES, SC_OBJ_NAME_GET_ERROR);
    bench.Answer(Task::CLIENT_UI, SC_SUCCESS);
    bench.Clear();
    task.SendCFFTLock(0);
    EXPECT_FALSE(task.IsLockHeld(0));
    const auto ui = bench.SentTo(Task::CLIENT_UI);
    ASSERT_EQ(ui.size(), 1u);
    EXPECT_EQ(ui[0].bytes,
              Image(0x02030008, 40, {At<std::uint32_t>(20, 37), At<std::uint32_t>(24, 32), At<std::uint8_t>(32, 1)}));
    EXPECT_NE(DebugLogText().find("CFFT Lock message send error: status returned"), std::string::npos);
}

}  // namespace
