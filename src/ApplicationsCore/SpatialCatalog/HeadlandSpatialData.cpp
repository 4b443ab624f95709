/*
 * Writes a headland record as a HeadLand element and reads its attributes back. The name and the
 * two flags are attributes, whereas the offset is a child element, so ReadItemAttributes does not
 * touch it. No MBR element is written, unlike for the records with layer files.
 */
#include "SpatialCatalog/HeadlandSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

HeadlandSpatialData::HeadlandSpatialData(std::uint8_t isModified)
    : RemovableMediaSpatialData(ITEM_TYPE_HEADLAND, isModified), headlandOffset(DefaultNumber(14, "m"))
{
}

bool HeadlandSpatialData::WriteXML(QBXMLWRTRElement* parent) const
{
    QBXMLWRTRElement item;
    if (parent == nullptr || parent->AddChildElement("HeadLand", &item) != 0)
        return false;
    AddCommonAttributes(&item);
    item.AddAttribute("name", name.c_str());
    // The flags are bytes, but the file holds only true or false: 1 and 2 are both written as
    // "true".
    item.AddAttribute("useAsTurnPredictor", BoolToText(useAsTurnPredictor != 0));
    item.AddAttribute("useDrivenExteriorHeadland", BoolToText(useDrivenExteriorHeadland != 0));
    // The one child written without a prefix; readers have always found it so.
    AddNumberElement(&item, "vrHeadlandOffset", headlandOffset);
    item.Close();
    return true;
}

void HeadlandSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
    ReadStringAttribute(itemElement, "name", name);
    ReadBoolAttribute(itemElement, "useAsTurnPredictor", useAsTurnPredictor);
    ReadBoolAttribute(itemElement, "useDrivenExteriorHeadland", useDrivenExteriorHeadland);
}

bool HeadlandSpatialData::CompleteValues()
{
    // The default offset comes from a fresh record, so it is set in the constructor alone.
    return CompleteFrom(*this, HeadlandSpatialData(0), &HeadlandSpatialData::headlandOffset);
}
