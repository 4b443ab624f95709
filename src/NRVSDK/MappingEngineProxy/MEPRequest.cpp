/*
 * Builds request records: MEPMakeRequest fills the header, and the setters then write into the
 * zeroed body through the record's bounds-checked accessors, so a value that would reach past byte
 * 176 is dropped without an error.
 */
#include "MappingEngineProxy/MEPRequest.hpp"

#include "MappingEngineProxy/MEPSender.hpp"

#include <cstring>

MapEngineRequest MEPMakeRequest(std::uint32_t command, std::int32_t layerId, std::int16_t mapId)
{
    MapEngineRequest request;
    request.command = command;
    request.messageNumber = MEPSender::NextMessageNumber();
    request.layerId = layerId;
    request.mapId = mapId;
    return request;
}

void MEPSetText(MapEngineRequest& request, std::uint32_t offset, const char* text, std::uint32_t maxChars)
{
    for (std::uint32_t i = 0; text != nullptr && i < maxChars && text[i] != '\0'; ++i)
        request.SetU8(offset + i, static_cast<std::uint8_t>(text[i]));
}

void MEPSetF64(MapEngineRequest& request, std::uint32_t offset, double value)
{
    // The low half goes first: 1.0, whose bits are 0x3FF0000000000000, puts 0 at offset and
    // 0x3FF00000 at offset + 4.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    request.SetU32(offset, static_cast<std::uint32_t>(bits));
    request.SetU32(offset + 4, static_cast<std::uint32_t>(bits >> 32));
}

void MEPSetStyle(MapEngineRequest& request, std::uint32_t offset, const MEPLineStyle& style)
{
    request.SetI32(offset, style.width);
    request.SetU32(offset + 4, style.pattern);
    request.SetI32(offset + 8, style.colour);
}

void MEPSetSections(MapEngineRequest& request, const MEPSectionOffset* offsets, std::uint32_t count)
{
    // An entry takes 8 bytes, so the sixteenth ends at 24 + 8 * 16 = 152; a null table leaves the
    // entries 0.
    for (std::uint32_t i = 0; offsets != nullptr && i < count && i < 16; ++i) {
        request.SetF32(24 + 8 * i, offsets[i].left);
        request.SetF32(28 + 8 * i, offsets[i].right);
    }
}

void MEPSetTags(MapEngineRequest& request, const char* farm, const char* field)
{
    MEPSetText(request, 16, farm, MAP_ENGINE_TAG_LENGTH);
    MEPSetText(request, 80, field, MAP_ENGINE_TAG_LENGTH);
}
