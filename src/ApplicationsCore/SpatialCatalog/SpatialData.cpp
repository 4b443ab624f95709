/*
 * Translates the shared parts of a catalog record to and from XML attributes, and builds the path
 * of its layer files. The record classes combine these helpers when they write their item element
 * and when the loader fills them. Writing and reading mirror each other: attribute names and the
 * choice of domain ids must agree on both sides. Reading is tolerant, so an absent attribute
 * leaves its field as it was, and a number or defined type is replaced only as a whole. Values
 * still invalid afterwards can be filled from the defaults through CompleteFrom.
 */
#include "SpatialCatalog/SpatialData.hpp"

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialData";

// Lets the writers put out the unit attribute even for a number or extent that has no unit.
const char* DomainIdOf(const UnitOfMeasure* unit)
{
    return unit != nullptr ? unit->GetDomainId().c_str() : "";
}

bool HasLayerFiles(std::uint8_t type)
{
    // These are the types whose mask in LayerFilesMask is 0. The two lists have to change
    // together, or a record would name files the loader does not expect, or leave out the name of
    // files it does.
    return type != ITEM_TYPE_AB_LINE && type != ITEM_TYPE_HEADLAND && type != ITEM_TYPE_CIRCLE_TRACK;
}
}  // namespace

SpatialData::SpatialData(std::uint8_t type, std::uint8_t isModified) : itemType(type), modified(isModified) {}

SpatialData::~SpatialData() = default;

void SpatialData::AddCommonAttributes(QBXMLWRTRElement* itemElement) const
{
    if (itemElement == nullptr) {
        NRV_ASSERT(itemElement != nullptr, kSource);
        return;
    }
    itemElement->AddAttribute("lastModified", DateTimeToText(lastModified).c_str());
    itemElement->AddAttribute("sourceNode", ERIDToText(sourceNode, true).c_str());
    itemElement->AddAttribute("erid", ERIDToText(erid, true).c_str());
    // Stopping here leaves out both attributes below; ReadCommonAttributes then finds neither, and
    // the record keeps its initial geometry type and file name.
    if (!HasLayerFiles(itemType))
        return;
    itemElement->AddAttribute("spatialGeometryType", GeometryTypeToText(spatialGeometryType));
    itemElement->AddAttribute("fileName", fileName.c_str());
}

bool SpatialData::AddMBRElement(QBXMLWRTRElement* itemElement) const
{
    QBXMLWRTRElement element;
    // A result of 0 means the child was opened. Otherwise there is nothing to close, and the
    // caller learns that the rectangle is missing.
    if (itemElement == nullptr || itemElement->AddChildElement("spatial:MBR", &element) != 0)
        return false;
    element.AddAttribute("uomSource", DomainIdOf(MBR.GetUnitOfMeasure()));
    element.AddAttribute("north", NumberToText(MBR.GetNorth()).c_str());
    element.AddAttribute("south", NumberToText(MBR.GetSouth()).c_str());
    element.AddAttribute("east", NumberToText(MBR.GetEast()).c_str());
    element.AddAttribute("west", NumberToText(MBR.GetWest()).c_str());
    element.Close();
    return true;
}

void SpatialData::AddNumberAttributes(QBXMLWRTRElement* element, const VariableNumber& number)
{
    if (element == nullptr)
        return;
    const Representation* representation = number.GetRepresentation();
    // The number goes out in its source unit, without conversion: value, unit and representation
    // are the three parts from which ReadNumberAttributes rebuilds it.
    element->AddAttribute("value", NumberToText(number.GetSourceValue()).c_str());
    element->AddAttribute("sourceUOM", DomainIdOf(number.GetSourceUnitOfMeasure()));
    element->AddAttribute("variableRepresentation",
                          representation != nullptr ? representation->GetDomainId().c_str() : "");
}

