/*
 * Exercises the setup data code in three stages: reads and writes through CSDR_BDCInterface, the
 * follow-up changes CSDREquipmentResolution makes in the storage, and the sections
 * CSDRPublishedSections fills. Entities are built in the static setup root through m_build, and
 * selections are put into m_storage by target id. A call such as MachineChanged or
 * ImplementChanged then works on that storage, and the test reads targets back or looks at the
 * locks recorded in m_task. Each test gets a fresh fixture, but the passes of a case loop share
 * one, so a later pass starts from what earlier passes left unless the loop resets it.
 */
#include "BDC/BDC_ImplementDefinition.hpp"
#include "BDC/BDC_ImplementInterface.hpp"
#include "BDC/BDC_ImplementOffsets.hpp"
#include "BDC/BDC_ImplementSettings.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_OffsetPoint.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_WidthSetting.hpp"
#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRPublishedSections.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRTaskHooks.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDR/ModelOffsetTable.hpp"
#include "CSDRTestSupport.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/CatalogRoot.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace csdrtest;

namespace {

// Setup data built in the test beside the task's storage, setup data access
// and rules.
class CSDRSetupDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data items are created before a test body sets its first target. The interface is
        // given the same root that m_root points to, so a test can write through m_setupData and
        // inspect the stored entity directly.
        m_logic.CreateDataItems();
        m_setupData.SetSetupRoot(m_root);
        m_modelOffsets.InitModelOffsetTable();
        // The returned text is dropped on purpose: the call is here for its side effect of
        // emptying the debug log, so that lines logged during preparation do not show up in a
        // test's own log.
        TakeLog();
    }

    BDC_ERID MachineType(std::uint32_t value, const std::vector<BDC_ERID>& allowed = {})
    {
        return m_build.MachineType(value, allowed);
    }
    BDC_ERID ImplementType(std::uint32_t value) { return m_build.ImplementType(value); }
    BDC_ERID Implement(const BDC_ERID& type) { return m_build.Implement(type); }
    // Both overloads pass 4 as the last argument. Choosing a type takes two calls, one with its id
    // for the type target and one with its number for the matching _REF target. The storage is not
    // asked to derive one from the other, so a test has to keep the pair in step.
    void Select(std::uint32_t target, const BDC_ERID& value) { m_storage.SetValue(target, value, 4); }
    void Select(std::uint32_t target, std::uint32_t value) { m_storage.SetValue(target, value, 4); }
    BDC_ERID Selected(std::uint32_t target)
    {
        BDC_ERID value;
        m_storage.GetValue(target, value);
        return value;
    }
    std::uint32_t Value(std::uint32_t target)
    {
        // The start value differs from the 0 that tests expect for a cleared number. If the read
        // leaves the variable untouched, 12345 makes the comparison fail instead of passing as
        // "cleared".
        std::uint32_t value = 12345;
        m_storage.GetValue(target, value);
        return value;
    }
    // Reduces a stored defined type value to its member id, so that tests can compare it with the
    // CSDR_ constants. The case tables use 0 for a value that has no member.
    std::uint32_t MemberAt(std::uint32_t target)
    {
        DefinedTypeValue value;
        m_storage.GetValue(target, value);
        return MemberOf(value);
    }

    // Declaration order matters: members are initialised from top to bottom, so m_catalogRoot
    // exists before GetStatic is called and is destroyed after everything below it. m_resolution
    // stays last because its constructor takes the storage, rules, interface, offset table and
    // task declared above it.
    testsupport::CatalogRoot m_catalogRoot{true, false};
    BDC_SetupRoot* m_root = BDC_SetupRoot::GetStatic();
    SetupBuilder m_build;
    CSDRDataStorage m_storage;
    CSDRBusinessLogic m_logic{m_storage};
    CSDR_BDCInterface m_setupData;
    ModelOffsetTable m_modelOffsets;
    RecordingTask m_task;
    CSDREquipmentResolution m_resolution{m_storage, m_logic, m_setupData, m_modelOffsets, m_task};
};

