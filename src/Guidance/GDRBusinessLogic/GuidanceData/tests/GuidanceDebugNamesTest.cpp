/*
 * Checks the lookups that turn numeric guidance codes into printable names, and the constants that
 * other code quotes. The tests build a local table of cases and run each row through one
 * GuidanceDebugNames object, so a new case is usually a new row. The first test probes the edges
 * of plain value tables, the second the ranges of full message and queue ids, and the third ties
 * compiled constants to literal numbers and to their text. A change to the end of a name list has
 * to be followed here by hand.
 */
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "GuidanceData/GuidanceDebugNames.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"

namespace {

// Each table: its last name at its last value, the error text just past it
// and for negative values.
TEST(GuidanceDebugNamesTest, EachTableEndsWithItsLastNameAndThenItsErrorText)
{
    // Has to exist before the case table, because the lambdas in the table hold a reference to it.
    const GuidanceDebugNames names;
    struct Case {
        const char* table;
        // Takes 64 bits so that one signature serves signed and unsigned lookups; the cast inside
        // each lambda narrows the value. For example, -1 stays -1 through std::int32_t but becomes
        // 4294967295 through std::uint32_t.
        std::function<const char*(std::int64_t)> lookup;
        // The highest value that still has a name. Appending a name to a table means raising this
        // and changing lastName, since last + 1 is expected to miss.
        std::int64_t last;
        const char* lastName;
        const char* error;
        // Set on the rows whose lambda casts to std::int32_t; it decides whether INT32_MIN is
        // tried too.
        bool signedArgument;
    } cases[] = {
        {"UI event", [&](std::int64_t v) { return names.UIEventName(std::int32_t(v)); }, 162,
         "UI_HEADING_ERROR_METER_UPDATE", "[ERROR in UI event type]", true},
        {"tracking mode", [&](std::int64_t v) { return names.TrackingModeName(std::int32_t(v)); }, 6,
         "TRACKING_MODE_BOUNDARY_TURN", "[ERROR in Tracking Mode type]", true},
        {"implement mode", [&](std::int64_t v) { return names.ImplementModeName(std::int32_t(v)); }, 2,
         "IMPLEMENT_MODE_CLOSED_LOOP", "[ERROR in Implement Guidance Mode type]", true},
        {"implement state", [&](std::int64_t v) { return names.ImplementStateName(std::int32_t(v)); }, 1,
         "IMPLEMENT_STATE_ACTIVE", "[ERROR in Implement Guidance State type]", true},
        {"AB line method", [&](std::int64_t v) { return names.ABLineMethodName(std::int32_t(v)); }, 5,
         "ABLINE_METHOD_MANUAL_A_HEADING", "[ERROR in method type]", true},
        {"shift type", [&](std::int64_t v) { return names.ShiftTypeName(std::uint32_t(v)); }, 2, "SHIFT_LARGE",
         "[ERROR in shift type]", false},
        {"steering state", [&](std::int64_t v) { return names.HelmsureStateName(std::uint32_t(v)); }, 4,
         "HELMSURE_ACTIVE", "[ERROR in Helmsure state]", false},
        {"automation state", [&](std::int64_t v) { return names.MissionAutomationStateName(std::uint32_t(v)); }, 4,
         "MISSIONAUTOMATION_ACTIVE", "[ERROR in Mission Automation state]", false},
        {"save status", [&](std::int64_t v) { return names.ABLineSaveStatusName(std::int32_t(v)); }, 13,
         "ABLINE_SAVE_ERROR_TIMEOUT", "[ERROR in ABLine Save status]", true},
        {"exit code", [&](std::int64_t v) { return names.ExitCodeName(std::int32_t(v)); }, 82,
         "Exit_Code_NotAvailable", "[Error in RVX exit code index value]", true},
        {"fault code", [&](std::int64_t v) { return names.FaultCodeName(std::int32_t(v)); }, 52,
         "FAULT_MSG_IMPLEMENT_RECEIVER_FOUND", "[ERROR in Fault Code]", true},
        {"status code", [&](std::int64_t v) { return names.StatusCodeName(std::uint32_t(v)); }, 81, "SC_FAIL",
         "[ERROR in status Code]", false},
        {"setup result", [&](std::int64_t v) { return names.BDCResultName(std::uint32_t(v)); }, 6,
         "BDC_CONSTRAINT_ERROR", "[ERROR in OperationResult]", false},
        {"recording mode", [&](std::int64_t v) { return names.CurveRecordingModeName(std::uint32_t(v)); }, 2,
         "CT_RECORDING_MODE_DOCUMENTATION", "[ERROR in record state]", false},
    };
    for (const Case& c : cases) {
        // The checks below are the same lines for every row, so a failure needs the table's name
        // to be traced.
        SCOPED_TRACE(c.table);
        EXPECT_STREQ(c.lookup(c.last), c.lastName);
        // Catches a bound that is one too wide: UI event 162 has a name, 163 must give the error
        // text.
        EXPECT_STREQ(c.lookup(c.last + 1), c.error);
        // Requires only that 0 is a named value; which name it has is not fixed here.
        EXPECT_STRNE(c.lookup(0), c.error);
        // Unsigned lookups see a negative value as a huge one; both must miss.
        EXPECT_STREQ(c.lookup(-1), c.error);
        // A lookup that checks just the upper bound would take a negative number for a valid
        // index.
        if (c.signedArgument) {
            EXPECT_STREQ(c.lookup(INT32_MIN), c.error);
        }
    }
}

// Each id goes through both lookups, and the upper 16 bits decide which may answer: 0x0203 for
// messages, 0x0403 for queues. Ids of the neighbouring domains 0x0204 and 0x0401 must miss in
// both. The rows also sit on the ends: 0x020300DD is named and 0x020300DE is not. 0x02030100 has a
// low byte of 0, so a lookup that used that byte alone would wrongly return the name of
// 0x02030000.
TEST(GuidanceDebugNamesTest, IdLookupsAcceptOnlyTheirDomain)
{
    const GuidanceDebugNames names;
    struct Case {
        std::uint32_t id;
        const char* message;
        const char* queue;
    } cases[] = {
        {0x02030000, "MT_GUIDANCE_START", "[ERROR in message type]"},
        {0x02030020, "MT_GUIDANCE_TRACK_DATA", "[ERROR in message type]"},
        {0x020300DD, "MT_QJ_ADV_SETTINGS_DATA_UPDATE", "[ERROR in message type]"},
        {0x020300DE, "[ERROR in Guidance message type]", "[ERROR in message type]"},
        {0x02030100, "[ERROR in Guidance message type]", "[ERROR in message type]"},
        {0x02040023, "[ERROR in Guidance message type]", "[ERROR in message type]"},
        {0x04030001, "[ERROR in Guidance message type]", "QUEUE_GUIDANCE_BUSINESS_LOGIC"},
        {0x04030008, "[ERROR in Guidance message type]", "QUEUE_GUIDANCE_TEST_TOOL"},
        {0x04030009, "[ERROR in Guidance message type]", "[ERROR in message type]"},
        {0x0401002C, "[ERROR in Guidance message type]", "[ERROR in message type]"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(names.GuidanceMessageName(c.id), c.message) << std::hex << c.id;
        EXPECT_STREQ(names.GuidanceQueueName(c.id), c.queue) << std::hex << c.id;
    }
}

// The constants and the name table come from one list; other parts of the
// system quote these numbers, so they must agree with both.
TEST(GuidanceDebugNamesTest, ConstantsQuotedElsewhereMatchTheirNames)
{
    const GuidanceDebugNames names;
    struct Case {
        std::uint32_t id;
        std::uint32_t expected;
        const char* name;
    } messages[] = {
        {MT_RVX_STATUS, 0x0203002E, "MT_RVX_STATUS"},
        {MT_MA_RUN_FUNCTION, 0x020300B2, "MT_MA_RUN_FUNCTION"},
        {MT_QJ_SET_DIRECTION, 0x02030087, "MT_QJ_SET_DIRECTION"},
        {MT_CONTEXT_GEAR_AND_HEADING_INFO, 0x02030043, "MT_CONTEXT_GEAR_AND_HEADING_INFO"},
        {MT_IG_CAN_TRACK_ENABLED_STATE, 0x020300D0, "MT_IG_CAN_TRACK_ENABLED_STATE"},
        {MT_CIRCLE_DATA, 0x02030059, "MT_CIRCLE_DATA"},
        {MT_COMP_QJ_CALIBRATION_COMMAND, 0x02030096, "MT_COMP_QJ_CALIBRATION_COMMAND"},
        {MT_GDR_UI_UPDATE_TRACKINGTONES_COMP, 0x02030014, "MT_GDR_UI_UPDATE_TRACKINGTONES_COMP"},
    };
    for (const Case& c : messages) {
        // The literal is compared as well as the name, because an entry inserted into the common
        // list would shift constants and names together and the name check alone would still pass.
        EXPECT_EQ(c.id, c.expected) << c.name;
        EXPECT_STREQ(names.GuidanceMessageName(c.id), c.name);
    }
    // These are plain table values without a domain in the upper bits, so they go straight into
    // the lookups of the first test.
    EXPECT_EQ(UI_LATERAL_TRACK_ERROR, 159u);
    EXPECT_STREQ(names.UIEventName(UI_LATERAL_TRACK_ERROR), "UI_LATERAL_TRACK_ERROR");
    EXPECT_EQ(UI_QJ_ADV_SETTINGS_CHANGED, 139u);
    EXPECT_EQ(FAULT_MSG_CFFTW_ERROR, 32u);
    EXPECT_STREQ(names.FaultCodeName(FAULT_MSG_CFFTW_ERROR), "FAULT_MSG_CFFTW_ERROR");
    EXPECT_EQ(Exit_Code_NotAvailable, 82u);
    // The queue constant has to pass through GuidanceQueueId to become a full id with the domain
    // 0x0403 in its upper half.
    EXPECT_EQ(GuidanceQueueId(QUEUE_GUIDANCE_TURN_PREDICTOR), 0x04030007u);
}

}  // namespace
