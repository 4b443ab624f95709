/*
 * Ties element paths of the catalog XML to readers that copy an element into a spatial record, and
 * makes the record object for each item type. Small templates turn a member function or a field,
 * fixed at compile time, into a plain function with one common signature, so that the rows of
 * SpatialCatalogPatterns can hold them as pointers. Each item type has one creating row, which
 * also reads the attributes of the item element. The casts are unchecked, so a row's item type,
 * its reader's Record and the class chosen in CreateSpatialData have to agree.
 */
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"

#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "SpatialCatalog/ABCurveSpatialData.hpp"
#include "SpatialCatalog/ABLineSpatialData.hpp"
#include "SpatialCatalog/BoundarySpatialData.hpp"
#include "SpatialCatalog/CircleTrackSpatialData.hpp"
#include "SpatialCatalog/CurveTrackSpatialData.hpp"
#include "SpatialCatalog/FlagSessionSpatialData.hpp"
#include "SpatialCatalog/HeadlandSpatialData.hpp"
#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/ReferenceSpatialData.hpp"
#include "SpatialCatalog/VarietyLocatorSpatialData.hpp"

namespace {

// One reader per kind of element; the table pairs each with the record type
// of its row, so the casts below always hold.
template <class Record, void (Record::*Read)(const XMLPatternNode*)>
void Element(SpatialData& record, const XMLPatternNode* element)
{
    (static_cast<Record&>(record).*Read)(element);
}

// The field is a template argument, so each use in the table is a separate function without state.
// The compiler accepts only VariableNumber members here; naming a field of another type in a row
// does not build.
template <class Record, VariableNumber Record::*Field>
void Number(SpatialData& record, const XMLPatternNode* element)
{
    SpatialData::ReadNumberAttributes(element, static_cast<Record&>(record).*Field);
}

// The counterpart of Number for DefinedTypeValue fields; the table uses it for the save methods of
// AB lines and circles.
template <class Record, DefinedTypeValue Record::*Field>
void DefinedType(SpatialData& record, const XMLPatternNode* element)
{
    SpatialData::ReadDefinedTypeAttributes(element, static_cast<Record&>(record).*Field);
}

// For points whose two coordinates are attributes of one element and are kept as plain doubles, as
// with AB lines and circle centres. AB curve points have an element for each coordinate and go
// through Number instead.
template <class Record, double Record::*Latitude, double Record::*Longitude>
void LatLon(SpatialData& record, const XMLPatternNode* element)
{
    auto& typed = static_cast<Record&>(record);
    SpatialData::ReadLatLonAttributes(element, typed.*Latitude, typed.*Longitude);
}

// ReadMBR is called on the base class, so no cast is needed and the same function serves the rows
// of seven item types.
void MBR(SpatialData& record, const XMLPatternNode* element)
{
    record.ReadMBR(element);
}

// The creating row: the element, then the item element's attributes.
template <void (*Read)(SpatialData&, const XMLPatternNode*)>
void Creating(SpatialData& record, const XMLPatternNode* element)
{
    Read(record, element);
    // The item's attributes sit one level up: for the path ending in Boundary/MBR the parent is
    // Boundary, for ABLine/APoint it is ABLine. A creating row must therefore name a direct child
    // of the item element; a deeper one, such as ABCurve/APoint/vrLatitude, would read the
    // attributes of APoint. A null element is passed on as a null parent.
    record.ReadItemAttributes(element != nullptr ? element->GetParent() : nullptr);
}

using Rx = PrescriptionSpatialData;
using Variety = VarietyLocatorSpatialData;
using Ref = ReferenceSpatialData;
using Curve = CurveTrackSpatialData;
using Bnd = BoundarySpatialData;
using Head = HeadlandSpatialData;
using Line = ABLineSpatialData;
using Circle = CircleTrackSpatialData;
using ABC = ABCurveSpatialData;

}  // namespace