// ---- Setup data access ----

TEST_F(CSDRSetupDataTest, TheOnlyImplementTypeIsTheOneOfAMachineTypeThatListsExactlyOne)
{
    const BDC_ERID sprayers = ImplementType(5);
    const BDC_ERID spreaders = ImplementType(6);
    struct Case {
        const char* name;
        std::vector<BDC_ERID> allowed;
        bool only;
        BDC_ERID expected;
    };
    const Case cases[] = {
        {"one", {sprayers}, true, sprayers},
        {"two", {sprayers, spreaders}, false, BDC_ERID()},
        {"none", {}, false, BDC_ERID()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BDC_ERID machineType = MachineType(7, c.allowed);
        // Starts as a defined id, so the "two" and "none" cases also prove that a false result
        // resets the output. With {sprayers, spreaders} the call returns false and the variable
        // must change from sprayers to the undefined id.
        BDC_ERID only = sprayers;
        EXPECT_EQ(m_setupData.GetOnlyImplementType(machineType, only), c.only);
        EXPECT_EQ(only, c.expected);
    }
}

// An empty list means no restriction, not that nothing fits: type 7 lists sprayers and refuses
// planters, while type 3 lists nothing and accepts both. An id unknown to the setup data counts
// differently on each side. As machine type it restricts nothing, but as implement type it is
// refused even where the list is empty.
TEST_F(CSDRSetupDataTest, AMachineTypeThatListsNoImplementTypeAllowsEveryOne)
{
    const BDC_ERID sprayers = ImplementType(5);
    const BDC_ERID planters = ImplementType(8);
    const BDC_ERID listing = MachineType(7, {sprayers});
    const BDC_ERID listingNone = MachineType(3);
    EXPECT_TRUE(m_setupData.IsImplementTypeAllowed(listing, sprayers));
    EXPECT_FALSE(m_setupData.IsImplementTypeAllowed(listing, planters));
    EXPECT_TRUE(m_setupData.IsImplementTypeAllowed(listingNone, sprayers));
    EXPECT_TRUE(m_setupData.IsImplementTypeAllowed(listingNone, planters));
    EXPECT_TRUE(m_setupData.IsImplementTypeAllowed(BDC_ERID::FromWords(1, 2, 3, 4), planters));
    EXPECT_FALSE(m_setupData.IsImplementTypeAllowed(listingNone, BDC_ERID::FromWords(1, 2, 3, 4)));
}

// The false result is how a caller tells "never written" from a stored zero offset. After the
// write, 20 in on the negative side reads back as the plain amount 20 with the negative member, so
// the sign lives in the side and not in the number.
TEST_F(CSDRSetupDataTest, AMissingReceiverPointReadsAsMissingUntilItIsWritten)
{
    const BDC_ERID implement = Implement(ImplementType(5));
    ImplementReceiverPointSettings read = m_logic.GetDefaultImplementReceiverPoint();
    EXPECT_FALSE(m_setupData.ReadImplementReceiverPoint(implement, read));

    ImplementReceiverPointSettings written = m_logic.GetDefaultImplementReceiverPoint();
    written.lateralOffset = Number(173, "in", 20.0);
    written.lateralOffsetSide = Member(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_NEGATIVE);
    written.inlineOffset = Number(172, "ft", 3.0);
    written.inlineOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_POSITIVE);
    EXPECT_TRUE(m_setupData.WriteImplementReceiverPoint(implement, written));
    ASSERT_TRUE(m_setupData.ReadImplementReceiverPoint(implement, read));
    EXPECT_DOUBLE_EQ(In(read.lateralOffset, "in"), 20.0);
    EXPECT_EQ(MemberOf(read.lateralOffsetSide), CSDR_LATERAL_NEGATIVE);
    EXPECT_DOUBLE_EQ(In(read.inlineOffset, "ft"), 3.0);
    EXPECT_EQ(MemberOf(read.inlineOffsetDirection), CSDR_INLINE_POSITIVE);
}

