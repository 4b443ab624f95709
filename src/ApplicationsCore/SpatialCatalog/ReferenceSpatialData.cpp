/*
 * Fills a reference layer record from the catalog: the item element gives the common attributes
 * and the name, the data value element the plane id, target unit and representation. WriteXML
 * refuses every call without looking at the parent.
 */
#include "SpatialCatalog/ReferenceSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"

ReferenceSpatialData::ReferenceSpatialData() : RemovableMediaSpatialData(ITEM_TYPE_REFERENCE, 1) {}

bool ReferenceSpatialData::WriteXML(QBXMLWRTRElement* /*parent*/) const
{
    return false;
}

void ReferenceSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
    ReadStringAttribute(itemElement, "name", name);
}

void ReferenceSpatialData::ReadDataValue(const XMLPatternNode* element)
{
    ReadStringAttribute(element, "dataPlaneID", dataPlaneID);
    targetUnit = FindUnit(BDC_AttributeText(element, "targetUOM"));
    representation = FindRepresentation(BDC_AttributeText(element, "variableRepresentation"));
}
