#include "Startup/UIMessageTrace.hpp"

#include <atomic>
#include <cstring>
#include <mutex>

#include "BoundaryRecording/BR_Messages.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceDebugNames.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "MappingUtilities/MapCoordinates.hpp"

namespace {

constexpr std::uint32_t kGuidanceDomain = 0x0203;
// The business logic's user interface events: the event at 20, the value at
// 24 in the 48-byte records and at 32 in the 40-byte ones. A mode's answer to
// a recording request and its longer reports carry their status at 24.
constexpr std::uint32_t kShortEventLength = 40;
constexpr std::uint32_t kLongEventLength = 48;

std::atomic<unsigned> g_lastStatusCode{0};
std::atomic<unsigned> g_currentSetupUpdates{0};

// What the guidance map tells the user interface, and the current setup
// updates (the first one shows the start page): one line each, with the
// body byte where the message carries one.
struct MapMessage {
    std::uint32_t type;
    const char* name;
    bool value;
};
constexpr MapMessage kMapMessages[] = {
    {MT_UI_TURNING_VIEW_STATE, "MT_UI_TURNING_VIEW_STATE", true},
    {MT_ABLINE_LAYER_STATE, "MT_ABLINE_LAYER_STATE", true},
    {MT_COVERAGE_LAYER_NEARLY_FULL, "MT_COVERAGE_LAYER_NEARLY_FULL", true},
    {MT_COVERAGE_LAYER_FULL, "MT_COVERAGE_LAYER_FULL", true},
    {MT_OSM_LAYER_STATUS, "MT_OSM_LAYER_STATUS", false},
    {MT_MAP_REFERENCE, "MT_MAP_REFERENCE", false},
    {MT_COMMON_SETUP_DATA_OBJECT, "MT_COMMON_SETUP_DATA_OBJECT", false},
};

// Long records whose value at 24 is a double (lengths in millimetres).
bool CarriesDouble(std::uint32_t event)
{
    return event == UI_LATERAL_TRACK_ERROR || event == UI_LARGE_SHIFT_VALUE || event == UI_HEADING_ERROR_METER_UPDATE;
}

bool ValueAt24(std::uint32_t length, std::uint32_t event)
{
    const bool recordState = event == UI_START_RECORDING || event == UI_PAUSE_RECORDING || event == UI_STOP_RECORDING;
    return length == kLongEventLength || length > kLongEventLength || (length == kShortEventLength && recordState);
}

}  // namespace

DebugHistory& UITraceLog();

namespace {

// One line per notice, with what the boundary pages would show of it.
void LogBoundaryNotice(const IPCMessage& message)
{
    const std::uint32_t kind = message.Word(20);
    const std::uint8_t* bytes = message.Bytes();
    auto byteAt = [&](std::size_t offset) -> unsigned { return message.Size() > offset ? bytes[offset] : 0; };
    switch (kind) {
    case 1:
        DebugHistoryLog(&UITraceLog(), "MT_BR_UI_NOTIFICATION kind 1 code %u show %u\n", message.Word(24), byteAt(28));
        break;
    case 3:
        DebugHistoryLog(&UITraceLog(), "MT_BR_UI_NOTIFICATION kind 3 type %u side %u source %u\n", message.Word(24),
                        message.Word(64), message.Word(68));
        break;
    case 4:
        DebugHistoryLog(&UITraceLog(), "MT_BR_UI_NOTIFICATION kind 4 state %u reasons %u\n", message.Word(24),
                        message.Word(28) & 0xFFFF);
        break;
    case 5: {
        double acres = 0.0;
        if (message.Size() >= 48)
            std::memcpy(&acres, bytes + 40, sizeof acres);
        DebugHistoryLog(&UITraceLog(), "MT_BR_UI_NOTIFICATION kind 5 area %.4f ac nothing drawn %u\n", acres,
                        byteAt(48));
        break;
    }
    default:
        DebugHistoryLog(&UITraceLog(), "MT_BR_UI_NOTIFICATION kind %u\n", kind);
        break;
    }
}

}  // namespace

DebugHistory& UITraceLog()
{
    // It takes what the guidance tells both its queues: room for a busy drive.
    static DebugHistory history("UIKX3Task messages", 4096, false, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

void UITraceGuidanceMessage(const IPCMessage& message)
{
    const GuidanceDebugNames names;
    const std::uint32_t type = message.Type();
    if (type == UISupportMessage) {
        std::uint8_t p[8];
        for (std::size_t i = 0; i < sizeof p; ++i)
            p[i] = message.Size() > 24 + i ? message.Bytes()[24 + i] : 0;
        DebugHistoryLog(&UITraceLog(), "UI support message %u: %02X %02X %02X %02X %02X %02X %02X %02X\n",
                        message.Length(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        return;
    }
    if (type == MT_COMMON_SETUP_DATA_OBJECT)
        g_currentSetupUpdates.fetch_add(1);
    for (const MapMessage& map : kMapMessages) {
        if (map.type != type)
            continue;
        if (map.value)
            DebugHistoryLog(&UITraceLog(), "%s %u\n", map.name,
                            static_cast<unsigned>(message.Size() > 20 ? message.Bytes()[20] : 0));
        else
            DebugHistoryLog(&UITraceLog(), "%s\n", map.name);
        return;
    }
    if (type == MT_GUIDANCE_STATUS) {
        DebugHistoryLog(&UITraceLog(), "MT_GUIDANCE_STATUS %u = %u\n", message.Word(20), message.Word(24));
        g_lastStatusCode.store(message.Word(20));
        return;
    }
    if (type == MT_BR_UI_NOTIFICATION) {
        LogBoundaryNotice(message);
        return;
    }
    if ((type >> 16) != kGuidanceDomain)
        return;
    if (type >= MT_GDR_UI_UPDATE && type <= MT_GDR_UI_UPDATE_TRACKINGTONES_COMP) {
        const std::uint32_t event = message.Word(20);
        const bool longRecord = message.Length() == kLongEventLength;
        if (longRecord && CarriesDouble(event) && message.Size() >= 24 + sizeof(double)) {
            double value = 0.0;
            std::memcpy(&value, message.Bytes() + 24, sizeof value);
            DebugHistoryLog(&UITraceLog(), "%s %s %.1f\n", names.GuidanceMessageName(type),
                            names.UIEventName(static_cast<std::int32_t>(event)), value);
            return;
        }
        const std::uint32_t value = message.Word(ValueAt24(message.Length(), event) ? 24 : 32);
        DebugHistoryLog(&UITraceLog(), "%s %s %u\n", names.GuidanceMessageName(type),
                        names.UIEventName(static_cast<std::int32_t>(event)), value);
        return;
    }
    DebugHistoryLog(&UITraceLog(), "%s\n", names.GuidanceMessageName(type));
}

unsigned UITraceLastStatusCode() { return g_lastStatusCode.load(); }
unsigned UITraceCurrentSetupUpdates() { return g_currentSetupUpdates.load(); }