void SpatialData::AddDefinedTypeAttributes(QBXMLWRTRElement* element, const DefinedTypeValue& value)
{
    if (element == nullptr)
        return;
    const EnumerationMember* member = value.GetEnumerationMember();
    const Representation* representation = value.GetRepresentation();
    // The member is stored by its domain id, not its number, because ReadDefinedTypeAttributes
    // looks it up by name.
    element->AddAttribute("value", member != nullptr ? member->GetDomainId().c_str() : "");
    element->AddAttribute("definedTypeRepresentation",
                          representation != nullptr ? representation->GetDomainId().c_str() : "");
}

void SpatialData::AddNumberElement(QBXMLWRTRElement* parent, const char* name, const VariableNumber& number)
{
    QBXMLWRTRElement element;
    // The caller gets no sign of a skipped child, unlike with AddMBRElement.
    if (parent == nullptr || parent->AddChildElement(name, &element) != 0)
        return;
    AddNumberAttributes(&element, number);
    element.Close();
}

void SpatialData::AddDefinedTypeElement(QBXMLWRTRElement* parent, const char* name, const DefinedTypeValue& value)
{
    QBXMLWRTRElement element;
    if (parent == nullptr || parent->AddChildElement(name, &element) != 0)
        return;
    AddDefinedTypeAttributes(&element, value);
    element.Close();
}

void SpatialData::AddLatLonElement(QBXMLWRTRElement* parent, const char* name, double latitude, double longitude)
{
    QBXMLWRTRElement element;
    if (parent == nullptr || parent->AddChildElement(name, &element) != 0)
        return;
    element.AddAttribute("latitude", NumberToText(latitude).c_str());
    element.AddAttribute("longitude", NumberToText(longitude).c_str());
    element.Close();
}

// Fills only what the item element states. The item type, the modified flag and the field id are
// not read here, so they have to come from whoever creates the record.
void SpatialData::ReadCommonAttributes(const XMLPatternNode* itemElement)
{
    if (const char* text = BDC_AttributeText(itemElement, "lastModified"))
        DateTimeFromText(text, lastModified);
    if (const char* text = BDC_AttributeText(itemElement, "sourceNode"))
        sourceNode = ERIDFromText(text);
    // Needed before the record goes into a SpatialDataCollection, which files it under this id.
    if (const char* text = BDC_AttributeText(itemElement, "erid"))
        erid = ERIDFromText(text);
    if (const char* text = BDC_AttributeText(itemElement, "spatialGeometryType"))
        spatialGeometryType = GeometryTypeFromText(text);
    if (const char* text = BDC_AttributeText(itemElement, "fileName"))
        fileName = text;
}

void SpatialData::ReadMBR(const XMLPatternNode* element)
{
    // The unit goes in ahead of the edges, which the file states in that unit. If it is not found,
    // the extent keeps the unit it has.
    if (UnitOfMeasure* unit = FindUnit(BDC_AttributeText(element, "uomSource")))
        MBR.SetUnitOfMeasure(unit);
    if (const char* text = BDC_AttributeText(element, "north"))
        MBR.SetNorth(NumberFromText(text));
    if (const char* text = BDC_AttributeText(element, "south"))
        MBR.SetSouth(NumberFromText(text));
    if (const char* text = BDC_AttributeText(element, "east"))
        MBR.SetEast(NumberFromText(text));
    if (const char* text = BDC_AttributeText(element, "west"))
        MBR.SetWest(NumberFromText(text));
}

void SpatialData::ReadNumberAttributes(const XMLPatternNode* element, VariableNumber& number)
{
    const UnitOfMeasure* unit = FindUnit(BDC_AttributeText(element, "sourceUOM"));
    const Representation* representation = FindRepresentation(BDC_AttributeText(element, "variableRepresentation"));
    // Both lookups must succeed, since a value means nothing without its unit and representation;
    // FindUnit and FindRepresentation also give null for an absent attribute.
    if (unit == nullptr || representation == nullptr)
        return;
    // Set on a copy: a unit that does not fit the representation must not
    // leave the number half changed.
    VariableNumber read(number);
    if (read.SetValueWithUnitId(representation->GetDomainTag(), unit->GetDomainId(),
                                NumberFromText(BDC_AttributeText(element, "value"))) == SC_SUCCESS)
        number = read;
}

