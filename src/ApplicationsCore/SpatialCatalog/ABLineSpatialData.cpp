#include "SpatialCatalog/ABLineSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

ABLineSpatialData::ABLineSpatialData(std::uint8_t isModified)
    : RemovableMediaSpatialData(ITEM_TYPE_AB_LINE, isModified),
      heading(DefaultNumber(3, "arcdeg")),
      saveMethod(DefaultDefinedType(1005, 5013)),
      eastShift(DefaultNumber(127, "cm")),
      northShift(DefaultNumber(128, "cm"))
{
}

bool ABLineSpatialData::WriteXML(QBXMLWRTRElement* parent) const
{
    QBXMLWRTRElement item;
    if (parent == nullptr || parent->AddChildElement("ABLine", &item) != 0)
        return false;
    AddCommonAttributes(&item);
    item.AddAttribute("name", name.c_str());
    item.AddAttribute("active", BoolToText(active != 0));
    AddLatLonElement(&item, "nrvscbase:APoint", aLatitude, aLongitude);
    AddLatLonElement(&item, "nrvscbase:BPoint", bLatitude, bLongitude);
    AddNumberElement(&item, "nrvscbase:vrABLineHeading", heading);
    AddDefinedTypeElement(&item, "nrvscbase:dtABLineSaveMethod", saveMethod);
    AddNumberElement(&item, "nrvscbase:vrABLineEastShiftComponent", eastShift);
    AddNumberElement(&item, "nrvscbase:vrABLineNorthShiftComponent", northShift);
    item.Close();
    return true;
}

void ABLineSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
    ReadStringAttribute(itemElement, "name", name);
    ReadBoolAttribute(itemElement, "active", active);
}

bool ABLineSpatialData::CompleteValues()
{
    return CompleteFrom(*this, ABLineSpatialData(0), &ABLineSpatialData::heading,
                        &ABLineSpatialData::saveMethod, &ABLineSpatialData::eastShift,
                        &ABLineSpatialData::northShift);
}
