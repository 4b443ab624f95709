/*
 * Fills a variety locator record from the elements of a catalog file: the common attributes, the
 * data plane id and the table from alias to crop input. WriteXML returns false without touching
 * the parent element.
 */
#include "SpatialCatalog/VarietyLocatorSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

VarietyLocatorSpatialData::VarietyLocatorSpatialData() : RemovableMediaSpatialData(ITEM_TYPE_VARIETY_LOCATOR, 1) {}

bool VarietyLocatorSpatialData::WriteXML(QBXMLWRTRElement* /*parent*/) const
{
    return false;
}

void VarietyLocatorSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
}

void VarietyLocatorSpatialData::ReadDataValue(const XMLPatternNode* element)
{
    ReadStringAttribute(element, "dataPlaneID", dataPlaneID);
}

void VarietyLocatorSpatialData::ReadCropInputAlias(const XMLPatternNode* element)
{
    const BDC_ERID cropInput = ERIDFromText(BDC_AttributeText(element, "eridCropInputRef"));
    // The layer's alias column holds bytes.
    const std::uint32_t alias = UIntFromText(BDC_AttributeText(element, "cropInputAlias")) & 0xFFu;
    // emplace leaves an existing entry alone. An alias of 261 is masked to 5, so it is dropped if
    // 5 is already in the table.
    cropInputAliases.emplace(alias, cropInput);
}
