/*
 * Checks how GDRBLEquipmentData takes over a published current setup. A CurrentSetup is filled
 * through its writer, Read wraps it in an update message and a reader, and the data object takes
 * its values from there, with distances in millimetres. What it takes depends on the equipment
 * flag of the publish: without the flag some values are refreshed and the others stay from the
 * read before. Several tests therefore read repeatedly into the same data object, and the order of
 * those reads matters. Log lines are checked in the shared debug histories, which the fixture
 * restarts.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "CSDR/CSDRDataObjectReader.hpp"
#include "CurrentSetup.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBLEquipmentData.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using gdrbltest::CurrentSetup;
using gdrbltest::Direction;
using gdrbltest::Distance;
using gdrbltest::Id;
using gdrbltest::Side;

// A machine with a drawbar and every offset, and an implement with every
// distance, each in its own unit so the conversions show.
void WriteEquipment(CurrentSetup& setup)
{
    // In millimetres, 10 cm have to come back as 100.0, 1 ft as 304.8, 2 in as 50.8, 4 m as
    // 4000.0, 40 ft as 12192.0 and -2 in as -50.8. Side and Direction turn codes into members,
    // Side(2) into 5030 for example, and the data object has to return the codes again.
    setup.EquipmentChanged(true).Write([](CSDRDataObjectWriter& w) {
        w.SetFieldERID(Id(1));
        w.SetMachineTypeERID(Id(2));
        w.SetMachineNameERID(Id(3));
        w.SetMachineModelERID(Id(4));
        // Member 5032 is read back as connection code 2, the drawbar.
        w.SetConnectionType(CSDRMakeDefined(1009, 5032));
        MachineOffsetSettings machine;
        machine.receiverLateralOffset = Distance(10.0, "cm");
        machine.receiverLateralOffsetSide = Side(2);
        machine.receiverInlineOffset = Distance(1.0, "ft");
        machine.receiverInlineOffsetDirection = Direction(0);
        machine.connectionInlineOffset = Distance(2.0, "in");
        machine.connectionInlineOffsetDirection = Direction(2);
        w.SetMachineOffsetSettings(machine);
        w.SetImplementTypeERID(Id(5), 1);
        w.SetImplementNameERID(Id(6), 1);
        w.SetImplementModelERID(Id(7), 1);
        w.SetImplementTypeString("sprayer", 1);
        ImplementOffsetSettings offsets;
        offsets.controlPointLateralOffset = Distance(100.0, "mm");
        offsets.controlPointLateralOffsetSide = Side(0);
        offsets.controlPointInlineOffset = Distance(200.0, "mm");
        offsets.controlPointInlineOffsetDirection = Direction(2);
        offsets.frontOffset = Distance(300.0, "mm");
        offsets.frontOffsetDirection = Direction(0);
        offsets.implementLength = Distance(4.0, "m");
        w.SetImplementOffsetSettings(offsets, 1);
        ImplementReceiverPointSettings receiver;
        receiver.lateralOffset = Distance(50.0, "mm");
        receiver.lateralOffsetSide = Side(2);
        receiver.inlineOffset = Distance(60.0, "mm");
        receiver.inlineOffsetDirection = Direction(0);
        w.SetImplementReceiverPointSettings(receiver, 1);
        ImplementWidthSettings widths;
        widths.trackSpacing = Distance(40.0, "ft");
        widths.implementWidth = Distance(12.0, "m");
        widths.physicalImplementWidth = Distance(12.5, "m");
        w.SetImplementWidthSettings(widths, 1);
        w.SetTotalLateralOffset(Distance(1.0, "in"), 1);
        w.SetTotalLateralOffsetType(Side(0), 1);
        w.SetTotalInlineOffset(Distance(-2.0, "in"), 1);
    });
}

bool Read(GDRBLEquipmentData& data, CurrentSetup& setup)
{
    // The message holds the address of the object in setup, and the reader is given the message as
    // raw bytes, so all three are kept alive for the call. The message and the reader end with
    // this function; what a test checks later has to be held by data.
    const auto update = setup.Update();
    CSDRDataObjectReader reader(reinterpret_cast<const std::uint8_t*>(&update));
    return data.ReadFromCurrentSetupData(&reader);
}

class GuidanceEquipmentDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The histories are shared by the tests of this process, so restarting them keeps lines of
        // an earlier test out of Log().
        BusinessLogicDebugLog().ResetAndStart();
        DebugHistorySevereLog().ResetAndStart();
    }
    std::string Log() { return testsupport::HistoryText(BusinessLogicDebugLog()); }

    // googletest makes a new fixture object for each test, so both members start from their
    // defaults.
    CurrentSetup setup;
    GDRBLEquipmentData data;
};

TEST_F(GuidanceEquipmentDataTest, AnEquipmentChangeReadsEverythingInMillimetres)
{
    WriteEquipment(setup);
    ASSERT_TRUE(Read(data, setup));
    EXPECT_EQ(data.GetFieldId(), Id(1));
    EXPECT_EQ(data.GetMachineTypeId(), Id(2));
    EXPECT_EQ(data.GetMachineNameId(), Id(3));
    EXPECT_EQ(data.GetMachineModelId(), Id(4));
    EXPECT_EQ(data.GetImplementTypeId(), Id(5));
    EXPECT_EQ(data.GetImplementNameId(), Id(6));
    EXPECT_EQ(data.GetImplementModelId(), Id(7));
    EXPECT_EQ(data.GetImplementName(), "sprayer");
    EXPECT_EQ(data.GetConnectionType(), GDRBLEquipmentData::CONNECTION_DRAWBAR);
    EXPECT_TRUE(data.IsConnectionTypePivoting());
    EXPECT_DOUBLE_EQ(data.GetMachineLateralReceiverOffset(), 100.0);
    EXPECT_DOUBLE_EQ(data.GetMachineInlineReceiverOffset(), 304.8);
    EXPECT_DOUBLE_EQ(data.GetMachineInlineConnectionPointOffset(), 50.8);
    EXPECT_EQ(data.GetMachineLateralReceiverOffsetType(), 2u);
    EXPECT_EQ(data.GetMachineInlineReceiverOffsetType(), 0u);
    EXPECT_DOUBLE_EQ(data.GetImplementLateralControlPointOffset(), 100.0);
    EXPECT_DOUBLE_EQ(data.GetImplementInlineControlPointOffset(), 200.0);
    EXPECT_DOUBLE_EQ(data.GetImplementInlineFrontOffset(), 300.0);
    EXPECT_DOUBLE_EQ(data.GetImplementLength(), 4000.0);
    EXPECT_EQ(data.GetImplementLateralControlPointOffsetType(), 0u);
    EXPECT_EQ(data.GetImplementInlineControlPointOffsetType(), 2u);
    EXPECT_EQ(data.GetImplementInlineFrontOffsetType(), 0u);
    EXPECT_DOUBLE_EQ(data.GetImplementLateralReceiverOffset(), 50.0);
    EXPECT_DOUBLE_EQ(data.GetImplementInlineReceiverOffset(), 60.0);
    EXPECT_EQ(data.GetImplementLateralReceiverOffsetType(), 2u);
    EXPECT_EQ(data.GetImplementInlineReceiverOffsetType(), 0u);
    // The working width comes from the track spacing of 40 ft, not from the implement width of 12
    // m.
    EXPECT_DOUBLE_EQ(data.GetWorkingWidth(), 12192.0);
    EXPECT_DOUBLE_EQ(data.GetImplementWidth(), 12000.0);
    EXPECT_DOUBLE_EQ(data.GetImplementPhysicalWidth(), 12500.0);
    EXPECT_DOUBLE_EQ(data.GetLateralOffset(), 25.4);
    EXPECT_EQ(data.GetLateralOffsetType(), 0u);
    EXPECT_DOUBLE_EQ(data.GetInlineOffset(), -50.8);
    EXPECT_TRUE(data.HasEquipmentChanged());
    // The log prints the words of an id in hex, one after another and without padding: 0x11, 0x22,
    // 0x33 and 3 become 0x1122333.
    EXPECT_NE(Log().find("Selected Machine Name ID: 0x1122333"), std::string::npos) << Log();
}

TEST_F(GuidanceEquipmentDataTest, WithoutTheEquipmentFlagOnlyTheSpacingAndTheImplementOffsetsAreRead)
{
    WriteEquipment(setup);
    ASSERT_TRUE(Read(data, setup));
    // Everything changes, but the publish is not one of the equipment.
    setup.EquipmentChanged(false).Write([](CSDRDataObjectWriter& w) {
        w.SetFieldERID(Id(11));
        w.SetMachineNameERID(Id(13));
        w.SetImplementNameERID(Id(16), 1);
        // If it were read, 5148 would give code 4, so the drawbar seen below shows that it was
        // not.
        w.SetConnectionType(CSDRMakeDefined(1009, 5148));
        MachineOffsetSettings machine;
        machine.receiverLateralOffset = Distance(999.0, "mm");
        w.SetMachineOffsetSettings(machine);
        w.SetTotalLateralOffset(Distance(-70.0, "mm"), 1);
        w.SetTotalLateralOffsetType(Side(1), 1);
        w.SetTotalInlineOffset(Distance(80.0, "mm"), 1);
    });
    // Widths() leaves the flag alone, so this is still not an equipment change. The 30 ft become
    // the new working width of 9144.0, while the 20 ft for the implement width, 6096.0 mm, are not
    // taken.
    setup.Widths(30.0, 20.0, "ft");
    ASSERT_TRUE(Read(data, setup));
    EXPECT_FALSE(data.HasEquipmentChanged());
    EXPECT_EQ(data.GetFieldId(), Id(11)) << "the field is read with every update";
    EXPECT_EQ(data.GetMachineNameId(), Id(3));
    EXPECT_EQ(data.GetImplementNameId(), Id(6));
    EXPECT_EQ(data.GetConnectionType(), GDRBLEquipmentData::CONNECTION_DRAWBAR);
    EXPECT_DOUBLE_EQ(data.GetMachineLateralReceiverOffset(), 100.0);
    EXPECT_DOUBLE_EQ(data.GetImplementWidth(), 12000.0);
    EXPECT_DOUBLE_EQ(data.GetWorkingWidth(), 9144.0);
    EXPECT_DOUBLE_EQ(data.GetLateralOffset(), -70.0);
    EXPECT_EQ(data.GetLateralOffsetType(), 1u);
    EXPECT_DOUBLE_EQ(data.GetInlineOffset(), 80.0);
}

TEST_F(GuidanceEquipmentDataTest, OnlyAPositiveTrackSpacingBecomesTheWorkingWidth)
{
    struct Case {
        double value;
        const char* unit;
        double expected;
        bool ignoredLine;
    };
    // Each row follows the one before it.
    const Case cases[] = {
        {0.0, "mm", 9144.0, true},    {6000.0, "mm", 6000.0, false}, {0.0, "ft", 6000.0, true},
        {-3.0, "m", 6000.0, true},    {30.0, "ft", 9144.0, false},   {6.0, "m", 6000.0, false},
    };
    // The data object is not reset between rows, so a refused value shows the width of the row
    // before: 0 ft after 6000 mm leaves 6000.0. The first row has no row before it and shows the
    // initial 9144.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + c.unit);
        // Restarted for each row, because the last check also requires the line to be absent after
        // a good value.
        BusinessLogicDebugLog().ResetAndStart();
        setup.Widths(c.value, 1000.0, c.unit);
        ASSERT_TRUE(Read(data, setup));
        EXPECT_DOUBLE_EQ(data.GetWorkingWidth(), c.expected);
        // The wording is fixed: the row with -3 m is logged as 0.0 as well.
        EXPECT_EQ(Log().find("CSDR error: working width of 0.0, value ignored") != std::string::npos, c.ignoredLine);
    }
}

TEST_F(GuidanceEquipmentDataTest, ConnectionTypesGiveTheirCodes)
{
    struct Case {
        DefinedTypeValue connection;
        std::int32_t code;
        bool pivoting;
        const char* line;  // in the history, or null
    };
    // The codes do not follow the order of the members: 5146 has code 1, between 5031 with 0 and
    // 5032 with 2. Codes 1 to 3 are pivoting. The last two rows give -1, one with a member of
    // another type, the other with no member at all.
    const Case cases[] = {
        {CSDRMakeDefined(1009, 5031), 0, false, nullptr},
        {CSDRMakeDefined(1009, 5146), 1, true, nullptr},
        {CSDRMakeDefined(1009, 5032), 2, true, nullptr},
        {CSDRMakeDefined(1009, 5147), 3, true, nullptr},
        {CSDRMakeDefined(1009, 5148), 4, false, nullptr},
        {CSDRMakeDefined(1008, 5029), -1, false, "Unhandled Connection Type 5029 received from CSDR"},
        {CSDRMakeDefined(1009), -1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        BusinessLogicDebugLog().ResetAndStart();
        DebugHistorySevereLog().ResetAndStart();
        // The connection type is taken over with the equipment flag, so each row publishes an
        // equipment change.
        setup.EquipmentChanged(true).Write([&](CSDRDataObjectWriter& w) { w.SetConnectionType(c.connection); });
        ASSERT_TRUE(Read(data, setup));
        EXPECT_EQ(data.GetConnectionType(), c.code);
        // Asked before the severe history is read below, since the line looked for there names
        // this method.
        EXPECT_EQ(data.IsConnectionTypePivoting(), c.pivoting);
        // A null line means that this history is not checked for the row, not that it has to be
        // empty.
        if (c.line != nullptr) {
            EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
        }
        const bool severe = testsupport::HistoryText(DebugHistorySevereLog())
                                .find("IsConnectionTypePivoting failed to find a valid Connection Type - assume not "
                                      "pivoting") != std::string::npos;
        // The severe line has to be there for code -1 and has to be absent for the known types.
        EXPECT_EQ(severe, c.code < 0);
    }
}

TEST_F(GuidanceEquipmentDataTest, AnUnreadableImplementOffsetFallsBackWhileAMachineOffsetIsKept)
{
    // A good read first, so that it can be told afterwards which values are kept and which fall
    // back.
    WriteEquipment(setup);
    ASSERT_TRUE(Read(data, setup));
    // Numbers without a value cannot be had in millimetres.
    setup.Write([](CSDRDataObjectWriter& w) {
        // Settings made by default hold numbers without a value. The equipment flag from
        // WriteEquipment() is still set, so the machine and implement settings are read again.
        MachineOffsetSettings machine;
        w.SetMachineOffsetSettings(machine);
        w.SetTotalLateralOffset(VariableNumber(), 1);
        w.SetTotalLateralOffsetType(DefinedTypeValue(), 1);
        w.SetTotalInlineOffset(VariableNumber(), 1);
        ImplementOffsetSettings offsets;
        w.SetImplementOffsetSettings(offsets, 1);
    });
    // The read still returns true: values that cannot be converted do not make it fail.
    ASSERT_TRUE(Read(data, setup));
    EXPECT_DOUBLE_EQ(data.GetMachineLateralReceiverOffset(), 100.0);
    EXPECT_DOUBLE_EQ(data.GetMachineInlineReceiverOffset(), 304.8);
    EXPECT_EQ(data.GetMachineLateralReceiverOffsetType(), 2u) << "a side without a member leaves the type";
    EXPECT_DOUBLE_EQ(data.GetImplementLength(), 4000.0);
    // The total offsets drop from 25.4 and -50.8 to 0.0, whereas the machine offsets and the
    // implement length keep their last good values.
    EXPECT_DOUBLE_EQ(data.GetLateralOffset(), 0.0);
    EXPECT_DOUBLE_EQ(data.GetInlineOffset(), 0.0);
    // The 0 is the side from the first read. A new object starts with 1, so the type was kept and
    // not reset.
    EXPECT_EQ(data.GetLateralOffsetType(), 0u) << "a type without a member is left as it was";
    const std::string log = Log();
    for (const char* line : {"Unable to get Machine lateral GPS Offset from CSDR", "Unable to get Implement Length from CSDR",
                             "Unable to get Lateral Offset from CSDR", "Unable to get Inline Offset from CSDR",
                             "SetTargetUnitOfMeasure() failed"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(GuidanceEquipmentDataTest, WithoutAReaderNothingChanges)
{
    WriteEquipment(setup);
    ASSERT_TRUE(Read(data, setup));
    EXPECT_TRUE(data.IsAttached());
    // A null reader returns false and detaches the object, but the values of the last read stay,
    // the equipment flag included.
    EXPECT_FALSE(data.ReadFromCurrentSetupData(nullptr));
    EXPECT_FALSE(data.IsAttached());
    EXPECT_EQ(data.GetFieldId(), Id(1));
    EXPECT_EQ(data.GetImplementNameId(), Id(6));
    EXPECT_DOUBLE_EQ(data.GetWorkingWidth(), 12192.0);
    EXPECT_DOUBLE_EQ(data.GetLateralOffset(), 25.4);
    EXPECT_TRUE(data.HasEquipmentChanged());

    // An object that has read nothing shows its initial values: 9144.0 for both widths, -1 for the
    // connection type and 1 for the lateral offset type.
    GDRBLEquipmentData fresh;
    EXPECT_FALSE(fresh.ReadFromCurrentSetupData(nullptr));
    EXPECT_TRUE(fresh.GetFieldId().IsUndefined());
    EXPECT_DOUBLE_EQ(fresh.GetWorkingWidth(), 9144.0);
    EXPECT_DOUBLE_EQ(fresh.GetImplementWidth(), 9144.0);
    EXPECT_EQ(fresh.GetConnectionType(), -1);
    EXPECT_EQ(fresh.GetLateralOffsetType(), 1u);
}

}  // namespace