TEST_F(CSDRSetupDataTest, WidthsWrittenInRowsStayInRows)
{
    const BDC_ERID implement = Implement(ImplementType(8));
    // Both passes use the same implement, so the second one also shows that a distance setting
    // replaces the rows flag stored by the first.
    for (bool useRows : {true, false}) {
        SCOPED_TRACE(useRows ? "rows" : "distance");
        ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
        widths.useRows = useRows;
        ASSERT_TRUE(m_setupData.WriteImplementWidths(implement, widths));
        {
            // The enclosing block ends the lock before ReadImplementWidths is called below. Inside
            // it the entity is walked from implement to definition to settings, because the flag
            // must be found on the stored width and the stored track spacing, not just in what the
            // interface returns.
            BDC_SetupRootLock lock(m_root);
            BDC_ImplementInterface* entity = nullptr;
            BDC_ImplementDefinition* definition = nullptr;
            BDC_ImplementSettings* settings = nullptr;
            BDC_WidthSetting* width = nullptr;
            BDC_WidthSetting* spacing = nullptr;
            m_root->GetImplement(implement, entity);
            entity->GetImplementDefinition(definition);
            definition->GetImplementSettings(settings);
            settings->GetImplementWidth(width);
            settings->GetTrackSpacing(spacing);
            EXPECT_EQ(width->GetUseRows(), useRows);
            EXPECT_EQ(spacing->GetUseRows(), useRows);
        }
        ImplementWidthSettings read;
        // Preset to the opposite of the expected flag, so the comparison passes only if the read
        // really sets it.
        read.useRows = !useRows;
        ASSERT_TRUE(m_setupData.ReadImplementWidths(implement, read));
        EXPECT_EQ(read.useRows, useRows);
        EXPECT_NEAR(In(read.implementWidth, "ft"), In(widths.implementWidth, "ft"), 1e-9);
    }
}

// Two forms of the same offset are checked. Callers see an amount plus a side or direction,
// whereas the setup data keep one signed number. For the first case 1.0 m with both negative
// members is stored as -1.0 and reads back as 1.0 with the same members. Losing the sign on either
// path would move the connection point to the other side of the machine.
TEST_F(CSDRSetupDataTest, TheRearConnectionPointKeepsItsSide)
{
    const BDC_ERID implement = Implement(ImplementType(5));
    struct Case {
        std::uint32_t side;
        std::uint32_t direction;
        double storedMetres; // as the setup data keep it: negative behind or left
    };
    const Case cases[] = {{CSDR_LATERAL_NEGATIVE, CSDR_INLINE_NEGATIVE, -1.0},
                          {CSDR_LATERAL_POSITIVE, CSDR_INLINE_POSITIVE, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        ImplementOffsetSettings offsets = m_logic.GetDefaultImplementOffsets();
        offsets.rearConnectionLateralOffset = Number(210, "m", 1.0);
        offsets.rearConnectionLateralOffsetSide = Member(CSDR_DT_LATERAL_SIDE, c.side);
        offsets.rearConnectionInlineOffset = Number(209, "m", 1.0);
        offsets.rearConnectionInlineOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, c.direction);
        ASSERT_TRUE(m_setupData.WriteImplementOffsets(implement, offsets));

        // Begins from the defaults rather than from the offsets just written, so the 1.0 m amounts
        // and their members have to come from the setup data.
        ImplementOffsetSettings read = m_logic.GetDefaultImplementOffsets();
        ASSERT_TRUE(m_setupData.ReadImplementOffsets(implement, read));
        EXPECT_DOUBLE_EQ(In(read.rearConnectionInlineOffset, "m"), 1.0);
        EXPECT_EQ(MemberOf(read.rearConnectionInlineOffsetDirection), c.direction);
        EXPECT_DOUBLE_EQ(In(read.rearConnectionLateralOffset, "m"), 1.0);
        EXPECT_EQ(MemberOf(read.rearConnectionLateralOffsetSide), c.side);

        BDC_SetupRootLock lock(m_root);
        BDC_ImplementInterface* entity = nullptr;
        BDC_ImplementDefinition* definition = nullptr;
        BDC_ImplementSettings* settings = nullptr;
        BDC_ImplementOffsets* block = nullptr;
        BDC_OffsetPoint* rear = nullptr;
        m_root->GetImplement(implement, entity);
        entity->GetImplementDefinition(definition);
        definition->GetImplementSettings(settings);
        settings->GetOffsets(block);
        // Asserted rather than expected, since the pointer is used right after and a failed lookup
        // must end the test here. Status 0 is the success value for these getters.
        ASSERT_EQ(block->GetRearConnectionPoint(rear), 0u);
        VariableNumber stored;
        ASSERT_EQ(rear->GetInlineOffset(stored), 0u);
        EXPECT_DOUBLE_EQ(In(stored, "m"), c.storedMetres);
        ASSERT_EQ(rear->GetLateralOffset(stored), 0u);
        EXPECT_DOUBLE_EQ(In(stored, "m"), c.storedMetres);
    }
}

