#include "SpatialCatalog/CircleTrackSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

CircleTrackSpatialData::CircleTrackSpatialData(std::uint8_t isModified)
    : RemovableMediaSpatialData(ITEM_TYPE_CIRCLE_TRACK, isModified),
      radiusOffset(DefaultNumber(138, "cm")),
      radialHeading(DefaultNumber(139, "arcdeg")),
      radialShift(DefaultNumber(140, "cm")),
      saveMethod(DefaultDefinedType(1017, 5087))
{
}

bool CircleTrackSpatialData::WriteXML(QBXMLWRTRElement* parent) const
{
    QBXMLWRTRElement item;
    if (parent == nullptr || parent->AddChildElement("CircleTrack", &item) != 0)
        return false;
    AddCommonAttributes(&item);
    item.AddAttribute("name", name.c_str());
    item.AddAttribute("active", BoolToText(active != 0));
    AddDefinedTypeElement(&item, "nrvscbase:dtCircleSaveMethod", saveMethod);
    AddLatLonElement(&item, "nrvscbase:CenterPoint", centerLatitude, centerLongitude);
    AddNumberElement(&item, "nrvscbase:vrRadiusOffset", radiusOffset);
    AddNumberElement(&item, "nrvscbase:vrRadialHeading", radialHeading);
    AddNumberElement(&item, "nrvscbase:vrRadialShift", radialShift);
    item.Close();
    return true;
}

void CircleTrackSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
    ReadStringAttribute(itemElement, "name", name);
    ReadBoolAttribute(itemElement, "active", active);
}

bool CircleTrackSpatialData::CompleteValues()
{
    return CompleteFrom(*this, CircleTrackSpatialData(0), &CircleTrackSpatialData::radiusOffset,
                        &CircleTrackSpatialData::radialHeading, &CircleTrackSpatialData::radialShift,
                        &CircleTrackSpatialData::saveMethod);
}
