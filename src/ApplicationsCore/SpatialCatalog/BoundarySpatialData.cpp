#include "SpatialCatalog/BoundarySpatialData.hpp"

#include <cstdio>

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "FileSystem/FSFiles.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

BoundarySpatialData::BoundarySpatialData(std::uint8_t isModified)
    : RemovableMediaSpatialData(ITEM_TYPE_BOUNDARY, isModified)
{
}

bool BoundarySpatialData::WriteXML(QBXMLWRTRElement* parent) const
{
    QBXMLWRTRElement item;
    if (parent == nullptr || parent->AddChildElement("Boundary", &item) != 0)
        return false;
    AddCommonAttributes(&item);
    AddMBRElement(&item);
    for (const auto& [id, entry] : boundaryNames) {
        QBXMLWRTRElement pair;
        if (item.AddChildElement("NameIDPair", &pair) != 0)
            continue;
        pair.AddAttribute("Name", entry.name.c_str());
        pair.AddAttribute("passable", BoolToText(entry.passable != 0));
        pair.AddAttribute("useDrivenHeadland", BoolToText(entry.useDrivenHeadland != 0));
        pair.AddUIntAttribute("ID", id);
        pair.Close();
    }
    for (const auto& [id, headland] : headlandRefs) {
        QBXMLWRTRElement lookup;
        if (item.AddChildElement("HeadlandLookup", &lookup) != 0)
            continue;
        lookup.AddUIntAttribute("ID", id);
        lookup.AddAttribute("eridRef", ERIDToText(headland, true).c_str());
        lookup.Close();
    }
    item.Close();
    return true;
}

void BoundarySpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
}

void BoundarySpatialData::ReadNameIDPair(const XMLPatternNode* element)
{
    BoundaryNameEntry entry;
    ReadStringAttribute(element, "Name", entry.name);
    ReadBoolAttribute(element, "passable", entry.passable);
    ReadBoolAttribute(element, "useDrivenHeadland", entry.useDrivenHeadland);
    if (const char* id = BDC_AttributeText(element, "ID"))
        boundaryNames[static_cast<std::uint8_t>(UIntFromText(id))] = entry;
}

void BoundarySpatialData::ReadHeadlandLookup(const XMLPatternNode* element)
{
    const BDC_ERID headland = ERIDFromText(BDC_AttributeText(element, "eridRef"));
    if (const char* id = BDC_AttributeText(element, "ID"))
        headlandRefs[static_cast<std::uint8_t>(UIntFromText(id))] = headland;
}

bool BoundarySpatialData::CreateBoundaryDataFile(const std::string& catalogFolder, std::int32_t schemaMajor,
                                                 std::int32_t schemaMinor) const
{
    if (schemaMajor != 1 || schemaMinor != 0 || !IsLayerFileStem(fileName))
        return false;
    const std::string stem = GetLayerFileStem(catalogFolder);
    const std::string path = stem + LayerFileExtensions[1];
    if (std::FILE* existing = FSOpenFile(path.c_str(), "rb")) {
        std::fclose(existing);
        return false;
    }
    std::FILE* created = FSOpenFile(path.c_str(), "wb");
    if (created == nullptr)
        return false;
    std::fclose(created);

    ColumnWriter writer;
    bool written = writer.Open(stem, false) == 0;
    for (const char* column : {"BoundaryType", "BoundaryNameID"})
        written = written && writer.AddColumn(column, kColumnTypeU8) == 0 && writer.WriteValue(0) == 0;
    // Closed whatever happened: the writer holds the columns until then.
    const bool closed = writer.Close() == 0;
    return written && closed;
}
