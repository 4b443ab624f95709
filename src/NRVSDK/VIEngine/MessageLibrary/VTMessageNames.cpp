#include "MessageLibrary/VTMessage.hpp"

#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

struct Name {
    std::uint8_t code;
    const char* text;
};

// Each table in ascending code order.
constexpr Name kVTToECU[] = {
    {0x00, "VTR_SOFT_KEY_ACTIVATION"},
    {0x01, "VTR_BUTTON_ACTIVATION"},
    {0x02, "VTR_POINTING_EVENT"},
    {0x03, "VTR_VT_SELECT_INPUT_OBJECT"},
    {0x04, "VTR_VT_ESC"},
    {0x05, "VTR_VT_CHANGE_NUMERIC_VALUE"},
    {0x06, "VTR_VT_CHANGE_ACTIVE_MASK"},
    {0x07, "VTR_VT_CHANGE_SOFT_KEY_MASK"},
    {0x08, "VTR_INPUT_STRING_VALUE"},
    {0x12, "VTR_END_OF_OBJECT_POOL_RESPONSE"},
    {0x20, "VTR_AUXILIARY_ASSIGNMENT_COMMAND_TYPE_1"},
    {0x24, "VTR_AUXILIARY_ASSIGNMENT_COMMAND_TYPE_2"},
    {0x92, "VTR_ESC_RESPONSE"},
    {0xA0, "VTR_HIDE_SHOW_OBJECT_RESPONSE"},
    {0xA1, "VTR_ENABLE_DISABLE_OBJECT_RESPONSE"},
    {0xA2, "VTR_SELECT_INPUT_OBJECT_RESPONSE"},
    {0xA3, "VTR_CONTROL_AUDIO_DEVICE_RESPONSE"},
    {0xA4, "VTR_SET_AUDIO_VOLUME_RESPONSE"},
    {0xA5, "VTR_CHANGE_CHILD_LOCATION_RESPONSE"},
    {0xA6, "VTR_CHANGE_SIZE_RESPONSE"},
    {0xA7, "VTR_CHANGE_BACKGROUND_COLOR_RESPONSE"},
    {0xA8, "VTR_CHANGE_NUMERIC_VALUE_RESPONSE"},
    {0xA9, "VTR_CHANGE_END_POINT_RESPONSE"},
    {0xAA, "VTR_CHANGE_FONT_ATTRIBUTES_RESPONSE"},
    {0xAB, "VTR_CHANGE_LINE_ATTRIBUTES_RESPONSE"},
    {0xAC, "VTR_CHANGE_FILL_ATTRIBUTES_RESPONSE"},
    {0xAD, "VTR_CHANGE_ACTIVE_MASK_RESPONSE"},
    {0xAE, "VTR_CHANGE_SOFT_KEY_MASK_RESPONSE"},
    {0xAF, "VTR_CHANGE_ATTRIBUTE_RESPONSE"},
    {0xB0, "VTR_CHANGE_PRIORITY_RESPONSE"},
    {0xB1, "VTR_CHANGE_LIST_ITEM_RESPONSE"},
    {0xB2, "VTR_DELETE_OBJECT_POOL_RESPONSE"},
    {0xC0, "VTR_GET_MEMORY_RESPONSE"},
    {0xC2, "VTR_GET_NUMBER_OF_SOFT_KEYS_RESPONSE"},
    {0xC3, "VTR_GET_TEXT_FONT_DATA_RESPONSE"},
    {0xC4, "VTR_GET_FILL_AND_LINE_DATA_RESPONSE"},
    {0xC7, "VTR_GET_HARDWARE_RESPONSE"},
    {0xD0, "VTR_STORE_VERSION_RESPONSE"},
    {0xD1, "VTR_LOAD_VERSION_RESPONSE"},
    {0xD2, "VTR_DELETE_VERSION_RESPONSE"},
    {0xE0, "VTR_GET_VERSIONS_RESPONSE"},
    {0xFE, "VTR_VT_STATUS_MESSAGE"},
};

