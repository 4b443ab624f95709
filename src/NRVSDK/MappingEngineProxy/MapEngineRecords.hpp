/*
 * Defines the byte layout that the proxy and the map engine share, with conversions between
 * records and bytes in both directions. A sender fills a MapEngineRequest through its setters and
 * MapEngineRequestToBytes flattens it; the receiver rebuilds it and reads the body with the
 * getters at the same offsets. Replies take the opposite way through their own pair of functions.
 * Integers are assembled byte by byte, so the format does not depend on the host's byte order, and
 * the static_asserts tie the structs to the positions written out in those functions.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The records that carry every request to the map engine ("Proxy2MEQ") and
// its replies ("ME2ProxyQ"). Both cross the queue as little-endian bytes;
// the structs are the decoded form, and the body stays raw because its layout
// depends on the command. Offsets in the body accessors are offsets in the
// whole request (the body starts at byte 16), as every command's table gives
// them.

constexpr std::uint32_t MAP_ENGINE_REQUEST_SIZE = 176;
constexpr std::uint32_t MAP_ENGINE_REPLY_SIZE = 32;
constexpr std::uint32_t MAP_ENGINE_BODY_OFFSET = 16;
// 176 - 16 = 160 bytes.
constexpr std::uint32_t MAP_ENGINE_BODY_SIZE = MAP_ENGINE_REQUEST_SIZE - MAP_ENGINE_BODY_OFFSET;
// Two tags fit in one body: the first takes bytes 16 to 79, the second 80 to 143.
constexpr std::uint32_t MAP_ENGINE_TAG_LENGTH = 64;

// Status bits of a reply; 0 is success. 0x2 and 0x1 belong to the proxy.
enum : std::uint32_t {
    MEP_EC_UNKNOWN_COMMAND = 0x4,
    MEP_EC_FAILED = 0x8,
    MEP_EC_NO_IMAGE_DATA = 0x10,
    MEP_EC_MAP_NOT_FOUND = 0x20,
    MEP_EC_NOT_FOUND = 0x40,
    MEP_EC_LAYER_IN_USE = 0x80,
    MEP_EC_BAD_INDEX = 0x200,
    MEP_EC_ALREADY_IN_MAP = 0x400,
    MEP_EC_INCOMPATIBLE_FILE = 0x800,
};

// The values travel in the request and must stay as they are. MapEngineCommandHasReply also tests
// ranges of them, so a command given a number inside such a range becomes one whose sender waits
// for a reply.
enum MapEngineCommand : std::uint32_t {
    ME_CMD_CREATE_MAP = 0,
    ME_CMD_DELETE_MAP = 1,
    ME_CMD_CREATE_GRID_LAYER = 2,
    ME_CMD_CREATE_LINE_LAYER = 3,
    ME_CMD_CREATE_POLYGON_LAYER = 4,
    ME_CMD_CREATE_PATH_LAYER = 5,
    ME_CMD_CREATE_SECTIONAL_PATH_LAYER = 6,
    ME_CMD_CREATE_AB_LINE_LAYER = 7,
    ME_CMD_CREATE_CIRCLE_LAYER = 8,
    ME_CMD_CREATE_RASTER_IMAGE_LAYER = 9,
    ME_CMD_CREATE_ICON_LAYER = 10,
    ME_CMD_DELETE_LAYER = 11,
    ME_CMD_DELETE_ALL_STORED_LAYERS = 12,
    ME_CMD_SET_VIEW_MODE = 13,
    ME_CMD_SET_SCREEN_WIDTH = 14,
    ME_CMD_SET_ZOOM = 15,
    ME_CMD_SET_CURSOR_VISIBILITY = 16,
    ME_CMD_SET_VEHICLE_LOCATION = 17,
    ME_CMD_SET_MAP_CURSOR_TYPE = 18,
    ME_CMD_SET_VEHICLE_POSITION = 19,
    ME_CMD_SET_VEHICLE_AND_IMPLEMENT_POSITION = 20,
    ME_CMD_PAN = 21,
    ME_CMD_SET_OFFSETS = 22,
    ME_CMD_ADD_LAYER_TO_MAP = 23,
    ME_CMD_REMOVE_LAYER_FROM_MAP = 24,
    ME_CMD_SET_LAYER_ACTIVE = 25,
    ME_CMD_SET_LAYER_ORDER = 26,
    ME_CMD_RESET_BACKGROUND_COLOR = 27,
    ME_CMD_END_LINE = 28,
    ME_CMD_SET_SINGLE_COLOUR_MODE = 29,
    ME_CMD_SET_PATH_WIDTH = 30,
    ME_CMD_ADD_POINT = 31,
    ME_CMD_MOVE_POINT = 33,
    ME_CMD_SET_LEGEND = 34,
    ME_CMD_STORE_LAYER = 35,
    ME_CMD_STORED_LAYER_EXISTS = 36,
    ME_CMD_LOAD_LAYER = 37,
    ME_CMD_CHANGE_LINE_STYLE = 38,
    ME_CMD_CLEAR_LAYER = 40,
    ME_CMD_SET_LAYER_NAME = 41,
    ME_CMD_ADD_ICON = 42,
    ME_CMD_UPDATE_ICON = 43,
    ME_CMD_MOVE_ICON = 44,
    ME_CMD_MODIFY_GRID = 45,
    ME_CMD_MODIFY_CIRCLE_LAYER = 46,
    ME_CMD_SELECT_LINE = 47,
    ME_CMD_MODIFY_AB_LINE_LAYER = 48,
    ME_CMD_DUMP_LAYERS = 49,
    ME_CMD_CHANGE_SECTIONS = 50,
    ME_CMD_SET_CURRENT_LINE = 51,
    ME_CMD_GET_MAP_EXTENT = 52,
    ME_CMD_SYNCHRONIZE = 53,
    ME_CMD_GET_FILL_PERCENTAGE = 54,
    ME_CMD_CREATE_MOVING_ICON_LAYER = 55,
    ME_CMD_ADD_MOVING_ICON = 56,
    ME_CMD_SET_MOVING_ICON_VISIBLE = 57,
    ME_CMD_MOVE_MOVING_ICON = 58,
    ME_CMD_SET_MOVING_ICON_SIZE = 59,
    ME_CMD_CHANGE_MOVING_ICON_TYPE = 60,
    ME_CMD_SET_MOVING_ICON_OFFSETS = 61,
    ME_CMD_SET_MOVING_ICON_COLORS = 62,
    ME_CMD_FOLLOW_ICON_POSITION = 63,
    ME_CMD_FOLLOW_ICON_HEADING = 64,
    ME_CMD_SET_MOVING_ICON_HITCH_SIDE = 65,
    ME_CMD_ATTACH_MOVING_ICON = 66,
    ME_CMD_SWITCH_TRACTOR_ICON = 67,
    ME_CMD_CENTER_ON_MAP_EXTENT = 68,
    ME_CMD_SET_SHOW_MARKS = 69,
};

// The values of a layer's type operation.
enum MapEngineLayerType : std::int32_t {
    ME_LAYER_LINE = 1,
    ME_LAYER_ICON = 3,
    ME_LAYER_GRID = 4,
    ME_LAYER_RASTER_IMAGE = 5,
    ME_LAYER_AB_LINE = 6,
    ME_LAYER_PATH = 7,
    ME_LAYER_CIRCLE = 8,
    ME_LAYER_MOVING_ICON = 9,
};

// True for the commands the engine answers on "ME2ProxyQ".
constexpr bool MapEngineCommandHasReply(std::uint32_t command)
{
    return command == ME_CMD_CREATE_MAP || (command >= ME_CMD_CREATE_GRID_LAYER && command <= ME_CMD_CREATE_ICON_LAYER) ||
           (command >= ME_CMD_STORE_LAYER && command <= ME_CMD_LOAD_LAYER) || command == ME_CMD_ADD_ICON ||
           (command >= ME_CMD_GET_MAP_EXTENT && command <= ME_CMD_ADD_MOVING_ICON);
}

namespace mapengine_detail {

// The bytes are widened before the shift because p[3] << 24 on a plain int could reach the sign
// bit. Bytes 78 56 34 12 (hex) give 0x12345678.
inline std::uint32_t LoadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The bits are copied with memcpy because reading an integer through a float pointer is undefined
// behaviour. 1.0f travels as 0x3F800000, that is as bytes 00 00 80 3F.
inline float LoadF32(const std::uint8_t* p)
{
    const std::uint32_t bits = LoadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void StoreF32(std::uint8_t* p, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    StoreU32(p, bits);
}

}  // namespace mapengine_detail

// One request in decoded form: a fixed header that names the command and its target, then a raw
// body. All members start at 0, so a field that the sender leaves out arrives as 0.
struct MapEngineRequest {
    std::uint32_t command = 0;
    std::uint32_t messageNumber = 0;
    std::int32_t layerId = 0;
    std::int16_t mapId = 0;
    // Fills bytes 14 and 15 so that the body starts at 16 without hidden padding; the conversions
    // carry both bytes along unchanged.
    std::uint8_t notRead[2] = {};
    std::uint8_t body[MAP_ENGINE_BODY_SIZE] = {};

    // Readers of the body by offset in the whole request; a field that would
    // reach past the record reads as 0.
    std::uint8_t U8(std::uint32_t offset) const { return Fits(offset, 1) ? body[offset - MAP_ENGINE_BODY_OFFSET] : 0; }
    // Goes through an unsigned 16-bit pattern back to a signed value: bytes FE FF (hex) give
    // 0xFFFE, which is -2.
    std::int16_t I16(std::uint32_t offset) const
    {
        if (!Fits(offset, 2))
            return 0;
        const std::uint8_t* p = body + (offset - MAP_ENGINE_BODY_OFFSET);
        return static_cast<std::int16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t U32(std::uint32_t offset) const
    {
        return Fits(offset, 4) ? mapengine_detail::LoadU32(body + (offset - MAP_ENGINE_BODY_OFFSET)) : 0;
    }
    std::int32_t I32(std::uint32_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    float F32(std::uint32_t offset) const
    {
        return Fits(offset, 4) ? mapengine_detail::LoadF32(body + (offset - MAP_ENGINE_BODY_OFFSET)) : 0.0f;
    }
    // An address in the body: pointer width on this host (64 bits from the
    // offset on).
    std::uintptr_t Address(std::uint32_t offset) const
    {
        // The width checked is that of a pointer here, so with 64 bits the last offset that can be
        // read is 168.
        if (!Fits(offset, sizeof(std::uintptr_t)))
            return 0;
        std::uintptr_t value = 0;
        for (std::size_t i = 0; i < sizeof value; ++i)
            value |= static_cast<std::uintptr_t>(body[offset - MAP_ENGINE_BODY_OFFSET + i]) << (8 * i);
        return value;
    }
    // A text field of up to length characters; it may fill the field without
    // a terminator. Copied bounded, always terminated (destination holds
    // length + 1 bytes).
    void Text(std::uint32_t offset, std::uint32_t length, char* destination) const
    {
        std::uint32_t n = 0;
        // The copy ends at the first zero byte, after length characters or at the end of the
        // record, whichever comes first. A 64-character tag that fills its field therefore needs a
        // destination of 65 bytes.
        while (n < length && Fits(offset + n, 1) && body[offset + n - MAP_ENGINE_BODY_OFFSET] != 0) {
            destination[n] = static_cast<char>(body[offset + n - MAP_ENGINE_BODY_OFFSET]);
            ++n;
        }
        destination[n] = '\0';
    }

    // The setters drop a value that does not fit as a whole, without telling the caller; no part
    // of it is written.
    void SetU8(std::uint32_t offset, std::uint8_t v)
    {
        if (Fits(offset, 1))
            body[offset - MAP_ENGINE_BODY_OFFSET] = v;
    }
    void SetU32(std::uint32_t offset, std::uint32_t v)
    {
        if (Fits(offset, 4))
            mapengine_detail::StoreU32(body + (offset - MAP_ENGINE_BODY_OFFSET), v);
    }
    void SetI32(std::uint32_t offset, std::int32_t v) { SetU32(offset, static_cast<std::uint32_t>(v)); }
    void SetF32(std::uint32_t offset, float v)
    {
        if (Fits(offset, 4))
            mapengine_detail::StoreF32(body + (offset - MAP_ENGINE_BODY_OFFSET), v);
    }

    // Offsets are checked against both ends before the subtraction, which would otherwise wrap for
    // an offset above 176. Offset 172 with width 4 just fits (176 - 172 = 4), while 174 leaves
    // only 2 bytes and is refused. Offsets below 16 are refused too, so the accessors cannot touch
    // the header.
    static constexpr bool Fits(std::uint32_t offset, std::uint32_t width)
    {
        return offset >= MAP_ENGINE_BODY_OFFSET && offset <= MAP_ENGINE_REQUEST_SIZE &&
               width <= MAP_ENGINE_REQUEST_SIZE - offset;
    }
};

// The byte functions below use literal positions; a member that is moved or resized stops the
// build here instead of letting struct and wire format drift apart.
static_assert(sizeof(MapEngineRequest) == MAP_ENGINE_REQUEST_SIZE);
static_assert(offsetof(MapEngineRequest, command) == 0);
static_assert(offsetof(MapEngineRequest, messageNumber) == 4);
static_assert(offsetof(MapEngineRequest, layerId) == 8);
static_assert(offsetof(MapEngineRequest, mapId) == 12);
static_assert(offsetof(MapEngineRequest, notRead) == 14);
static_assert(offsetof(MapEngineRequest, body) == MAP_ENGINE_BODY_OFFSET);

// The engine's answer to one request. Here the message number comes first and the command third,
// unlike in a request. The sender matches replies by messageNumber, and for the create commands
// result holds the id of the new map or layer.
struct MapEngineReply {
    std::uint32_t messageNumber = 0;
    std::uint32_t status = 0;
    std::uint32_t command = 0;
    std::int32_t result = 0;
    float extent[4] = {};  // GetMapExtent: min x, min y, max x, max y
};

static_assert(sizeof(MapEngineReply) == MAP_ENGINE_REPLY_SIZE);
static_assert(offsetof(MapEngineReply, messageNumber) == 0);
static_assert(offsetof(MapEngineReply, status) == 4);
static_assert(offsetof(MapEngineReply, command) == 8);
static_assert(offsetof(MapEngineReply, result) == 12);
static_assert(offsetof(MapEngineReply, extent) == 16);

// The engine's own message to its deleter on "ME2DeleteQ".
struct MapEngineDeleteMessage {
    std::uint32_t trashIndex = 0;  // 0..9: "DeleteMaps1".."DeleteMaps10"
    // Travels as one byte at offset 4; the three bytes after it are sent as 0 and skipped on
    // reading.
    std::uint8_t stop = 0;
    std::uint8_t unused[3] = {};
};

static_assert(sizeof(MapEngineDeleteMessage) == 8);
static_assert(offsetof(MapEngineDeleteMessage, trashIndex) == 0);
static_assert(offsetof(MapEngineDeleteMessage, stop) == 4);

constexpr std::uint32_t MAP_ENGINE_DELETE_MESSAGE_SIZE = 8;

// The destination must hold MAP_ENGINE_REQUEST_SIZE bytes; no length is passed or checked.
inline void MapEngineRequestToBytes(const MapEngineRequest& request, std::uint8_t* bytes)
{
    using namespace mapengine_detail;
    StoreU32(bytes, request.command);
    StoreU32(bytes + 4, request.messageNumber);
    StoreU32(bytes + 8, static_cast<std::uint32_t>(request.layerId));
    bytes[12] = static_cast<std::uint8_t>(request.mapId);
    // The cast to unsigned keeps the shift on the 16-bit pattern: map id -2 is 0xFFFE and goes out
    // as FE, FF.
    bytes[13] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(request.mapId) >> 8);
    bytes[14] = request.notRead[0];
    bytes[15] = request.notRead[1];
    std::memcpy(bytes + MAP_ENGINE_BODY_OFFSET, request.body, MAP_ENGINE_BODY_SIZE);
}

// Inverse of MapEngineRequestToBytes. It reads a full 176 bytes and accepts whatever command they
// hold, so the length has to be checked beforehand and the command afterwards.
inline MapEngineRequest MapEngineRequestFromBytes(const std::uint8_t* bytes)
{
    using namespace mapengine_detail;
    MapEngineRequest request;
    request.command = LoadU32(bytes);
    request.messageNumber = LoadU32(bytes + 4);
    request.layerId = static_cast<std::int32_t>(LoadU32(bytes + 8));
    request.mapId = static_cast<std::int16_t>(bytes[12] | (bytes[13] << 8));
    request.notRead[0] = bytes[14];
    request.notRead[1] = bytes[15];
    std::memcpy(request.body, bytes + MAP_ENGINE_BODY_OFFSET, MAP_ENGINE_BODY_SIZE);
    return request;
}

inline void MapEngineReplyToBytes(const MapEngineReply& reply, std::uint8_t* bytes)
{
    using namespace mapengine_detail;
    StoreU32(bytes, reply.messageNumber);
    StoreU32(bytes + 4, reply.status);
    StoreU32(bytes + 8, reply.command);
    StoreU32(bytes + 12, static_cast<std::uint32_t>(reply.result));
    for (int i = 0; i < 4; ++i)
        StoreF32(bytes + 16 + 4 * i, reply.extent[i]);
}

// Reads 32 bytes without a check; ReceiveReply compares the received length with
// MAP_ENGINE_REPLY_SIZE before it comes here.
inline MapEngineReply MapEngineReplyFromBytes(const std::uint8_t* bytes)
{
    using namespace mapengine_detail;
    MapEngineReply reply;
    reply.messageNumber = LoadU32(bytes);
    reply.status = LoadU32(bytes + 4);
    reply.command = LoadU32(bytes + 8);
    reply.result = static_cast<std::int32_t>(LoadU32(bytes + 12));
    for (int i = 0; i < 4; ++i)
        reply.extent[i] = LoadF32(bytes + 16 + 4 * i);
    return reply;
}

inline void MapEngineDeleteMessageToBytes(const MapEngineDeleteMessage& message, std::uint8_t* bytes)
{
    mapengine_detail::StoreU32(bytes, message.trashIndex);
    bytes[4] = message.stop;
    bytes[5] = bytes[6] = bytes[7] = 0;
}

inline MapEngineDeleteMessage MapEngineDeleteMessageFromBytes(const std::uint8_t* bytes)
{
    MapEngineDeleteMessage message;
    message.trashIndex = mapengine_detail::LoadU32(bytes);
    message.stop = bytes[4];
    return message;
}
