#include "SpatialCatalog/ABCurveSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

ABCurveSpatialData::ABCurveSpatialData(std::uint8_t isModified)
    : RemovableMediaSpatialData(ITEM_TYPE_AB_CURVE, isModified),
      eastShift(DefaultNumber(127, "cm")),
      northShift(DefaultNumber(128, "cm")),
      aLatitude(DefaultNumber(76, "arcdeg")),
      aLongitude(DefaultNumber(77, "arcdeg")),
      bLatitude(DefaultNumber(76, "arcdeg")),
      bLongitude(DefaultNumber(77, "arcdeg")),
      heading(DefaultNumber(73, "arcdeg"))
{
}

void ABCurveSpatialData::AddPointElement(QBXMLWRTRElement* parent, const char* name, const VariableNumber& latitude,
                                         const VariableNumber& longitude)
{
    QBXMLWRTRElement point;
    if (parent->AddChildElement(name, &point) != 0)
        return;
    AddNumberElement(&point, "spatial:vrLatitude", latitude);
    AddNumberElement(&point, "spatial:vrLongitude", longitude);
    point.Close();
}

bool ABCurveSpatialData::WriteXML(QBXMLWRTRElement* parent) const
{
    QBXMLWRTRElement item;
    if (parent == nullptr || parent->AddChildElement("ABCurve", &item) != 0)
        return false;
    AddCommonAttributes(&item);
    item.AddAttribute("name", name.c_str());
    item.AddAttribute("numberOfSegments", UIntToText(numberOfSegments).c_str());
    AddMBRElement(&item);
    AddNumberElement(&item, "nrvscbase:vrEastShiftComponent", eastShift);
    AddNumberElement(&item, "nrvscbase:vrNorthShiftComponent", northShift);
    AddPointElement(&item, "nrvscbase:APoint", aLatitude, aLongitude);
    AddPointElement(&item, "nrvscbase:BPoint", bLatitude, bLongitude);
    AddNumberElement(&item, "nrvscbase:vrHeading", heading);
    item.Close();
    return true;
}

void ABCurveSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
    ReadStringAttribute(itemElement, "name", name);
    if (const char* text = BDC_AttributeText(itemElement, "numberOfSegments"))
        numberOfSegments = UIntFromText(text);
}

bool ABCurveSpatialData::CompleteValues()
{
    return CompleteFrom(*this, ABCurveSpatialData(0), &ABCurveSpatialData::eastShift,
                        &ABCurveSpatialData::northShift, &ABCurveSpatialData::aLatitude,
                        &ABCurveSpatialData::aLongitude, &ABCurveSpatialData::bLatitude,
                        &ABCurveSpatialData::bLongitude, &ABCurveSpatialData::heading);
}