constexpr Name kECUToVT[] = {
    {0x00, "VTS_SOFT_KEY_ACTIVATION_RESPONSE"},
    {0x01, "VTS_BUTTON_ACTIVATION_RESPONSE"},
    {0x02, "VTS_POINTING_EVENT_RESPONSE"},
    {0x03, "VTS_VT_SELECT_INPUT_OBJECT_RESPONSE"},
    {0x04, "VTS_VT_ESC_RESPONSE"},
    {0x05, "VTS_VT_CHANGE_NUMERIC_VALUE_RESPONSE"},
    {0x06, "VTS_VT_CHANGE_ACTIVE_MASK_RESPONSE"},
    {0x07, "VTS_VT_CHANGE_SOFT_KEY_MASK_RESPONSE"},
    {0x11, "VTS_OBJECT_POOL_TRANSFER"},
    {0x12, "VTS_END_OF_OBJECT_POOL"},
    {0x20, "VTS_AUXILIARY_ASSIGNMENT_RESPONSE_TYPE_1"},
    {0x24, "VTS_AUXILIARY_ASSIGNMENT_RESPONSE_TYPE_2"},
    {0x26, "VTS_AUXILIARY_INPUT_STATUS_TYPE2"},
    {0x92, "VTS_ESC"},
    {0xA0, "VTS_HIDE_SHOW_OBJECT"},
    {0xA1, "VTS_ENABLE_DISABLE_OBJECT"},
    {0xA2, "VTS_SELECT_INPUT_OBJECT"},
    {0xA3, "VTS_CONTROL_AUDIO_DEVICE"},
    {0xA4, "VTS_SET_AUDIO_VOLUME"},
    {0xA5, "VTS_CHANGE_CHILD_LOCATION"},
    {0xA6, "VTS_CHANGE_SIZE"},
    {0xA7, "VTS_CHANGE_BACKGROUND_COLOR"},
    {0xA8, "VTS_CHANGE_NUMERIC_VALUE"},
    {0xA9, "VTS_CHANGE_END_POINT"},
    {0xAA, "VTS_CHANGE_FONT_ATTRIBUTES"},
    {0xAB, "VTS_CHANGE_LINE_ATTRIBUTES"},
    {0xAC, "VTS_CHANGE_FILL_ATTRIBUTES"},
    {0xAD, "VTS_CHANGE_ACTIVE_MASK"},
    {0xAE, "VTS_CHANGE_SOFT_KEY_MASK"},
    {0xAF, "VTS_CHANGE_ATTRIBUTE"},
    {0xB0, "VTS_CHANGE_PRIORITY"},
    {0xB1, "VTS_CHANGE_LIST_ITEM"},
    {0xB2, "VTS_DELETE_OBJECT_POOL"},
    {0xB3, "VTS_CHANGE_STRING_VALUE"},
    {0xB4, "VTS_CHANGE_CHILD_POSITION"},
    {0xC0, "VTS_GET_MEMORY"},
    {0xC2, "VTS_GET_NUMBER_OF_SOFT_KEYS"},
    {0xC3, "VTS_GET_TEXT_FONT_DATA"},
    {0xC4, "VTS_GET_FILL_AND_LINE_DATA"},
    {0xC7, "VTS_GET_HARDWARE"},
    {0xD0, "VTS_STORE_VERSION"},
    {0xD1, "VTS_LOAD_VERSION"},
    {0xD2, "VTS_DELETE_VERSION"},
    {0xDF, "VTS_GET_VERSIONS"},
    {0xFF, "VTS_WORKING_SET_MAINTENANCE_MESSAGE"},
};

