/*
 * Collects a prescription record from several catalog elements: the item itself gives the name,
 * the data value element the units and representation, and further elements the crop input and the
 * code table. Each element has its own read method, and ReadValueLookup adds one table entry per
 * call. The four fallback rates start from the same default number and unit.
 */
#include "SpatialCatalog/PrescriptionSpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

PrescriptionSpatialData::PrescriptionSpatialData()
    : RemovableMediaSpatialData(ITEM_TYPE_PRESCRIPTION, 1),
      outOfFieldRate(DefaultNumber(31, "l1ha-1")),
      lossOfGPSRate(DefaultNumber(31, "l1ha-1")),
      minimumRate(DefaultNumber(31, "l1ha-1")),
      maximumRate(DefaultNumber(31, "l1ha-1"))
{
}

bool PrescriptionSpatialData::WriteXML(QBXMLWRTRElement* /*parent*/) const
{
    // False is also what the writable records return on failure, so a caller can't tell the two
    // cases apart by the result.
    return false;
}

void PrescriptionSpatialData::ReadItemAttributes(const XMLPatternNode* itemElement)
{
    ReadCommonAttributes(itemElement);
    ReadStringAttribute(itemElement, "name", name);
}

void PrescriptionSpatialData::ReadDataValue(const XMLPatternNode* element)
{
    ReadStringAttribute(element, "dataPlaneID", dataPlaneID);
    // Units and representation are assigned without a presence test, so a later data value element
    // replaces what an earlier one set.
    sourceUnit = FindUnit(BDC_AttributeText(element, "sourceUOM"));
    targetUnit = FindUnit(BDC_AttributeText(element, "targetUOM"));
    representation = FindRepresentation(BDC_AttributeText(element, "variableRepresentation"));
}

void PrescriptionSpatialData::ReadCropInputRef(const XMLPatternNode* element)
{
    // A missing attribute arrives as null, which ERIDFromText turns into a default id.
    cropInputRef = ERIDFromText(BDC_AttributeText(element, "eridRef"));
}

void PrescriptionSpatialData::ReadValueLookup(const XMLPatternNode* element)
{
    const char* value = BDC_AttributeText(element, "value");
    const char* encoded = BDC_AttributeText(element, "encodedValue");
    // An entry needs both attributes. Code "3" with value "12.5" stores 3 -> 12.5, and a later
    // pair for code 3 changes nothing, because emplace does not overwrite.
    if (value != nullptr && encoded != nullptr)
        valueLookup.emplace(static_cast<std::uint8_t>(UIntFromText(encoded)), NumberFromText(value));
}

bool PrescriptionSpatialData::CompleteValues()
{
    return CompleteFrom(*this, PrescriptionSpatialData(), &PrescriptionSpatialData::outOfFieldRate,
                        &PrescriptionSpatialData::lossOfGPSRate, &PrescriptionSpatialData::minimumRate,
                        &PrescriptionSpatialData::maximumRate);
}
