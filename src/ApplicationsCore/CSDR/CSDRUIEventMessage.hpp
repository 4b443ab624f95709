#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"

class UnitOfMeasure;

// Event types of MT_CSDR_UI_EVENT.
enum CSDRUIEventType : std::uint32_t {
    CSDR_UI_EVENT_MACHINE_OFFSETS = 1,
    CSDR_UI_EVENT_IMPLEMENT_OFFSETS = 2,
    CSDR_UI_EVENT_IMPLEMENT_RECEIVER_POINT = 3,
    CSDR_UI_EVENT_IMPLEMENT_WIDTHS = 4,
    CSDR_UI_EVENT_ONE_TARGET = 5,
};

// One offset or width: a value, the unit it is given in (a unit of the
// program's catalogue, which outlives every message) and the member value of
// its side or direction (unused for widths). The unit takes a whole pointer,
// so an entry is 24 bytes on this host.
struct CSDRUIValueEntry {
    double Value;
    UnitOfMeasure* Unit;
    std::uint32_t Member;
    std::uint32_t Zero;
};
static_assert(sizeof(CSDRUIValueEntry) == 24);
static_assert(offsetof(CSDRUIValueEntry, Unit) == 8);
static_assert(offsetof(CSDRUIValueEntry, Member) == 16);

constexpr std::size_t CSDR_UI_MAX_ENTRIES = 6;

// The widths event: the implement width, its rows and row width, the track
// spacing, its rows and row width, the use-rows flag, the physical width.
struct CSDRUIWidthsPayload {
    CSDRUIValueEntry Widths[CSDR_UI_MAX_ENTRIES];
    std::uint8_t UseRows;
    std::uint8_t Pad[7];
    CSDRUIValueEntry PhysicalWidth;
};

// MT_CSDR_UI_EVENT, always 288 bytes: a group of offsets or widths (entries
// back to back in record order) or one target's value.
struct CSDRUIEventMessage {
    IPCMessageHeader Header;
    std::uint32_t EventType;
    std::uint32_t Target;
    std::uint32_t Unused;
    union {
        CSDRUIValueEntry Entries[CSDR_UI_MAX_ENTRIES];
        CSDRUIWidthsPayload Widths;
        std::uint8_t Bytes[256];
    } Payload;
};
static_assert(offsetof(CSDRUIEventMessage, EventType) == 20);
static_assert(offsetof(CSDRUIEventMessage, Target) == 24);
static_assert(offsetof(CSDRUIEventMessage, Payload) == 32);
static_assert(offsetof(CSDRUIEventMessage, Payload.Entries[1]) == 56);
static_assert(offsetof(CSDRUIEventMessage, Payload.Entries[5]) == 152);
static_assert(offsetof(CSDRUIEventMessage, Payload.Widths.UseRows) == 176);
static_assert(offsetof(CSDRUIEventMessage, Payload.Widths.PhysicalWidth) == 184);
static_assert(sizeof(CSDRUIEventMessage) == 288);
constexpr std::uint32_t CSDR_UI_EVENT_LENGTH = sizeof(CSDRUIEventMessage);
