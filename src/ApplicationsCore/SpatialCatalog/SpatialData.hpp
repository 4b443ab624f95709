#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "SpatialLibrary/Extent.hpp"

class DefinedTypeValue;
class QBXMLWRTRElement;
class Representation;
class SpatialItem;
class UnitOfMeasure;
class VariableNumber;
class XMLPatternNode;

// Catalog item types: the same numbers in the catalog, its files and its records.
enum SpatialItemType : std::uint8_t {
    ITEM_TYPE_PRESCRIPTION = 0,
    ITEM_TYPE_VARIETY_LOCATOR = 1,
    ITEM_TYPE_REFERENCE = 2,
    ITEM_TYPE_AB_LINE = 3,
    ITEM_TYPE_CURVE_TRACK = 4,
    ITEM_TYPE_HEADLAND = 5,
    ITEM_TYPE_BOUNDARY = 6,
    ITEM_TYPE_FLAG_SESSION = 7,
    ITEM_TYPE_CIRCLE_TRACK = 8,
    ITEM_TYPE_AB_CURVE = 9,
};
constexpr std::uint8_t TypeCount = 10;

// Geometry of an item's layer.
enum SpatialGeometryType : std::int32_t {
    GEOMETRY_POINT = 0,
    GEOMETRY_LINE = 1,
    GEOMETRY_POLYGON = 2,
    GEOMETRY_RASTER_GRID = 3,
};

// Which layer files an item type has: bit 0 the shape file, bit 1 the
// attribute file, in the order of LayerFileExtensions. The catalog loader
// expects exactly these files beside a record.
struct LayerFilesMaskEntry {
    std::uint8_t itemType;
    std::uint8_t mask;
};
inline constexpr std::array<LayerFilesMaskEntry, TypeCount> LayerFilesMask{{
    {ITEM_TYPE_PRESCRIPTION, 3},
    {ITEM_TYPE_VARIETY_LOCATOR, 3},
    {ITEM_TYPE_REFERENCE, 3},
    {ITEM_TYPE_AB_LINE, 0},
    {ITEM_TYPE_CURVE_TRACK, 1},
    {ITEM_TYPE_HEADLAND, 0},
    {ITEM_TYPE_BOUNDARY, 3},
    {ITEM_TYPE_FLAG_SESSION, 1},
    {ITEM_TYPE_CIRCLE_TRACK, 0},
    {ITEM_TYPE_AB_CURVE, 1},
}};
inline constexpr std::array<const char*, 2> LayerFileExtensions{".fdShape", ".fdData"};

// The field id of records kept outside any field folder: their layer files
// lie in the folder of the catalog file they were read from.
extern const BDC_ERID SpatialCatalogGlobalId;

// The data record of one catalog item: what the catalog file stores about
// it and the stem of its layer files. Each item type has its own record
// class, which writes its own item element into a catalog file and is filled
// from the elements the catalog loader matches.
class SpatialData {
public:
    SpatialData(std::uint8_t type, std::uint8_t isModified);
    virtual ~SpatialData();
    SpatialData(const SpatialData&) = default;
    SpatialData& operator=(const SpatialData&) = default;

    // Appends the item element under the parent; true when it was written.
    virtual bool WriteXML(QBXMLWRTRElement* parent) const = 0;
    // The attributes of the item element (common and the type's own), read
    // when the loader creates the record.
    virtual void ReadItemAttributes(const XMLPatternNode* itemElement) = 0;
    // Gives every number and defined type that the file left out, or could
    // not give, the record's default; false when a default cannot be had
    // either (the loaded catalogues lack its representation or unit), and a
    // writer would then stop at the value.
    virtual bool CompleteValues() { return true; }

    // "lastModified", "sourceNode", "erid", and except for the types without
    // layer files "spatialGeometryType" and "fileName".
    void AddCommonAttributes(QBXMLWRTRElement* itemElement) const;
    // The rectangle as a "spatial:MBR" child; false when it could not be opened.
    bool AddMBRElement(QBXMLWRTRElement* itemElement) const;
    static void AddNumberAttributes(QBXMLWRTRElement* element, const VariableNumber& number);
    static void AddDefinedTypeAttributes(QBXMLWRTRElement* element, const DefinedTypeValue& value);
    // Opens the child, writes one of the two shapes above into it and closes
    // it; a child that cannot be opened is skipped.
    static void AddNumberElement(QBXMLWRTRElement* parent, const char* name, const VariableNumber& number);
    static void AddDefinedTypeElement(QBXMLWRTRElement* parent, const char* name, const DefinedTypeValue& value);
    // A child with "latitude" and "longitude" as numbers.
    static void AddLatLonElement(QBXMLWRTRElement* parent, const char* name, double latitude, double longitude);

    // Each attribute only when present.
    void ReadCommonAttributes(const XMLPatternNode* itemElement);
    void ReadMBR(const XMLPatternNode* element);
    // A value whose unit or representation is unknown keeps what it held.
    static void ReadNumberAttributes(const XMLPatternNode* element, VariableNumber& number);
    static void ReadDefinedTypeAttributes(const XMLPatternNode* element, DefinedTypeValue& value);
    // A boolean attribute into a flag byte, only when present.
    static void ReadBoolAttribute(const XMLPatternNode* element, const char* name, std::uint8_t& flag);
    // "latitude" and "longitude", each only when present.
    static void ReadLatLonAttributes(const XMLPatternNode* element, double& latitude, double& longitude);

    // A record's default value: 0.0 in the unit, or the member. A tag or unit
    // that the loaded catalogues lack is an installation fault; the value then
    // stays invalid.
    static VariableNumber DefaultNumber(std::uint32_t representationTag, const char* unitId);
    static DefinedTypeValue DefaultDefinedType(std::uint32_t representationTag, std::uint32_t member);

    // Looked up by domain id; null when absent or unknown.
    static UnitOfMeasure* FindUnit(const char* domainId);
    static Representation* FindRepresentation(const char* domainId);

    // The layer files' path without extension: the catalog folder, the field
    // id (left out for the all-zero field) and fileName.
    std::string GetLayerFileStem(const std::string& catalogFolder) const;

    std::string fileName;
    std::string layerFolder;
    BDC_ERID erid;
    BDC_ERID fieldId;
    BDC_ERID sourceNode;
    DateTime lastModified;
    std::uint8_t itemType;
    std::uint8_t modified;
    std::int32_t spatialGeometryType = GEOMETRY_POINT;
    Extent MBR;
    // The item that wraps this record, not owned; the item clears it.
    SpatialItem* SharedCopy = nullptr;

protected:
    // CompleteValues of a record type: each of the fields that is not valid
    // takes the value of a freshly made record; true when all are valid.
    template <class Record, class... Values>
    static bool CompleteFrom(Record& record, const Record& defaults, Values Record::*... fields)
    {
        bool complete = true;
        ((complete = CompleteValue(record.*fields, defaults.*fields) && complete), ...);
        return complete;
    }

private:
    template <class Value>
    static bool CompleteValue(Value& value, const Value& fallback)
    {
        if (!value.IsValid())
            value = fallback;
        return value.IsValid();
    }
};
