#pragma once

#include <array>
#include <cstdint>
#include <memory>

class SpatialData;
class XMLPatternNode;

// The element paths a catalog file is read by, below "SpatialCatalog", each
// with its row number. Rows 0 to 3 are the file's envelope (the loader reads
// them itself, read is null); every other row belongs to one item type. The
// first row of an item element creates the record: the loader makes it with
// CreateSpatialData and then calls read, which fills it from the matched
// element and the attributes of the item element around it. The other rows
// fill the record of their type created last.
struct SpatialCatalogPattern {
    std::int32_t row;
    const char* path;
    std::int32_t itemType;  // -1 for the envelope rows
    bool creates;
    void (*read)(SpatialData& record, const XMLPatternNode* element);
};

constexpr std::size_t kSpatialCatalogPatternCount = 46;
extern const std::array<SpatialCatalogPattern, kSpatialCatalogPatternCount> SpatialCatalogPatterns;

// A new empty record of the type; null for a type above 9. The read-only
// types (0 to 2) always start modified.
std::unique_ptr<SpatialData> CreateSpatialData(std::uint8_t itemType, std::uint8_t modified);