constexpr Name kProprietary[] = {
    {0x02, "PC_AID_CHANGE_CHILD_X"},
    {0x03, "PC_AID_CHANGE_CHILD_Y"},
    {0x13, "PC_POINTING_EVENT"},
    {0x14, "PC_KEYPRESS_EVENT"},
    {0x24, "PC_NETWORK_BRIGHTNESS_DATA"},
    {0x27, "PC_GPS_DATA"},
    {0x2A, "PC_AUTOMATION_COMMAND"},
    {0x32, "PC_WORKING_SET_MASTER"},
    {0x33, "PC_WORKING_SET_MEMBER"},
    {0x61, "PC_ENQUEUE_DEQUEUE_MC_ALARM"},
    {0x62, "PC_UPDATE_MC_ALARM"},
    {0x68, "PC_DTC_STATUS"},
    {0xC8, "PC_SHARED_DATA_DIB_RENDER"},
    {0xC9, "PC_RENDER_MAP"},
    {0xE0, "PC_OBD_NODE_MSG"},
};

static_assert(std::size(kVTToECU) == 42 && std::size(kECUToVT) == 45 && std::size(kProprietary) == 15);

template <std::size_t N> const char* Find(const Name (&table)[N], std::uint8_t code)
{
    auto it = std::lower_bound(std::begin(table), std::end(table), code,
                               [](const Name& n, std::uint8_t c) { return n.code < c; });
    return it != std::end(table) && it->code == code ? it->text : nullptr;
}

std::atomic<std::uint32_t> g_traceMode{0};

}  // namespace

void GetMessageName(const VTMessage* message, char* out, std::size_t size)
{
    if (message == nullptr || out == nullptr || size == 0)
        return;
    const char* name = nullptr;
    const char* unknown = nullptr;
    const std::uint8_t code = message->GetCommand();
    switch (message->GetKind()) {
    case VT_MSG_KIND_VT_TO_ECU:
        name = Find(kVTToECU, code);
        unknown = "VTR_UNKNOWN (command=0x%02x)";
        break;
    case VT_MSG_KIND_ECU_TO_VT:
        name = Find(kECUToVT, code);
        unknown = "VTS_UNKNOWN (command=0x%02x)";
        break;
    case VT_MSG_KIND_PROPRIETARY:
        name = Find(kProprietary, code);
        unknown = "PC_UNKNOWN (command=0x%02x)";
        break;
    default:
        return;
    }
    if (name != nullptr)
        std::snprintf(out, size, "%s", name);
    else
        std::snprintf(out, size, unknown, unsigned{code});
}

void VIAPI_SetTraceMode(std::uint32_t mode) { g_traceMode = mode; }

void VISetMessageTrace(std::uint32_t bits) { VIAPI_SetTraceMode(bits); }

std::uint32_t VIAPI_GetTraceMode() { return g_traceMode.load(); }

void VIAPI_TraceMessage(const VTMessage* message)
{
    const std::uint32_t mode = g_traceMode.load();
    if (mode == 0)
        return;
    if (message == nullptr) {
        DebugPrintf("Null Message!!!!\n");
        return;
    }
    // One print per line, so that lines of two clients do not interleave.
    std::string line;
    char piece[64];
    if (mode & 1) {
        char name[kVTMessageNameSize] = {};
        GetMessageName(message, name, sizeof name);
        line += name;
        line += ' ';
    }
    if (mode & 2) {
        const std::uint32_t count = std::min<std::uint32_t>(8, message->GetMessageLength());
        const std::uint8_t* bytes = message->GetBuffer();
        for (std::uint32_t i = 0; bytes != nullptr && i < count && i < message->GetBufferSize(); ++i) {
            std::snprintf(piece, sizeof piece, "%02x ", unsigned{bytes[i]});
            line += piece;
        }
    }
    if (mode & 4) {
        std::snprintf(piece, sizeof piece, "S:%u ", message->GetSource());
        line += piece;
    }
    line += '\n';
    DebugPrintf("%s", line.c_str());
}