// The first value of each row equals its position, 0 to 45, so a row put in the middle means
// renumbering those after it, and kSpatialCatalogPatternCount has to grow with the table. The flag
// is true in exactly the rows that use Creating, each the first row of its item type. Headlands,
// AB lines and circles have no MBR row, so a data element takes that part: vrHeadlandOffset,
// APoint and dtCircleSaveMethod. Rows 0 to 3 belong to no item type, hence -1 and no reader.
const std::array<SpatialCatalogPattern, kSpatialCatalogPatternCount> SpatialCatalogPatterns{{
    {0, "SpatialCatalog/FileSchemaVersion/FileSchemaContentVersion", -1, false, nullptr},
    {1, "SpatialCatalog/FileSchemaVersion/UnitOfMeasureVersion", -1, false, nullptr},
    {2, "SpatialCatalog/FileSchemaVersion/RepresentationSystemVersion", -1, false, nullptr},
    {3, "SpatialCatalog/SourceApp", -1, false, nullptr},
    {4, "SpatialCatalog/SpatialItems/PrescriptionLayer/MBR", ITEM_TYPE_PRESCRIPTION, true, &Creating<&MBR>},
    {5, "SpatialCatalog/SpatialItems/PrescriptionLayer/PrescriptionDataValue", ITEM_TYPE_PRESCRIPTION, false,
     &Element<Rx, &Rx::ReadDataValue>},
    {6, "SpatialCatalog/SpatialItems/PrescriptionLayer/PrescriptionDataValue/CropInputRef", ITEM_TYPE_PRESCRIPTION,
     false, &Element<Rx, &Rx::ReadCropInputRef>},
    {7, "SpatialCatalog/SpatialItems/PrescriptionLayer/PrescriptionDataValue/ValueLookup", ITEM_TYPE_PRESCRIPTION,
     false, &Element<Rx, &Rx::ReadValueLookup>},
    {8, "SpatialCatalog/SpatialItems/PrescriptionLayer/PrescriptionDataValue/OutOfFieldRate", ITEM_TYPE_PRESCRIPTION,
     false, &Number<Rx, &Rx::outOfFieldRate>},
    {9, "SpatialCatalog/SpatialItems/PrescriptionLayer/PrescriptionDataValue/LossOfGPSRate", ITEM_TYPE_PRESCRIPTION,
     false, &Number<Rx, &Rx::lossOfGPSRate>},
    {10, "SpatialCatalog/SpatialItems/PrescriptionLayer/PrescriptionDataValue/MinimumRate", ITEM_TYPE_PRESCRIPTION,
     false, &Number<Rx, &Rx::minimumRate>},
    {11, "SpatialCatalog/SpatialItems/PrescriptionLayer/PrescriptionDataValue/MaximumRate", ITEM_TYPE_PRESCRIPTION,
     false, &Number<Rx, &Rx::maximumRate>},
    {12, "SpatialCatalog/SpatialItems/VarietyLocatorLayer/MBR", ITEM_TYPE_VARIETY_LOCATOR, true, &Creating<&MBR>},
    {13, "SpatialCatalog/SpatialItems/VarietyLocatorLayer/VarietyDataValue", ITEM_TYPE_VARIETY_LOCATOR, false,
     &Element<Variety, &Variety::ReadDataValue>},
    {14, "SpatialCatalog/SpatialItems/VarietyLocatorLayer/VarietyDataValue/CropInputAlias", ITEM_TYPE_VARIETY_LOCATOR,
     false, &Element<Variety, &Variety::ReadCropInputAlias>},
    {15, "SpatialCatalog/SpatialItems/ReferenceLayer/MBR", ITEM_TYPE_REFERENCE, true, &Creating<&MBR>},
    {16, "SpatialCatalog/SpatialItems/ReferenceLayer/ReferenceDataValue", ITEM_TYPE_REFERENCE, false,
     &Element<Ref, &Ref::ReadDataValue>},
    {17, "SpatialCatalog/SpatialItems/CurvedTrackLine/MBR", ITEM_TYPE_CURVE_TRACK, true, &Creating<&MBR>},
    {18, "SpatialCatalog/SpatialItems/CurvedTrackLine/vrEastShiftComponent", ITEM_TYPE_CURVE_TRACK, false,
     &Number<Curve, &Curve::eastShift>},
    {19, "SpatialCatalog/SpatialItems/CurvedTrackLine/vrNorthShiftComponent", ITEM_TYPE_CURVE_TRACK, false,
     &Number<Curve, &Curve::northShift>},
    {20, "SpatialCatalog/SpatialItems/CurvedTrackLine/vrReferenceLatitude", ITEM_TYPE_CURVE_TRACK, false,
     &Number<Curve, &Curve::referenceLatitude>},
    {21, "SpatialCatalog/SpatialItems/CurvedTrackLine/vrReferenceLongitude", ITEM_TYPE_CURVE_TRACK, false,
     &Number<Curve, &Curve::referenceLongitude>},
    {22, "SpatialCatalog/SpatialItems/Boundary/MBR", ITEM_TYPE_BOUNDARY, true, &Creating<&MBR>},
    {23, "SpatialCatalog/SpatialItems/Boundary/NameIDPair", ITEM_TYPE_BOUNDARY, false,
     &Element<Bnd, &Bnd::ReadNameIDPair>},
    {24, "SpatialCatalog/SpatialItems/Boundary/HeadlandLookup", ITEM_TYPE_BOUNDARY, false,
     &Element<Bnd, &Bnd::ReadHeadlandLookup>},
    {25, "SpatialCatalog/SpatialItems/FlagSessionLayer/MBR", ITEM_TYPE_FLAG_SESSION, true, &Creating<&MBR>},
    {26, "SpatialCatalog/SpatialItems/HeadLand/vrHeadlandOffset", ITEM_TYPE_HEADLAND, true,
     &Creating<&Number<Head, &Head::headlandOffset>>},
    {27, "SpatialCatalog/SpatialItems/ABLine/APoint", ITEM_TYPE_AB_LINE, true,
     &Creating<&LatLon<Line, &Line::aLatitude, &Line::aLongitude>>},
    {28, "SpatialCatalog/SpatialItems/ABLine/BPoint", ITEM_TYPE_AB_LINE, false,
     &LatLon<Line, &Line::bLatitude, &Line::bLongitude>},
    {29, "SpatialCatalog/SpatialItems/ABLine/vrABLineHeading", ITEM_TYPE_AB_LINE, false, &Number<Line, &Line::heading>},
    {30, "SpatialCatalog/SpatialItems/ABLine/dtABLineSaveMethod", ITEM_TYPE_AB_LINE, false,
     &DefinedType<Line, &Line::saveMethod>},
    {31, "SpatialCatalog/SpatialItems/ABLine/vrABLineEastShiftComponent", ITEM_TYPE_AB_LINE, false,
     &Number<Line, &Line::eastShift>},
    {32, "SpatialCatalog/SpatialItems/ABLine/vrABLineNorthShiftComponent", ITEM_TYPE_AB_LINE, false,
     &Number<Line, &Line::northShift>},
    {33, "SpatialCatalog/SpatialItems/CircleTrack/dtCircleSaveMethod", ITEM_TYPE_CIRCLE_TRACK, true,
     &Creating<&DefinedType<Circle, &Circle::saveMethod>>},
    {34, "SpatialCatalog/SpatialItems/CircleTrack/CenterPoint", ITEM_TYPE_CIRCLE_TRACK, false,
     &LatLon<Circle, &Circle::centerLatitude, &Circle::centerLongitude>},
    {35, "SpatialCatalog/SpatialItems/CircleTrack/vrRadiusOffset", ITEM_TYPE_CIRCLE_TRACK, false,
     &Number<Circle, &Circle::radiusOffset>},
    {36, "SpatialCatalog/SpatialItems/CircleTrack/vrRadialHeading", ITEM_TYPE_CIRCLE_TRACK, false,
     &Number<Circle, &Circle::radialHeading>},
    {37, "SpatialCatalog/SpatialItems/CircleTrack/vrRadialShift", ITEM_TYPE_CIRCLE_TRACK, false,
     &Number<Circle, &Circle::radialShift>},
    {38, "SpatialCatalog/SpatialItems/ABCurve/MBR", ITEM_TYPE_AB_CURVE, true, &Creating<&MBR>},
    {39, "SpatialCatalog/SpatialItems/ABCurve/vrEastShiftComponent", ITEM_TYPE_AB_CURVE, false,
     &Number<ABC, &ABC::eastShift>},
    {40, "SpatialCatalog/SpatialItems/ABCurve/vrNorthShiftComponent", ITEM_TYPE_AB_CURVE, false,
     &Number<ABC, &ABC::northShift>},
    {41, "SpatialCatalog/SpatialItems/ABCurve/APoint/vrLatitude", ITEM_TYPE_AB_CURVE, false,
     &Number<ABC, &ABC::aLatitude>},
    {42, "SpatialCatalog/SpatialItems/ABCurve/APoint/vrLongitude", ITEM_TYPE_AB_CURVE, false,
     &Number<ABC, &ABC::aLongitude>},
    {43, "SpatialCatalog/SpatialItems/ABCurve/BPoint/vrLatitude", ITEM_TYPE_AB_CURVE, false,
     &Number<ABC, &ABC::bLatitude>},
    {44, "SpatialCatalog/SpatialItems/ABCurve/BPoint/vrLongitude", ITEM_TYPE_AB_CURVE, false,
     &Number<ABC, &ABC::bLongitude>},
    {45, "SpatialCatalog/SpatialItems/ABCurve/vrHeading", ITEM_TYPE_AB_CURVE, false, &Number<ABC, &ABC::heading>},
}};

