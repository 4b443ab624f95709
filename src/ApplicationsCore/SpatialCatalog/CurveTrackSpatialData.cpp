/*
 * Builds a curve track record with default shifts and reference point, and writes it as a
 * CurvedTrackLine element. Attributes are read by the common reader alone, since the four numbers
 * are written as child elements and not as attributes.
 */
#include "SpatialCatalog/CurveTrackSpatialData.hpp"

#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

CurveTrackSpatialData::CurveTrackSpatialData(std::uint8_t isModified)
    : RemovableMediaSpatialData(ITEM_TYPE_CURVE_TRACK, isModified),
      eastShift(DefaultNumber(127, "cm")),
      northShift(DefaultNumber(128, "cm")),
      referenceLatitude(DefaultNumber(76, "arcdeg")),
      referenceLongitude(DefaultNumber(77, "arcdeg"))
{
}

bool CurveTrackSpatialData::WriteXML(QBXMLWRTRElement* parent) const
{
    QBXMLWRTRElement item;
    // The null test comes first, so a null parent is never dereferenced. A nonzero result of
    // AddChildElement means failure, and the item is then left unfilled.
    if (parent == nullptr || parent->AddChildElement("CurvedTrackLine", &item) != 0)
        return false;
    AddCommonAttributes(&item);
    AddMBRElement(&item);
    AddNumberElement(&item, "nrvscbase:vrEastShiftComponent", eastShift);
    AddNumberElement(&item, "nrvscbase:vrNorthShiftComponent", northShift);
    AddNumberElement(&item, "nrvscbase:vrReferenceLatitude", referenceLatitude);
    AddNumberElement(&item, "nrvscbase:vrReferenceLongitude", referenceLongitude);
    item.Close();
    return true;
}

void CurveTrackSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
}

bool CurveTrackSpatialData::CompleteValues()
{
    // The temporary record supplies the constructor's numbers, which keeps the defaults in one
    // place. A number added to the record has to be listed here too.
    return CompleteFrom(*this, CurveTrackSpatialData(0), &CurveTrackSpatialData::eastShift,
                        &CurveTrackSpatialData::northShift, &CurveTrackSpatialData::referenceLatitude,
                        &CurveTrackSpatialData::referenceLongitude);
}
