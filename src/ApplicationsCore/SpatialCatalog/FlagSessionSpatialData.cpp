/*
 * Writes a flag session record as a FlagSessionLayer element and reads the same attributes back.
 * Ids and the flag mode pass through the shared text functions in both directions, so the two
 * methods must keep the same attribute names.
 */
#include "SpatialCatalog/FlagSessionSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

FlagSessionSpatialData::FlagSessionSpatialData(std::uint8_t isModified)
    : RemovableMediaSpatialData(ITEM_TYPE_FLAG_SESSION, isModified)
{
}

bool FlagSessionSpatialData::WriteXML(QBXMLWRTRElement* parent) const
{
    QBXMLWRTRElement item;
    if (parent == nullptr || parent->AddChildElement("FlagSessionLayer", &item) != 0)
        return false;
    AddCommonAttributes(&item);
    item.AddAttribute("eridFlagTypeRef", ERIDToText(flagTypeRef, true).c_str());
    item.AddAttribute("session", ERIDToText(session, true).c_str());
    item.AddAttribute("flagMode", FlagModeToText(flagMode));
    // An empty id is left out altogether and not written as an empty attribute.
    if (!widthDataPlaneID.empty())
        item.AddAttribute("widthDataPlaneID", widthDataPlaneID.c_str());
    AddMBRElement(&item);
    item.Close();
    return true;
}

void FlagSessionSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
    // A missing attribute leaves the field as it was. For the mode this differs from unknown text:
    // without flagMode a new record stays at 0, point, while a text such as "spot" gives 2, area.
    if (const char* text = BDC_AttributeText(itemElement, "eridFlagTypeRef"))
        flagTypeRef = ERIDFromText(text);
    if (const char* text = BDC_AttributeText(itemElement, "session"))
        session = ERIDFromText(text);
    if (const char* text = BDC_AttributeText(itemElement, "flagMode"))
        flagMode = FlagModeFromText(text);
    ReadStringAttribute(itemElement, "widthDataPlaneID", widthDataPlaneID);
}