void SpatialData::ReadDefinedTypeAttributes(const XMLPatternNode* element, DefinedTypeValue& value)
{
    const char* representationId = BDC_AttributeText(element, "definedTypeRepresentation");
    // This test also catches an absent attribute, so representationId is not null when it reaches
    // SetValueByName.
    if (FindRepresentation(representationId) == nullptr)
        return;
    const char* memberId = BDC_AttributeText(element, "value");
    // Tried on a copy, as for numbers: a member that the representation does not know leaves the
    // old value whole.
    DefinedTypeValue read(value);
    if (read.SetValueByName(representationId, memberId != nullptr ? memberId : "") == SC_SUCCESS)
        value = read;
}

void SpatialData::ReadBoolAttribute(const XMLPatternNode* element, const char* name, std::uint8_t& flag)
{
    // Stores exactly 0 or 1, whatever the flag byte held before.
    if (const char* text = BDC_AttributeText(element, name))
        flag = BoolFromText(text) ? 1 : 0;
}

void SpatialData::ReadLatLonAttributes(const XMLPatternNode* element, double& latitude, double& longitude)
{
    // The two are independent: an element with only a latitude changes the latitude and keeps the
    // old longitude.
    if (const char* text = BDC_AttributeText(element, "latitude"))
        latitude = NumberFromText(text);
    if (const char* text = BDC_AttributeText(element, "longitude"))
        longitude = NumberFromText(text);
}

VariableNumber SpatialData::DefaultNumber(std::uint32_t representationTag, const char* unitId)
{
    VariableNumber number;
    // The status is not needed here: a failed call shows as an invalid number, which CompleteValue
    // detects with IsValid.
    number.SetValueWithUnitId(representationTag, unitId, 0.0);
    return number;
}

DefinedTypeValue SpatialData::DefaultDefinedType(std::uint32_t representationTag, std::uint32_t member)
{
    DefinedTypeValue value;
    value.SetValue(representationTag, member);
    return value;
}

UnitOfMeasure* SpatialData::FindUnit(const char* domainId)
{
    UnitSystemManager* units = UnitSystemManager::GetManager();
    // The null tests come first, so the manager is not asked with a null id. A missing manager
    // looks the same as an unknown id, and callers need only one test.
    return domainId != nullptr && units != nullptr ? units->FindUnitOfMeasure(domainId) : nullptr;
}

Representation* SpatialData::FindRepresentation(const char* domainId)
{
    RepresentationManager* representations = RepresentationManager::GetManager();
    return domainId != nullptr && representations != nullptr ? representations->FindRepresentationById(domainId)
                                                             : nullptr;
}

// Joins the parts with single backslashes. Folder "D:\cat", a field whose id text is F and
// fileName "B7" give "D:\cat\F\B7"; without a field the result is "D:\cat\B7". The caller adds an
// extension from LayerFileExtensions.
std::string SpatialData::GetLayerFileStem(const std::string& catalogFolder) const
{
    std::string stem = catalogFolder;
    // The empty test must stay in front, because back() on an empty string is undefined. A folder
    // that already ends in a backslash does not get a second one.
    if (stem.empty() || stem.back() != '\\')
        stem += '\\';
    if (!fieldId.IsUndefined())
        stem += ERIDToText(fieldId, false) + '\\';
    return stem + fileName;
}

namespace {
constexpr std::uint8_t kSpatialCatalogGlobalId[16] = {0x9C, 0x91, 0x6D, 0xC8, 0x4C, 0x4B, 0x75, 0x4F,
                                                      0xCC, 0x6F, 0xE2, 0xB9, 0x4E, 0xAB, 0xFC, 0xA2};
}  // namespace

// A const object at namespace scope is private to its source file by default; the extern
// declaration in the header is what makes this one visible elsewhere.
const BDC_ERID SpatialCatalogGlobalId(kSpatialCatalogGlobalId);
