/*
 * Wraps one polygon shape and answers what the collection and its storage ask of it: emptiness,
 * containment, size, extent and the codes kept in the attribute columns. Most of this works on
 * part 0 through GetPolygonPart; Finalize and ContainsPoint visit all parts. GetMeasures also
 * records the sign of the area, which is why it and IsLargeEnough are not const. The code tables
 * serve both directions, searched by type for writing and by code for reading.
 */
#include "BoundaryRecording/BR_Boundary.hpp"

#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/LocalProjection.hpp"

namespace {

// An exterior headland is written as 4, the first row of its type, while both 4 and 1 read back as
// that type. Interior headlands do the same with 5 and 3.
struct TypeCode {
    std::uint8_t type;
    std::uint8_t code;
};
// Written codes first: reading takes the first row of a code.
constexpr TypeCode kTypeCodes[] = {
    {BR_Boundary::BOUNDARY_TYPE_EXTERIOR, 0},          {BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND, 4},
    {BR_Boundary::BOUNDARY_TYPE_INTERIOR, 2},          {BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND, 5},
    {BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND, 1}, {BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND, 3},
};

// Type 3 is written as 5127 and read back as 3. Types 1, 2 and SIGNAL_TYPE_NONE find no row, are
// written as 5123 and come back as 9.
struct SignalCode {
    std::int32_t signalType;
    std::uint16_t code;
};
// Differential types 1 and 2 have no code of their own.
constexpr SignalCode kSignalCodes[] = {{0, 5125}, {3, 5127}, {4, 5128}, {5, 5129}, {6, 5130}, {7, 5131}};

}  // namespace

BR_Boundary::BR_Boundary(IShape* shape) : shape(shape) {}

BR_Boundary::~BR_Boundary() = default;

IPolygonPart* BR_Boundary::GetPolygonPart() const
{
    IPart* part = nullptr;
    if (shape == nullptr || shape->GetPart(0, part) != SC_SUCCESS)
        return nullptr;
    return part;
}

bool BR_Boundary::IsEmpty() const
{
    const IPolygonPart* part = GetPolygonPart();
    return part == nullptr || part->GetPointCount() == 0;
}

void BR_Boundary::ClearPoints()
{
    if (IPolygonPart* part = GetPolygonPart())
        part->DeleteAllPoints();
    // An earlier Finalize no longer counts once the points are gone; IsValid stays false until
    // Finalize succeeds again.
    valid = false;
}

std::uint32_t BR_Boundary::Finalize()
{
    bool allFinalized = shape != nullptr;
    if (shape != nullptr) {
        for (std::uint32_t i = 0; i < shape->GetPartCount(); ++i) {
            IPart* part = nullptr;
            if (shape->GetPart(i, part) != SC_SUCCESS || part->Finalize() != SC_SUCCESS)
                allFinalized = false;
        }
    }
    valid = allFinalized;
    return valid ? SC_SUCCESS : SC_FAIL;
}

bool BR_Boundary::ContainsPoint(const IPoint* point) const
{
    if (shape == nullptr || point == nullptr)
        return false;
    for (std::uint32_t i = 0; i < shape->GetPartCount(); ++i) {
        IPart* part = nullptr;
        // Fewer than three points enclose nothing, so such a part is passed over.
        if (shape->GetPart(i, part) == SC_SUCCESS && part->GetPointCount() >= 3 && part->IsPointInside(point))
            return true;
    }
    return false;
}

std::uint32_t BR_Boundary::GetMeasures(BaseNumber& area, BaseNumber& perimeter)
{
    const IPolygonPart* part = GetPolygonPart();
    IPoint* first = nullptr;
    if (part == nullptr || part->GetPoint(0, first) != SC_SUCCESS)
        return SC_FAIL;
    // The boundary layer is geographic: y is the latitude.
    const LocalProjection feet(first->GetY(), "ft");
    BaseNumber signedArea;
    if (part->GetAreaAndPerimeter(&feet, signedArea, perimeter) != SC_SUCCESS)
        return SC_FAIL;
    // The sign is recorded before it is dropped: a ring measured as -250 sets positiveArea to
    // false and gives an area of 250 in the same unit. An area of exactly 0 counts as not
    // positive.
    const double value = signedArea.GetSourceValue();
    positiveArea = value > 0.0;
    area = signedArea;
    if (value < 0.0 && area.SetValue(-value, signedArea.GetSourceUnitOfMeasure()) != SC_SUCCESS)
        return SC_FAIL;
    return SC_SUCCESS;
}

bool BR_Boundary::IsLargeEnough()
{
    const IPolygonPart* part = GetPolygonPart();
    if (part == nullptr || part->GetPointCount() < 3)
        return false;
    BaseNumber area;
    BaseNumber perimeter;
    // The limit itself passes, so 0.5 is large enough; a boundary that cannot be measured counts
    // as too small.
    return GetMeasures(area, perimeter) == SC_SUCCESS && area.GetSourceValue() >= kSmallestArea;
}

BR_MinimumBoundingRectangle BR_Boundary::GetBoundingRectangle() const
{
    BR_MinimumBoundingRectangle rectangle;
    if (const IPolygonPart* part = GetPolygonPart()) {
        for (const PlanarPoint& p : part->GetVertices())
            rectangle.IncludePoint(p.x, p.y);
    }
    return rectangle;
}

std::uint8_t BR_Boundary::GetTypeCode() const
{
    for (const TypeCode& row : kTypeCodes)
        if (row.type == type)
            return row.code;
    return 255;
}

std::uint8_t BR_Boundary::TypeFromCode(std::uint8_t code)
{
    for (const TypeCode& row : kTypeCodes)
        if (row.code == code)
            return row.type;
    return BOUNDARY_TYPE_INVALID;
}

std::uint16_t BR_Boundary::GetSignalCode() const
{
    if (signalCodeFlag)
        return SIGNAL_CODE_FLAGGED;
    for (const SignalCode& row : kSignalCodes)
        if (row.signalType == signalType)
            return row.code;
    return SIGNAL_CODE_UNKNOWN;
}

void BR_Boundary::SetSignalFromCode(std::uint16_t code)
{
    // Flag and type share one column, so a flagged boundary does not keep its type: type 4 with
    // the flag is written as 5124 and comes back flagged, with type 9.
    signalCodeFlag = code == SIGNAL_CODE_FLAGGED;
    signalType = SIGNAL_TYPE_NONE;
    for (const SignalCode& row : kSignalCodes)
        if (row.code == code)
            signalType = row.signalType;
}
