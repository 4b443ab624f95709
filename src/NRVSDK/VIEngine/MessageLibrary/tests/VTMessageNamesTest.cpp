/*
 * Checks the text that messages are given for diagnostics: the name derived from kind and command
 * byte, and the line that tracing prints. The name tests go through a helper that builds a small
 * message and returns what GetMessageName left in a pre-filled buffer, so a call that writes
 * nothing can be told from one that writes a name. The first test compares the known codes against
 * a list and then walks the remaining codes of the same three kinds. The trace test sets a mode
 * that stays in force between calls, so it has to put it back to 0 at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

// Returns the buffer up to its terminator. The result "untouched" means that GetMessageName wrote
// nothing for this kind.
std::string NameOf(std::int32_t kind, std::uint8_t code)
{
    VTSmallMessage m;
    m.SetCommand(code);
    m.SetKind(kind);
    char name[kVTMessageNameSize] = "untouched";
    GetMessageName(&m, name, sizeof name);
    return name;
}

// The list serves twice: as expected names, and as the set of codes that the second loop must
// skip. A new name in the library therefore needs an entry here as well as a higher count below,
// or its code is still expected to be unknown.
TEST(VTMessageNames, EveryNameOfTheThreeTables)
{
    struct Entry {
        std::int32_t kind;
        std::uint8_t code;
        const char* name;
    };
    const Entry entries[] = {
        {3, 0x00, "VTR_SOFT_KEY_ACTIVATION"},
        {3, 0x01, "VTR_BUTTON_ACTIVATION"},
        {3, 0x02, "VTR_POINTING_EVENT"},
        {3, 0x03, "VTR_VT_SELECT_INPUT_OBJECT"},
        {3, 0x04, "VTR_VT_ESC"},
        {3, 0x05, "VTR_VT_CHANGE_NUMERIC_VALUE"},
        {3, 0x06, "VTR_VT_CHANGE_ACTIVE_MASK"},
        {3, 0x07, "VTR_VT_CHANGE_SOFT_KEY_MASK"},
        {3, 0x08, "VTR_INPUT_STRING_VALUE"},
        {3, 0x12, "VTR_END_OF_OBJECT_POOL_RESPONSE"},
        {3, 0x20, "VTR_AUXILIARY_ASSIGNMENT_COMMAND_TYPE_1"},
        {3, 0x24, "VTR_AUXILIARY_ASSIGNMENT_COMMAND_TYPE_2"},
        {3, 0x92, "VTR_ESC_RESPONSE"},
        {3, 0xA0, "VTR_HIDE_SHOW_OBJECT_RESPONSE"},
        {3, 0xA1, "VTR_ENABLE_DISABLE_OBJECT_RESPONSE"},
        {3, 0xA2, "VTR_SELECT_INPUT_OBJECT_RESPONSE"},
        {3, 0xA3, "VTR_CONTROL_AUDIO_DEVICE_RESPONSE"},
        {3, 0xA4, "VTR_SET_AUDIO_VOLUME_RESPONSE"},
        {3, 0xA5, "VTR_CHANGE_CHILD_LOCATION_RESPONSE"},
        {3, 0xA6, "VTR_CHANGE_SIZE_RESPONSE"},
        {3, 0xA7, "VTR_CHANGE_BACKGROUND_COLOR_RESPONSE"},
        {3, 0xA8, "VTR_CHANGE_NUMERIC_VALUE_RESPONSE"},
        {3, 0xA9, "VTR_CHANGE_END_POINT_RESPONSE"},
        {3, 0xAA, "VTR_CHANGE_FONT_ATTRIBUTES_RESPONSE"},
        {3, 0xAB, "VTR_CHANGE_LINE_ATTRIBUTES_RESPONSE"},
        {3, 0xAC, "VTR_CHANGE_FILL_ATTRIBUTES_RESPONSE"},
        {3, 0xAD, "VTR_CHANGE_ACTIVE_MASK_RESPONSE"},
        {3, 0xAE, "VTR_CHANGE_SOFT_KEY_MASK_RESPONSE"},
        {3, 0xAF, "VTR_CHANGE_ATTRIBUTE_RESPONSE"},
        {3, 0xB0, "VTR_CHANGE_PRIORITY_RESPONSE"},
        {3, 0xB1, "VTR_CHANGE_LIST_ITEM_RESPONSE"},
        {3, 0xB2, "VTR_DELETE_OBJECT_POOL_RESPONSE"},
        {3, 0xC0, "VTR_GET_MEMORY_RESPONSE"},
        {3, 0xC2, "VTR_GET_NUMBER_OF_SOFT_KEYS_RESPONSE"},
        {3, 0xC3, "VTR_GET_TEXT_FONT_DATA_RESPONSE"},
        {3, 0xC4, "VTR_GET_FILL_AND_LINE_DATA_RESPONSE"},
        {3, 0xC7, "VTR_GET_HARDWARE_RESPONSE"},
        {3, 0xD0, "VTR_STORE_VERSION_RESPONSE"},
        {3, 0xD1, "VTR_LOAD_VERSION_RESPONSE"},
        {3, 0xD2, "VTR_DELETE_VERSION_RESPONSE"},
        {3, 0xE0, "VTR_GET_VERSIONS_RESPONSE"},
        {3, 0xFE, "VTR_VT_STATUS_MESSAGE"},
        {4, 0x00, "VTS_SOFT_KEY_ACTIVATION_RESPONSE"},
        {4, 0x01, "VTS_BUTTON_ACTIVATION_RESPONSE"},
        {4, 0x02, "VTS_POINTING_EVENT_RESPONSE"},
        {4, 0x03, "VTS_VT_SELECT_INPUT_OBJECT_RESPONSE"},
        {4, 0x04, "VTS_VT_ESC_RESPONSE"},
        {4, 0x05, "VTS_VT_CHANGE_NUMERIC_VALUE_RESPONSE"},
        {4, 0x06, "VTS_VT_CHANGE_ACTIVE_MASK_RESPONSE"},
        {4, 0x07, "VTS_VT_CHANGE_SOFT_KEY_MASK_RESPONSE"},
        {4, 0x11, "VTS_OBJECT_POOL_TRANSFER"},
        {4, 0x12, "VTS_END_OF_OBJECT_POOL"},
        {4, 0x20, "VTS_AUXILIARY_ASSIGNMENT_RESPONSE_TYPE_1"},
        {4, 0x24, "VTS_AUXILIARY_ASSIGNMENT_RESPONSE_TYPE_2"},
        {4, 0x26, "VTS_AUXILIARY_INPUT_STATUS_TYPE2"},
        {4, 0x92, "VTS_ESC"},
        {4, 0xA0, "VTS_HIDE_SHOW_OBJECT"},
        {4, 0xA1, "VTS_ENABLE_DISABLE_OBJECT"},
        {4, 0xA2, "VTS_SELECT_INPUT_OBJECT"},
        {4, 0xA3, "VTS_CONTROL_AUDIO_DEVICE"},
        {4, 0xA4, "VTS_SET_AUDIO_VOLUME"},
        {4, 0xA5, "VTS_CHANGE_CHILD_LOCATION"},
        {4, 0xA6, "VTS_CHANGE_SIZE"},
        {4, 0xA7, "VTS_CHANGE_BACKGROUND_COLOR"},
        {4, 0xA8, "VTS_CHANGE_NUMERIC_VALUE"},
        {4, 0xA9, "VTS_CHANGE_END_POINT"},
        {4, 0xAA, "VTS_CHANGE_FONT_ATTRIBUTES"},
        {4, 0xAB, "VTS_CHANGE_LINE_ATTRIBUTES"},
        {4, 0xAC, "VTS_CHANGE_FILL_ATTRIBUTES"},
        {4, 0xAD, "VTS_CHANGE_ACTIVE_MASK"},
        {4, 0xAE, "VTS_CHANGE_SOFT_KEY_MASK"},
        {4, 0xAF, "VTS_CHANGE_ATTRIBUTE"},
        {4, 0xB0, "VTS_CHANGE_PRIORITY"},
        {4, 0xB1, "VTS_CHANGE_LIST_ITEM"},
        {4, 0xB2, "VTS_DELETE_OBJECT_POOL"},
        {4, 0xB3, "VTS_CHANGE_STRING_VALUE"},
        {4, 0xB4, "VTS_CHANGE_CHILD_POSITION"},
        {4, 0xC0, "VTS_GET_MEMORY"},
        {4, 0xC2, "VTS_GET_NUMBER_OF_SOFT_KEYS"},
        {4, 0xC3, "VTS_GET_TEXT_FONT_DATA"},
        {4, 0xC4, "VTS_GET_FILL_AND_LINE_DATA"},
        {4, 0xC7, "VTS_GET_HARDWARE"},
        {4, 0xD0, "VTS_STORE_VERSION"},
        {4, 0xD1, "VTS_LOAD_VERSION"},
        {4, 0xD2, "VTS_DELETE_VERSION"},
        {4, 0xDF, "VTS_GET_VERSIONS"},
        {4, 0xFF, "VTS_WORKING_SET_MAINTENANCE_MESSAGE"},
        {1, 0x02, "PC_AID_CHANGE_CHILD_X"},
        {1, 0x03, "PC_AID_CHANGE_CHILD_Y"},
        {1, 0x13, "PC_POINTING_EVENT"},
        {1, 0x14, "PC_KEYPRESS_EVENT"},
        {1, 0x24, "PC_NETWORK_BRIGHTNESS_DATA"},
        {1, 0x27, "PC_GPS_DATA"},
        {1, 0x2A, "PC_AUTOMATION_COMMAND"},
        {1, 0x32, "PC_WORKING_SET_MASTER"},
        {1, 0x33, "PC_WORKING_SET_MEMBER"},
        {1, 0x61, "PC_ENQUEUE_DEQUEUE_MC_ALARM"},
        {1, 0x62, "PC_UPDATE_MC_ALARM"},
        {1, 0x68, "PC_DTC_STATUS"},
        {1, 0xC8, "PC_SHARED_DATA_DIB_RENDER"},
        {1, 0xC9, "PC_RENDER_MAP"},
        {1, 0xE0, "PC_OBD_NODE_MSG"},
    };
    // Indexed directly by kind, so 5 slots cover kinds 0 to 4; an entry with a higher kind would
    // need a larger array.
    int perKind[5] = {};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(NameOf(e.kind, e.code), e.name);
        ++perKind[e.kind];
    }
    // The totals catch an entry that gets lost from the list. Together they make 102, which leaves
    // 3 * 256 - 102 = 666 codes for the unknown check.
    EXPECT_EQ(perKind[3], 42);
    EXPECT_EQ(perKind[4], 45);
    EXPECT_EQ(perKind[1], 15);

    // Every other code of each kind names itself as unknown.
    for (int code = 0; code < 256; ++code) {
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // not end. The prefix depends on the kind, so the same unknown code reads differently in
        // each table.
        for (const auto& [kind, prefix] : {std::pair{3, "VTR"}, std::pair{4, "VTS"}, std::pair{1, "PC"}}) {
            bool known = false;
            for (const auto& e : entries)
                known = known || (e.kind == kind && e.code == code);
            if (known)
                continue;
            char expected[64];
            // Two lowercase hex digits with a leading zero: code 9 of kind 3 must read
            // "VTR_UNKNOWN (command=0x09)".
            std::snprintf(expected, sizeof expected, "%s_UNKNOWN (command=0x%02x)", prefix, code);
            EXPECT_EQ(NameOf(kind, static_cast<std::uint8_t>(code)), expected);
        }
    }
}

// Three separate outcomes: a kind with a table names an unknown code, a kind without one leaves
// the buffer as it was, and a name too long for the buffer is cut.
TEST(VTMessageNames, UnknownCodesOtherKindsAndShortBuffers)
{
    EXPECT_EQ(NameOf(4, 0x13), "VTS_UNKNOWN (command=0x13)");
    EXPECT_EQ(NameOf(2, 0x13), "untouched");
    // 0xA8 has a name under kinds 3 and 4, so it is the kind alone that decides here.
    EXPECT_EQ(NameOf(0, 0xA8), "untouched");

    // The longest name fits the documented size exactly.
    EXPECT_EQ(NameOf(4, 0x20).size() + 1, kVTMessageNameSize);
    VTSmallMessage m;
    m.SetCommand(0x20);
    m.SetKind(4);
    // Room for 7 characters and the terminator, so the 40 characters of the full name are cut to
    // "VTS_AUX".
    char small[8];
    GetMessageName(&m, small, sizeof small);
    EXPECT_STREQ(small, "VTS_AUX");
    // Nothing is compared afterwards; the step passes if the call returns.
    GetMessageName(nullptr, small, sizeof small);
}

// The mode is a set of bits: 1 prints the name, 2 the bytes in hex, 4 the source. The parts come
// in that order whatever the combination, each followed by a space, and mode 0 prints nothing at
// all.
TEST(VTMessageTrace, ModeBits)
{
    VTSmallMessage three;
    const std::uint8_t bytes[3] = {0xA8, 0x01, 0xFF};
    ASSERT_TRUE(three.SetData(bytes, 3, 4));
    three.SetSource(21);
    VTSmallMessage long40;
    // Ten bytes, two more than the trace shows: the expected line stops after 07.
    const std::uint8_t many[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(long40.SetData(many, 10, 1));

    struct Case {
        std::uint32_t mode;
        const VTMessage* message;
        const char* line;
    };
    // The null message is reported when a bit is set but stays silent in mode 0, so the mode is
    // tested before the pointer matters.
    const Case cases[] = {
        {0, &three, ""},
        {2, &three, "a8 01 ff \n"},
        {1, &three, "VTS_CHANGE_NUMERIC_VALUE \n"},
        {4, &three, "S:21 \n"},
        {7, &three, "VTS_CHANGE_NUMERIC_VALUE a8 01 ff S:21 \n"},
        {2, &long40, "00 01 02 03 04 05 06 07 \n"},
        {1, nullptr, "Null Message!!!!\n"},
        {0, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        VIAPI_SetTraceMode(c.mode);
        testsupport::OutputCapture capture;
        VIAPI_TraceMessage(c.message);
        EXPECT_EQ(capture.Text(), c.line);
    }
    // The loop uses EXPECT and not ASSERT, so a failed case still reaches this line and tracing
    // does not stay on for later tests.
    VIAPI_SetTraceMode(0);
}

}  // namespace
