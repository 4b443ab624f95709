#pragma once

#include "MappingEngineProxy/MapEngineRecords.hpp"

#include <cstdint>

// What callers hand the proxy, and how it places them in a request body.

struct MEPPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Width in pixels, 32-bit dash pattern (-1 solid), palette colour index.
struct MEPLineStyle {
    std::int32_t width = 1;
    std::uint32_t pattern = 0xFFFFFFFFu;
    std::int32_t colour = 0;
};

// Offsets of one section across the swath, in world units.
struct MEPSectionOffset {
    float left = 0.0f;
    float right = 0.0f;
};

struct MEPLegendEntry {
    float lower = 0.0f;
    float upper = 0.0f;
    std::uint8_t colour = 0;
};

struct MEPExtent {
    float minX = 9999999.0f;
    float minY = 9999999.0f;
    float maxX = -9999999.0f;
    float maxY = -9999999.0f;
};

// A request of that command with the next message number.
MapEngineRequest MEPMakeRequest(std::uint32_t command, std::int32_t layerId = 0, std::int16_t mapId = 0);
// Copies at most maxChars characters; the rest of the field stays 0, so a
// text that fills the field has no terminator.
void MEPSetText(MapEngineRequest& request, std::uint32_t offset, const char* text, std::uint32_t maxChars);
void MEPSetF64(MapEngineRequest& request, std::uint32_t offset, double value);
void MEPSetStyle(MapEngineRequest& request, std::uint32_t offset, const MEPLineStyle& style);
// The 16 section entries from offset 24 on (ChangeSections and the sectional
// create); count entries are taken from the table.
void MEPSetSections(MapEngineRequest& request, const MEPSectionOffset* offsets, std::uint32_t count);
// A farm and a field tag at 16 and 80.
void MEPSetTags(MapEngineRequest& request, const char* farm, const char* field);
