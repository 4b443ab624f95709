#pragma once

#include <cstdint>

// ISO 11783-6 object type codes; 34 is "no type", and "any type" in look-ups.
enum VTObjectType : std::uint8_t {
    VT_TYPE_WORKING_SET = 0,
    VT_TYPE_DATA_MASK = 1,
    VT_TYPE_ALARM_MASK = 2,
    VT_TYPE_CONTAINER = 3,
    VT_TYPE_SOFT_KEY_MASK = 4,
    VT_TYPE_KEY = 5,
    VT_TYPE_BUTTON = 6,
    VT_TYPE_INPUT_BOOLEAN = 7,
    VT_TYPE_INPUT_STRING = 8,
    VT_TYPE_INPUT_NUMBER = 9,
    VT_TYPE_INPUT_LIST = 10,
    VT_TYPE_OUTPUT_STRING = 11,
    VT_TYPE_OUTPUT_NUMBER = 12,
    VT_TYPE_LINE = 13,
    VT_TYPE_RECTANGLE = 14,
    VT_TYPE_ELLIPSE = 15,
    VT_TYPE_POLYGON = 16,
    VT_TYPE_METER = 17,
    VT_TYPE_LINEAR_BAR_GRAPH = 18,
    VT_TYPE_ARCHED_BAR_GRAPH = 19,
    VT_TYPE_PICTURE_GRAPHIC = 20,
    VT_TYPE_NUMBER_VARIABLE = 21,
    VT_TYPE_STRING_VARIABLE = 22,
    VT_TYPE_FONT_ATTRIBUTES = 23,
    VT_TYPE_LINE_ATTRIBUTES = 24,
    VT_TYPE_FILL_ATTRIBUTES = 25,
    VT_TYPE_INPUT_ATTRIBUTES = 26,
    VT_TYPE_OBJECT_POINTER = 27,
    VT_TYPE_MACRO = 28,
    VT_TYPE_AUX_FUNCTION = 29,
    VT_TYPE_AUX_INPUT = 30,
    VT_TYPE_AUX_FUNCTION2 = 31,
    VT_TYPE_AUX_INPUT2 = 32,
    VT_TYPE_AUX_DESIGNATOR_POINTER = 33,
    VT_TYPE_NONE = 34,
    VT_TYPE_ANY = 34,
};

// The two-letter form of the pool error list; "XX" for an unknown code.
const char* VTObjectTypeAbbreviation(std::uint32_t type);

// The result word of every object and pool operation: error bits the
// response maker turns into ISO error codes per function, and stage bits
// that steer the two-stage handling. 0 is success.
constexpr std::uint32_t VT_RESULT_OK = 0;
constexpr std::uint32_t VT_RESULT_OTHER_ERROR = 0x00000001;
constexpr std::uint32_t VT_RESULT_NO_MEMORY = 0x00000002;
constexpr std::uint32_t VT_RESULT_POOL_ERROR = 0x00000004;
constexpr std::uint32_t VT_RESULT_STORE_FAILED = 0x00000008;
constexpr std::uint32_t VT_RESULT_BAD_REFERENCE = 0x00000010;
constexpr std::uint32_t VT_RESULT_INVALID_OBJECT = 0x00000020;
constexpr std::uint32_t VT_RESULT_INVALID_VALUE = 0x00000040;
constexpr std::uint32_t VT_RESULT_INPUT_ACTIVE = 0x00000080;
constexpr std::uint32_t VT_RESULT_DISABLED = 0x00000100;
constexpr std::uint32_t VT_RESULT_NOT_SHOWN = 0x00000200;
constexpr std::uint32_t VT_RESULT_INVALID_VALUE2 = 0x00001000;
constexpr std::uint32_t VT_RESULT_INVALID_TYPE = 0x00004000;
constexpr std::uint32_t VT_RESULT_INVALID_ATTRIBUTE = 0x00008000;
constexpr std::uint32_t VT_RESULT_CIRCULAR = 0x00010000;
constexpr std::uint32_t VT_RESULT_TRIVIAL = 0x00020000;
constexpr std::uint32_t VT_RESULT_SECOND_STAGE = 0x00100000;
constexpr std::uint32_t VT_RESULT_RESPOND = 0x00200000;
constexpr std::uint32_t VT_RESULT_DEFER = 0x00400000;
constexpr std::uint32_t VT_RESULT_NO_RESPONSE = 0x80000000;

// Flags of OnChange and of the server's redraw request.
enum : std::uint32_t {
    VT_CHANGE_OLD_AREA = 2,
    VT_CHANGE_NEW_AREA = 4,
    VT_CHANGE_REPAINT = 8,
    VT_CHANGE_USERS = 16,
    VT_CHANGE_FULL_REDRAW = 64,
};