// An interface that was never given a root must fail softly, and its outputs follow different
// rules. A failed GetMachineTypeERID makes the id undefined and GetMachineTypeValue turns 9 into
// 0, yet GetTaskNotes and GetOperatorLicense leave the text at "kept". GetName has no result
// checked here and empties the text instead. Callers may depend on these differences, so keep them
// when changing the error paths.
TEST_F(CSDRSetupDataTest, WithoutARootEveryAccessFails)
{
    CSDR_BDCInterface none;
    const BDC_ERID any = BDC_ERID::FromWords(1, 2, 3, 4);
    BDC_ERID out = any;
    std::uint32_t value = 9;
    std::string text = "kept";
    MachineOffsetSettings machine;
    ImplementOffsetSettings offsets;
    ImplementReceiverPointSettings receiver;
    ImplementWidthSettings widths;
    DefinedTypeValue hitch;
    DefinedTypeValue axle;
    EXPECT_FALSE(none.HasSetupRoot());
    EXPECT_EQ(none.GetMachineTypeERID(3, out), std::uint32_t(SC_FAIL));
    EXPECT_TRUE(out.IsUndefined());
    EXPECT_EQ(none.GetImplementTypeERID(3, out), std::uint32_t(SC_FAIL));
    EXPECT_FALSE(none.GetMachineTypeValue(any, value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(none.IsDefined(TARGET_FIELD, any));
    EXPECT_FALSE(none.BelongsTo(3, any, any));
    EXPECT_FALSE(none.IsOfType(TARGET_MACHINE_TYPE, any, any));
    EXPECT_FALSE(none.IsImplementTypeAllowed(any, any));
    EXPECT_FALSE(none.GetOnlyImplementType(any, out));
    EXPECT_FALSE(none.TaskHasContent(any));
    EXPECT_FALSE(none.GetTaskNotes(any, text));
    EXPECT_FALSE(none.GetOperatorLicense(any, text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(none.ReadMachineSettings(any, machine, hitch, axle));
    EXPECT_FALSE(none.WriteMachineSettings(any, machine, hitch, axle));
    EXPECT_FALSE(none.ReadImplementOffsets(any, offsets));
    EXPECT_FALSE(none.WriteImplementOffsets(any, offsets));
    EXPECT_FALSE(none.ReadImplementReceiverPoint(any, receiver));
    EXPECT_FALSE(none.WriteImplementWidths(any, widths));
    none.GetName(any, text);
    EXPECT_EQ(text, "");
}

// ---- Equipment resolution ----

TEST_F(CSDRSetupDataTest, AMachineTypeThatDoesNotListTheFirstImplementsTypeReplacesIt)
{
    const BDC_ERID sprayers = ImplementType(5);
    const BDC_ERID spreaders = ImplementType(6);
    const BDC_ERID planters = ImplementType(8);
    struct Case {
        const char* name;
        std::vector<BDC_ERID> allowed;
        BDC_ERID type;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"its only type", {sprayers}, sprayers, 5},
        {"several: none", {sprayers, spreaders}, BDC_ERID(), 0},
        {"listed: kept", {sprayers, planters}, planters, 8},
    };
    // Each pass first puts planters (8) back, because the previous pass may have replaced them.
    // With only sprayers listed, the type becomes sprayers and the number 5; with sprayers and
    // spreaders there is no single choice, so the id becomes undefined and the number 0. When
    // planters are listed, both stay, although another type is allowed too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(TARGET_IMPLEMENT1_TYPE, planters);
        Select(TARGET_IMPLEMENT1_TYPE_REF, 8);
        Select(TARGET_MACHINE_TYPE, MachineType(7, c.allowed));
        Select(TARGET_MACHINE_TYPE_REF, 7);
        m_resolution.MachineChanged(true);
        EXPECT_EQ(Selected(TARGET_IMPLEMENT1_TYPE), c.type);
        EXPECT_EQ(Value(TARGET_IMPLEMENT1_TYPE_REF), c.value);
    }
}

// The order of the cases carries part of the check, since neither the storage nor the lock record
// is reset between passes. Types 4 and 10 lock the connection; type 2 comes next and expects no
// lock, so MachineChanged has to release the one left over. Type 7 then expects member 0, which
// means the 5031 set for type 2 must be cleared as well. Connection and axle are both expected to
// have owner 4.
TEST_F(CSDRSetupDataTest, AHarvestingMachineTypeForcesItsConnectionAndAxle)
{
    struct Case {
        std::uint32_t typeValue;
        std::uint32_t connection; // 0: no member
        std::uint32_t axle;
        bool connectionLocked;
    };
    const Case cases[] = {{4, CSDR_CONNECTION_SELF_PROPELLED, 5143, true},
                          {10, CSDR_CONNECTION_SELF_PROPELLED, 5143, true},
                          {2, 5031, 5144, false},
                          {7, 0, 5144, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeValue);
        Select(TARGET_MACHINE_TYPE, MachineType(c.typeValue));
        Select(TARGET_MACHINE_TYPE_REF, c.typeValue);
        m_resolution.MachineChanged(true);
        EXPECT_EQ(MemberAt(TARGET_CONNECTION_TYPE), c.connection);
        EXPECT_EQ(MemberAt(TARGET_NON_STEERING_AXLE), c.axle);
        EXPECT_EQ(m_storage.GetOwner(TARGET_CONNECTION_TYPE), 4u);
        EXPECT_EQ(m_storage.GetOwner(TARGET_NON_STEERING_AXLE), 4u);
        EXPECT_EQ(m_task.locks.count(TARGET_CONNECTION_TYPE) == 1, c.connectionLocked);
    }
}

// An offset of zero has no side of its own, so the resolution picks a fixed one. The control
// point's lateral side becomes positive for all six implement types, while the front direction
// depends on the type: 8, 16 and 25 give negative, 5, 17 and 30 give positive.
TEST_F(CSDRSetupDataTest, ZeroOffsetsFromTheSetupDataGetTheirCanonicalSide)
{
    struct Case {
        std::uint32_t implementType;
        std::uint32_t front; // direction of a zero front offset
    };
    const Case cases[] = {{8, CSDR_INLINE_NEGATIVE}, {16, CSDR_INLINE_NEGATIVE}, {25, CSDR_INLINE_NEGATIVE},
                          {5, CSDR_INLINE_POSITIVE}, {17, CSDR_INLINE_POSITIVE}, {30, CSDR_INLINE_POSITIVE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.implementType);
        const BDC_ERID type = ImplementType(c.implementType);
        const BDC_ERID implement = Implement(type);
        // Zero offsets, as the setup data hold them: on the zero members.
        ASSERT_TRUE(m_setupData.WriteImplementOffsets(implement, m_logic.GetDefaultImplementOffsets()));
        // Seeds members that differ from the expected results: negative where positive must
        // appear, and the zero member where a real direction must appear. Leftovers from an
        // earlier pass therefore cannot satisfy the checks. The owner changes as well, from the 0
        // passed here to 5 after ImplementChanged.
        m_storage.SetValue(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET_TYPE,
                           Member(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_NEGATIVE), 0);
        m_storage.SetValue(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE,
                           Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO), 0);
        Select(TARGET_IMPLEMENT1_TYPE, type);
        Select(TARGET_IMPLEMENT1_TYPE_REF, c.implementType);
        Select(TARGET_IMPLEMENT1_NAME, implement);
        m_resolution.ImplementChanged(1, false);
        EXPECT_EQ(Selected(TARGET_IMPLEMENT1_NAME), implement);
        EXPECT_EQ(MemberAt(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET_TYPE), CSDR_LATERAL_POSITIVE);
        EXPECT_EQ(MemberAt(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE), c.front);
        EXPECT_EQ(m_storage.GetOwner(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE), 5u);
    }
}

// One connection type decides three directions together: the machine's connection offset, the
// implement's control point and its front offset. Self-propelled gives negative; 5031, drawbar and
// even no member give positive. ApplyConnectionType takes no argument and works from the stored
// connection, so that has to be set first. The self-propelled case runs first, so the next pass
// proves that the directions turn back.
TEST_F(CSDRSetupDataTest, TheConnectionTypeSetsTheConnectionAndImplementDirections)
{
    struct Case {
        std::uint32_t connection;
        std::uint32_t direction;
    };
    const Case cases[] = {{CSDR_CONNECTION_SELF_PROPELLED, CSDR_INLINE_NEGATIVE},
                          {5031, CSDR_INLINE_POSITIVE},
                          {CSDR_CONNECTION_DRAWBAR, CSDR_INLINE_POSITIVE},
                          {0, CSDR_INLINE_POSITIVE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        m_storage.SetValue(TARGET_CONNECTION_TYPE, Member(CSDR_DT_CONNECTION_TYPE, c.connection), 4);
        m_resolution.ApplyConnectionType();
        EXPECT_EQ(MemberAt(TARGET_MACHINE_INLINE_CONNECTION_OFFSET_TYPE), c.direction);
        EXPECT_EQ(MemberAt(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET_TYPE), c.direction);
        EXPECT_EQ(MemberAt(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE), c.direction);
    }
}

// Implements form a chain, so a gap clears what comes after it. Without the first, the second and
// third lose id and number; without the second, only the third is lost. The closing loop needs the
// ids from TARGET_IMPLEMENT_WIDTH to TARGET_USE_ROWS to be consecutive. There, count is tested
// before the lock value is compared with 12, so operator[] does not insert entries for unlocked
// targets.
TEST_F(CSDRSetupDataTest, ClearingTheFirstImplementsTypeClearsTheOthers)
{
    const BDC_ERID sprayers = ImplementType(5);
    const BDC_ERID carts = ImplementType(20);
    struct Case {
        const char* name;
        bool firstDefined;
        bool secondDefined;
        bool secondAfter;
        bool thirdAfter;
    };
    const Case cases[] = {
        {"first cleared", false, true, false, false},
        {"second cleared", true, false, false, false},
        {"all there", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the width locks recorded for "first cleared", so the checks at the end of a pass
        // see only what this pass's ImplementChanged call recorded.
        m_task.locks.clear();
        Select(TARGET_IMPLEMENT1_TYPE, c.firstDefined ? sprayers : BDC_ERID());
        Select(TARGET_IMPLEMENT1_TYPE_REF, c.firstDefined ? 5u : 0u);
        Select(TARGET_IMPLEMENT2_TYPE, c.secondDefined ? carts : BDC_ERID());
        Select(TARGET_IMPLEMENT2_TYPE_REF, c.secondDefined ? 20u : 0u);
        Select(TARGET_IMPLEMENT3_TYPE, carts);
        Select(TARGET_IMPLEMENT3_TYPE_REF, 20);
        m_resolution.ImplementChanged(1, true);
        EXPECT_EQ(!Selected(TARGET_IMPLEMENT2_TYPE).IsUndefined(), c.secondAfter);
        EXPECT_EQ(Value(TARGET_IMPLEMENT2_TYPE_REF) != 0, c.secondAfter);
        EXPECT_EQ(!Selected(TARGET_IMPLEMENT3_TYPE).IsUndefined(), c.thirdAfter);
        EXPECT_EQ(Value(TARGET_IMPLEMENT3_TYPE_REF) != 0, c.thirdAfter);
        // Widths are locked for the machine type while there is no implement.
        for (std::uint32_t target = TARGET_IMPLEMENT_WIDTH; target <= TARGET_USE_ROWS; ++target)
            EXPECT_EQ(m_task.locks.count(target) == 1 && m_task.locks[target] == 12, !c.firstDefined)
                << target;
    }
}

// The implement has its own offsets of 40 in and 6 ft in the setup data. With machine type 7 they
// are loaded into storage; with type 2 the stored offsets stay at the default zeros. Only the
// number of the machine type is selected, without an id, so the exception hangs on
// TARGET_MACHINE_TYPE_REF.
TEST_F(CSDRSetupDataTest, WithMachineTypeTwoTheFirstImplementKeepsTheDefaultOffsets)
{
    const BDC_ERID type = ImplementType(5);
    const BDC_ERID implement = Implement(type);
    ImplementOffsetSettings own = m_logic.GetDefaultImplementOffsets();
    own.controlPointLateralOffset = Number(168, "in", 40.0);
    own.frontOffset = Number(165, "ft", 6.0);
    ASSERT_TRUE(m_setupData.WriteImplementOffsets(implement, own));
    const ImplementOffsetSettings defaults = m_logic.GetDefaultImplementOffsets();

    struct Case {
        std::uint32_t machineType;
        double lateralInches;
        double frontFeet;
    };
    const Case cases[] = {{7, 40.0, 6.0}, {2, 0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machineType);
        // Without this reset, the pass for type 2 would begin with the 40 in and 6 ft loaded by
        // the pass for type 7.
        m_logic.SetImplementOffsets(defaults, 0);
        Select(TARGET_MACHINE_TYPE_REF, c.machineType);
        Select(TARGET_IMPLEMENT1_TYPE, type);
        Select(TARGET_IMPLEMENT1_TYPE_REF, 5);
        Select(TARGET_IMPLEMENT1_NAME, implement);
        m_resolution.ImplementChanged(1, false);
        ImplementOffsetSettings stored = m_logic.GetDefaultImplementOffsets();
        m_logic.GetImplementOffsets(stored);
        EXPECT_DOUBLE_EQ(In(stored.controlPointLateralOffset, "in"), c.lateralInches);
        EXPECT_DOUBLE_EQ(In(stored.frontOffset, "ft"), c.frontFeet);
    }
}

// Here data flow the other way: an implement with nothing stored is filled from the current
// storage values. The 4 ft front offset with its negative direction must appear in the setup data
// after ImplementChanged. Receiver point and widths must then exist too, although the test never
// wrote them itself.
TEST_F(CSDRSetupDataTest, AnImplementWithoutSettingsReceivesTheCurrentOnes)
{
    const BDC_ERID type = ImplementType(5);
    const BDC_ERID implement = Implement(type);
    ImplementOffsetSettings current = m_logic.GetDefaultImplementOffsets();
    current.frontOffset = Number(165, "ft", 4.0);
    current.frontOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
    m_logic.SetImplementOffsets(current, 0);
    Select(TARGET_IMPLEMENT1_TYPE, type);
    Select(TARGET_IMPLEMENT1_TYPE_REF, 5);
    Select(TARGET_IMPLEMENT1_NAME, implement);
    m_resolution.ImplementChanged(1, false);

    ImplementOffsetSettings written = m_logic.GetDefaultImplementOffsets();
    ASSERT_TRUE(m_setupData.ReadImplementOffsets(implement, written));
    EXPECT_DOUBLE_EQ(In(written.frontOffset, "ft"), 4.0);
    EXPECT_EQ(MemberOf(written.frontOffsetDirection), CSDR_INLINE_NEGATIVE);
    ImplementReceiverPointSettings receiver;
    EXPECT_TRUE(m_setupData.ReadImplementReceiverPoint(implement, receiver));
    ImplementWidthSettings widths;
    EXPECT_TRUE(m_setupData.ReadImplementWidths(implement, widths));
}

// ---- Published sections ----

TEST_F(CSDRSetupDataTest, AZeroOffsetIsPublishedOnTheZeroMemberWhileTheStorageKeepsItsSide)
{
    // Pairs a zero lateral offset marked negative with an inline offset of 12 in marked negative.
    // In the published section the first moves to the zero member and the second keeps its
    // direction. The storage must still hold the negative side afterwards, so publishing works on
    // a copy and must not write the change back.
    MachineOffsetSettings machine = m_logic.GetDefaultMachineOffsets();
    machine.receiverLateralOffset = Number(142, "in", 0.0);
    machine.receiverLateralOffsetSide = Member(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_NEGATIVE);
    machine.receiverInlineOffset = Number(166, "in", 12.0);
    machine.receiverInlineOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
    m_logic.SetMachineOffsets(machine, 4);

    auto object = std::make_unique<CSDRDataObject>();
    CSDRPublishedSections sections(m_storage, m_logic, m_setupData);
    sections.FillPublishedSections(object.get(), 0, 0, 1);
    CSDRDataObjectReader reader(object.get());
    MachineOffsetSettings published;
    ASSERT_TRUE(reader.GetMachineOffsetSettings(published));
    EXPECT_EQ(MemberOf(published.receiverLateralOffsetSide), CSDR_LATERAL_ZERO);
    EXPECT_EQ(MemberOf(published.receiverInlineOffsetDirection), CSDR_INLINE_NEGATIVE);
    EXPECT_EQ(MemberAt(TARGET_MACHINE_LATERAL_RECEIVER_OFFSET_TYPE), CSDR_LATERAL_NEGATIVE);
}

// The flag follows the machine type's number: 10 publishes 1 and 7 publishes 0. The expected text
// "implement type 5" is the name SetupBuilder::ImplementType composes, so changing that wording
// breaks this test. An id that resolves to no implement type is no error: the reader still returns
// true, with an empty name.
TEST_F(CSDRSetupDataTest, TheHarvestingFlagAndTypeNamesArePublished)
{
    const BDC_ERID sprayers = ImplementType(5);
    struct Case {
        std::uint32_t machineType;
        std::uint32_t harvesting;
        BDC_ERID implementType;
        std::string name;
    };
    const Case cases[] = {{10, 1, sprayers, "implement type 5"}, {7, 0, BDC_ERID::FromWords(9, 9, 9, 9), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machineType);
        Select(TARGET_MACHINE_TYPE_REF, c.machineType);
        Select(TARGET_IMPLEMENT1_TYPE, c.implementType);
        auto object = std::make_unique<CSDRDataObject>();
        CSDRPublishedSections(m_storage, m_logic, m_setupData).FillPublishedSections(object.get(), 0, 0, 1);
        CSDRDataObjectReader reader(object.get());
        // Neither 99 nor the "x" below is an expected result, so a getter that returns true
        // without filling its output is caught.
        std::uint8_t harvesting = 99;
        EXPECT_TRUE(reader.GetIsHarvestingMachine(harvesting));
        EXPECT_EQ(harvesting, c.harvesting);
        std::string name = "x";
        EXPECT_TRUE(reader.GetImplementTypeString(name, 1));
        EXPECT_EQ(name, c.name);
    }
}

} // namespace