// Picks the class that the unchecked casts rely on, both in the table's readers and in
// SpatialCatalogManager::Add. If ITEM_TYPE_AB_CURVE made another class, rows 38 to 45 would write
// through a wrong type. The caller owns the result.
std::unique_ptr<SpatialData> CreateSpatialData(std::uint8_t itemType, std::uint8_t modified)
{
    switch (itemType) {
    case ITEM_TYPE_PRESCRIPTION:
        // For this type and the next two the modified argument is dropped, as their records are
        // built without it.
        return std::make_unique<PrescriptionSpatialData>();
    case ITEM_TYPE_VARIETY_LOCATOR:
        return std::make_unique<VarietyLocatorSpatialData>();
    case ITEM_TYPE_REFERENCE:
        return std::make_unique<ReferenceSpatialData>();
    case ITEM_TYPE_AB_LINE:
        // From here on modified goes to the constructor; GeneralAddLayer passes 1 for a newly
        // added item.
        return std::make_unique<ABLineSpatialData>(modified);
    case ITEM_TYPE_CURVE_TRACK:
        return std::make_unique<CurveTrackSpatialData>(modified);
    case ITEM_TYPE_HEADLAND:
        return std::make_unique<HeadlandSpatialData>(modified);
    case ITEM_TYPE_BOUNDARY:
        return std::make_unique<BoundarySpatialData>(modified);
    case ITEM_TYPE_FLAG_SESSION:
        return std::make_unique<FlagSessionSpatialData>(modified);
    case ITEM_TYPE_CIRCLE_TRACK:
        return std::make_unique<CircleTrackSpatialData>(modified);
    case ITEM_TYPE_AB_CURVE:
        return std::make_unique<ABCurveSpatialData>(modified);
    default:
        // An unknown type gives null rather than an assertion, so callers have to test the result,
        // as GeneralAddLayer does.
        return nullptr;
    }
}