// ISO 11783-6 events the base classes raise.
enum VTEvent : std::uint8_t {
    VT_EVENT_ON_ACTIVATE = 1,
    VT_EVENT_ON_DEACTIVATE = 2,
    VT_EVENT_ON_SHOW = 3,
    VT_EVENT_ON_HIDE = 4,
    VT_EVENT_ON_ENABLE = 5,
    VT_EVENT_ON_DISABLE = 6,
    VT_EVENT_ON_CHANGE_ACTIVE_MASK = 7,
    VT_EVENT_ON_CHANGE_SOFT_KEY_MASK = 8,
    VT_EVENT_ON_CHANGE_ATTRIBUTE = 9,
    VT_EVENT_ON_CHANGE_BACKGROUND_COLOUR = 10,
    VT_EVENT_ON_CHANGE_CHILD_LOCATION = 14,
    VT_EVENT_ON_CHANGE_FONT_ATTRIBUTES = 11,
    VT_EVENT_ON_CHANGE_LINE_ATTRIBUTES = 12,
    VT_EVENT_ON_CHANGE_FILL_ATTRIBUTES = 13,
    VT_EVENT_ON_CHANGE_SIZE = 15,
    VT_EVENT_ON_CHANGE_VALUE = 16,
    VT_EVENT_ON_CHANGE_PRIORITY = 17,
    VT_EVENT_ON_INPUT_FIELD_SELECTION = 19,
    VT_EVENT_ON_INPUT_FIELD_DESELECTION = 20,
    VT_EVENT_ON_ESC = 21,
    VT_EVENT_ON_ENTRY_OF_A_VALUE = 22,
    VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE = 23,
    VT_EVENT_ON_KEY_PRESS = 24,
    VT_EVENT_ON_KEY_RELEASE = 25,
    VT_EVENT_ON_CHANGE_CHILD_POSITION = 26,
};

// Function codes the base classes and the pool dispatch on.
enum : std::uint8_t {
    VT_FUNC_SOFT_KEY_ACTIVATION = 0x00,
    VT_FUNC_BUTTON_ACTIVATION = 0x01,
    VT_FUNC_SELECT_INPUT_OBJECT = 0x03,
    VT_FUNC_CHANGE_NUMERIC_VALUE = 0x05,
    // VT Change String Value, the VT's report of an edited text.
    VT_FUNC_CHANGE_STRING_VALUE_REPORT = 0x08,
    VT_FUNC_ESC = 0x92,
    VT_FUNC_HIDE_SHOW = 0xA0,
    VT_FUNC_ENABLE_DISABLE = 0xA1,
    VT_FUNC_ECU_SELECT_INPUT_OBJECT = 0xA2,
    VT_FUNC_CONTROL_AUDIO_SIGNAL = 0xA3,
    VT_FUNC_SET_AUDIO_VOLUME = 0xA4,
    VT_FUNC_CHANGE_CHILD_LOCATION = 0xA5,
    VT_FUNC_CHANGE_SIZE = 0xA6,
    VT_FUNC_CHANGE_BACKGROUND_COLOUR = 0xA7,
    VT_FUNC_ECU_CHANGE_NUMERIC_VALUE = 0xA8,
    VT_FUNC_CHANGE_FONT_ATTRIBUTES = 0xAA,
    VT_FUNC_CHANGE_LINE_ATTRIBUTES = 0xAB,
    VT_FUNC_CHANGE_FILL_ATTRIBUTES = 0xAC,
    VT_FUNC_CHANGE_ACTIVE_MASK = 0xAD,
    VT_FUNC_CHANGE_SOFT_KEY_MASK = 0xAE,
    VT_FUNC_CHANGE_ATTRIBUTE = 0xAF,
    VT_FUNC_CHANGE_PRIORITY = 0xB0,
    VT_FUNC_CHANGE_LIST_ITEM = 0xB1,
    VT_FUNC_CHANGE_STRING_VALUE = 0xB3,
    VT_FUNC_CHANGE_CHILD_POSITION = 0xB4,
    // Proprietary codes.
    VT_PROP_CHANGE_CHILD_X = 0x02,
    VT_PROP_CHANGE_CHILD_Y = 0x03,
    VT_PROP_POINTING = 0x13,
    VT_PROP_WORKING_SET_MEMBER = 0x33,
    VT_PROP_GET_STRING_VALUE = 0x66,
};

// Proprietary attributes known to the base classes.
enum : std::uint8_t {
    VT_ATTR_LABEL_VARIABLE = 203,
    VT_ATTR_CLICK_FLAG = 206,
};

// How deep an accepted pool may nest, and the size of the graph-check path.
constexpr std::uint32_t kVTMaxGraphDepth = 499;
constexpr std::uint32_t kVTGraphPathSize = 500;

// Internal pool ids, above the node table so that they count as proprietary.
enum : std::uint16_t {
    VT_POOL_KEYBOARD = 3201,
    VT_POOL_NUMBER_PAD = 3202,
    VT_POOL_AUX_CONTROLS = 3203,
    VT_POOL_PROPRIETARY_REGIONS = 3204,
    VT_POOL_USER_SETTINGS = 3205,
    VT_POOL_LAYOUT_MANAGER = 3206,
};
