/*
 * Checks CSDRBusinessLogic by direct calls, with a CSDRDataStorage behind it and no task. The
 * tests follow settings records through their stages: defaults are made, events are decoded,
 * numbers are held to their range, and records are written member by member under an owner number.
 * The logic works on the fixture's storage, so a test can put a value there first and read the
 * effect back from either side. The data items must be created before that.
 */
#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDRTestSupport.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <gtest/gtest.h>

using namespace csdrtest;

namespace {

UnitOfMeasure* Unit(const char* id) { return UnitSystemManager::GetManager()->FindUnitOfMeasure(id); }

class CSDRRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic.CreateDataItems();
        TakeLog();
    }

    CSDRUIEventMessage Event(std::uint32_t type)
    {
        auto message = IPCMakeMessage<CSDRUIEventMessage>(MT_CSDR_UI_EVENT);
        message.EventType = type;
        return message;
    }

    CSDRDataStorage storage;
    CSDRBusinessLogic logic{storage};
};

} // namespace

TEST_F(CSDRRecordsTest, WidthDefaultsFollowTheUnitSystem)
{
    struct Case {
        const char* system;
        const char* unit;
        double width;
        const char* rowWidthUnit;
        double rowWidth;
    };
    // 9.144 m is exactly 30 ft, while the metric row width is a round 75 cm and not 30 in (76.2
    // cm). Twelve default rows therefore make 30 ft in the English system but 9 m in the metric
    // one.
    const Case cases[] = {
        {"umsMetric", "m", 9.144, "cm", 75.0},
        {"umsEnglish", "ft", 30.0, "in", 30.0},
        {"umsMixed", "ft", 30.0, "in", 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        logic.SetUnitSystemName(c.system);
        const ImplementWidthSettings widths = logic.GetDefaultImplementWidths();
        for (const VariableNumber* width : {&widths.implementWidth, &widths.trackSpacing, &widths.physicalImplementWidth}) {
            ASSERT_TRUE(width->IsValid());
            EXPECT_EQ(width->GetSourceUnitOfMeasure(), Unit(c.unit));
            EXPECT_DOUBLE_EQ(width->GetSourceValue(), c.width);
        }
        EXPECT_EQ(widths.implementWidth.GetRepresentation()->GetDomainTag(), 20u);
        EXPECT_EQ(widths.implementWidthRowWidth.GetSourceUnitOfMeasure(), Unit(c.rowWidthUnit));
        EXPECT_DOUBLE_EQ(widths.implementWidthRowWidth.GetSourceValue(), c.rowWidth);
        EXPECT_DOUBLE_EQ(widths.implementWidthRows.GetSourceValue(), 12.0);
        EXPECT_FALSE(widths.useRows);
    }
}

TEST_F(CSDRRecordsTest, MachineConnectionDirectionFollowsTheMachineType)
{
    // No machine type is stored yet, so this is the general default. A stored type value of 10
    // turns the direction round on the next call, as the defaults are worked out anew from the
    // storage.
    EXPECT_EQ(MemberOf(logic.GetDefaultMachineOffsets().connectionInlineOffsetDirection), CSDR_INLINE_POSITIVE);
    ASSERT_TRUE(storage.SetValue(TARGET_MACHINE_TYPE_REF, std::uint32_t{10}, 5));
    const MachineOffsetSettings harvester = logic.GetDefaultMachineOffsets();
    EXPECT_EQ(MemberOf(harvester.connectionInlineOffsetDirection), CSDR_INLINE_NEGATIVE);
    EXPECT_FALSE(harvester.receiverVerticalOffset.IsValid());
}

// Out of range numbers are stored at the nearest end of the range, in the
// unit they were given in.
TEST_F(CSDRRecordsTest, NumbersAreClampedToTheirRangeInTheirOwnUnit)
{
    struct Case {
        std::uint32_t target;
        std::uint32_t tag;
        const char* unit;
        double given;
        double stored;
    };
    // Each unit has its own limits: 330 ft is about 100.6 m, so the 100 m limit is not a
    // conversion of it. 500 ft becomes 330 ft, 150 m becomes 100 m and -5 cm becomes 0 cm, while
    // 24 rows lie inside the range and stay.
    const Case cases[] = {
        {TARGET_IMPLEMENT_WIDTH, 20, "ft", 500.0, 330.0},
        {TARGET_IMPLEMENT_WIDTH, 20, "m", 150.0, 100.0},
        {TARGET_MACHINE_LATERAL_RECEIVER_OFFSET, 142, "in", 5000.0, 1200.0},
        {TARGET_MACHINE_LATERAL_RECEIVER_OFFSET, 142, "cm", -5.0, 0.0},
        {TARGET_IMPLEMENT_WIDTH_ROWS, 97, "row", 24.0, 24.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(logic.StoreVariableNumber(c.target, Number(c.tag, c.unit, c.given), 4));
        VariableNumber stored;
        ASSERT_TRUE(storage.GetValue(c.target, stored));
        EXPECT_EQ(stored.GetSourceUnitOfMeasure(), Unit(c.unit));
        EXPECT_DOUBLE_EQ(stored.GetSourceValue(), c.stored);
    }
    // A target that holds no number, an invalid number, and a number without
    // a range are refused.
    EXPECT_FALSE(logic.StoreVariableNumber(TARGET_FIELD, Number(20, "ft", 1.0), 4));
    EXPECT_FALSE(logic.StoreVariableNumber(TARGET_IMPLEMENT_WIDTH, VariableNumber(), 4));
    EXPECT_FALSE(logic.StoreVariableNumber(TARGET_WIND_SPEED, Number(65, "km1hr-1", 5.0), 4));
    const std::string log = TakeLog();
    EXPECT_NE(log.find("BL::VerifyVariableNumberBeforeStoring - Target 3 was not valid in Data Storage"),
              std::string::npos);
    EXPECT_NE(log.find("BL::VerifyVariableNumberBeforeStoring - New Variable number was not valid"), std::string::npos);
}

TEST_F(CSDRRecordsTest, DecodingKeepsDefaultsForWrongUnitsAndNonMembers)
{
    int notAUnit = 0;
    CSDRUIEventMessage message = Event(CSDR_UI_EVENT_MACHINE_OFFSETS);
    // The number and the member of an entry are judged apart. A speed unit cannot measure a
    // distance, so the default 0 stays, but the side sent with it is still taken.
    message.Payload.Entries[0] = {12.0, Unit("km1hr-1"), CSDR_LATERAL_NEGATIVE, 0};
    // The address of a plain int plays a unit pointer that the manager does not know. Decoding has
    // to recognise it by its address and must not read through it, as no unit lies there.
    message.Payload.Entries[1] = {2.0, reinterpret_cast<UnitOfMeasure*>(&notAUnit), CSDR_INLINE_POSITIVE, 0};
    message.Payload.Entries[2] = {1.5, Unit("m"), CSDR_INLINE_ZERO, 0};
    MachineOffsetSettings record = logic.DecodeMachineOffsets(message);
    EXPECT_DOUBLE_EQ(In(record.receiverLateralOffset, "in"), 0.0);
    EXPECT_EQ(MemberOf(record.receiverLateralOffsetSide), CSDR_LATERAL_NEGATIVE);
    EXPECT_DOUBLE_EQ(In(record.receiverInlineOffset, "in"), 0.0);
    EXPECT_EQ(MemberOf(record.receiverInlineOffsetDirection), CSDR_INLINE_POSITIVE);
    EXPECT_DOUBLE_EQ(In(record.connectionInlineOffset, "m"), 1.5);
    EXPECT_EQ(MemberOf(record.connectionInlineOffsetDirection), CSDR_INLINE_ZERO);
    EXPECT_NE(TakeLog().find("BL::DecodeMachineOffsets() - Unit of measure not known"), std::string::npos);

    // 5099 is no member of the direction, so the default for a machine without a stored type,
    // positive, comes back in its place.
    message.Payload.Entries[2].Member = 5099;
    record = logic.DecodeMachineOffsets(message);
    EXPECT_EQ(MemberOf(record.connectionInlineOffsetDirection), CSDR_INLINE_POSITIVE);
}

TEST_F(CSDRRecordsTest, DecodesEveryEntryOfTheWidthsEvent)
{
    CSDRUIEventMessage message = Event(CSDR_UI_EVENT_IMPLEMENT_WIDTHS);
    // Entries come in two groups of three: width, rows and row width for the implement, then the
    // same for the track spacing. The list of pointers below must keep that order for the index to
    // match.
    const double values[] = {40.0, 16.0, 30.0, 45.0, 18.0, 30.0};
    const char* units[] = {"ft", "row", "in", "ft", "row", "in"};
    for (int i = 0; i < 6; ++i)
        message.Payload.Widths.Widths[i] = {values[i], Unit(units[i]), 0, 0};
    message.Payload.Widths.UseRows = 1;
    message.Payload.Widths.PhysicalWidth = {12.5, Unit("m"), 0, 0};
    const ImplementWidthSettings record = logic.DecodeImplementWidths(message);
    const VariableNumber* numbers[] = {&record.implementWidth, &record.implementWidthRows,
                                       &record.implementWidthRowWidth, &record.trackSpacing,
                                       &record.trackSpacingRows, &record.trackSpacingRowWidth};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(In(*numbers[i], units[i]), values[i]) << i;
    EXPECT_TRUE(record.useRows);
    EXPECT_DOUBLE_EQ(In(record.physicalImplementWidth, "m"), 12.5);
}

TEST_F(CSDRRecordsTest, DocumentationWidthsLeaveTheSpacingToTheUserInterface)
{
    ImplementWidthSettings widths = logic.GetDefaultImplementWidths();
    // The values are moved off the defaults, such as 40 ft against 30 ft, because a value equal to
    // the stored one is not written and would keep its old owner.
    widths.implementWidth = Number(20, "ft", 40.0);
    widths.implementWidthRows = Number(97, "row", 16.0);
    widths.implementWidthRowWidth = Number(88, "in", 20.0);
    widths.trackSpacing = Number(21, "ft", 38.0);
    widths.trackSpacingRows = Number(96, "row", 15.0);
    widths.trackSpacingRowWidth = Number(144, "in", 22.0);
    widths.useRows = true;
    widths.physicalImplementWidth = Number(163, "ft", 41.0);
    // The call names owner 8 for the whole record, but only 49, 50, 51 and 55 get it. 52, 53, 54
    // and 56 are stored as owner 4, the user interface.
    ASSERT_TRUE(logic.SetImplementWidths(widths, 8));

    for (std::uint32_t target : {49u, 50u, 51u, 55u})
        EXPECT_EQ(storage.GetOwner(target), 8u) << target;
    for (std::uint32_t target : {52u, 53u, 54u, 56u})
        EXPECT_EQ(storage.GetOwner(target), 4u) << target;

    ImplementWidthSettings stored = logic.GetDefaultImplementWidths();
    logic.GetImplementWidths(stored);
    EXPECT_DOUBLE_EQ(In(stored.trackSpacing, "ft"), 38.0);
    EXPECT_DOUBLE_EQ(In(stored.implementWidthRowWidth, "in"), 20.0);
    EXPECT_TRUE(stored.useRows);
}

TEST_F(CSDRRecordsTest, AnEqualRecordWritesNothing)
{
    MachineOffsetSettings record = logic.GetDefaultMachineOffsets();
    // Reading the storage into the record first makes the two equal. False then means that no
    // member was written, and the owners of 22 to 27 stay 0.
    logic.GetMachineOffsets(record);
    EXPECT_FALSE(logic.SetMachineOffsets(record, 4));
    for (std::uint32_t target = 22; target <= 27; ++target)
        EXPECT_EQ(storage.GetOwner(target), 0u) << target;

    // The same distance in another unit is the same value.
    record.receiverLateralOffset = Number(142, "cm", 0.0);
    EXPECT_FALSE(logic.SetMachineOffsets(record, 4));

    record.receiverLateralOffset = Number(142, "in", 12.0);
    record.receiverLateralOffsetSide = Member(1008, CSDR_LATERAL_NEGATIVE);
    EXPECT_TRUE(logic.SetMachineOffsets(record, 4));
    // Writing goes member by member: the changed offset and side take owner 4, and the untouched
    // 24 keeps 0.
    EXPECT_EQ(storage.GetOwner(22), 4u);
    EXPECT_EQ(storage.GetOwner(23), 4u);
    EXPECT_EQ(storage.GetOwner(24), 0u);
}

TEST_F(CSDRRecordsTest, ARefusedMemberIsLoggedAndTheOthersAreWritten)
{
    // Owner 8 holds the direction, so owner 4 cannot replace it. The offset has no such holder and
    // is written, and that is enough for the call to return true.
    ASSERT_TRUE(storage.SetValue(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE, Member(1007, CSDR_INLINE_ZERO), 8));
    ImplementOffsetSettings record = logic.GetDefaultImplementOffsets();
    record.frontOffset = Number(165, "ft", 2.0);
    record.frontOffsetDirection = Member(1007, CSDR_INLINE_NEGATIVE);
    EXPECT_TRUE(logic.SetImplementOffsets(record, 4));
    EXPECT_EQ(storage.GetOwner(TARGET_IMPLEMENT_FRONT_OFFSET), 4u);
    EXPECT_EQ(storage.GetOwner(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE), 8u);
    EXPECT_NE(TakeLog().find("BL::SetValueIfChanged() - UI couldn't change DefinedTypeValue, target: 38, locked "
                             "status: false, owner: 8"),
              std::string::npos);
}
