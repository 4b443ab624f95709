/*
 * Gives read access to a shared AB line while the accessor base holds its lock. The master comes
 * either directly or from a received message, and the getters go through Line() or test the
 * pointer themselves, so a null master reads as an empty line with zero method and shifts. On top
 * of the plain getters sit the completeness test, the comparison and the calculation of the
 * shifted line.
 */
#include "GuidanceData/ABLineMasterReader.hpp"

#include <cmath>

#include "GuidanceData/GuidanceTypes.hpp"

namespace {

ABLineMaster* AsABLineMaster(IPCDataObject* object) { return dynamic_cast<ABLineMaster*>(object); }

// A static object, because Line() returns a reference that must outlive the call.
const ABLine& EmptyLine()
{
    static const ABLine empty;
    return empty;
}

}  // namespace

ABLineMasterReader::ABLineMasterReader(ABLineMaster* master)
    : IPCDataObjectAccessor(master), m_master(master)
{
}

// The base is constructed first, so m_object is set by the time it is cast. An object of another
// type casts to null and reads as empty.
ABLineMasterReader::ABLineMasterReader(const std::uint8_t* message)
    : IPCDataObjectAccessor(message), m_master(AsABLineMaster(m_object))
{
}

const ABLine& ABLineMasterReader::Line() const { return m_master != nullptr ? m_master->m_line : EmptyLine(); }

bool ABLineMasterReader::IsLineValid() const { return Line().IsValid(); }
bool ABLineMasterReader::IsChanged() const { return m_master != nullptr && m_master->m_changed != 0; }
bool ABLineMasterReader::HasMethod() const { return GetMethod() != ABLINE_METHOD_UNKNOWN; }

bool ABLineMasterReader::IsComplete() const
{
    // The two heading methods define the line by A and a direction, so B may be missing; other
    // methods need both points.
    const std::uint32_t method = GetMethod();
    if (method == ABLINE_METHOD_HEADING || method == ABLINE_METHOD_MANUAL_A_HEADING)
        return Line().aPoint.IsLatLonSet();
    return Line().IsValid();
}

std::uint32_t ABLineMasterReader::GetMethod() const { return m_master != nullptr ? m_master->m_method : 0; }
// Returned by value, so the copy remains usable after the accessor has released the lock.
GPSPosition ABLineMasterReader::GetAPoint() const { return Line().aPoint; }
GPSPosition ABLineMasterReader::GetBPoint() const { return Line().bPoint; }
double ABLineMasterReader::GetALatitude() const { return Line().aLatitude; }
double ABLineMasterReader::GetALongitude() const { return Line().aLongitude; }
double ABLineMasterReader::GetBLatitude() const { return Line().bLatitude; }
double ABLineMasterReader::GetBLongitude() const { return Line().bLongitude; }
float ABLineMasterReader::GetHeading() const { return Line().heading; }
double ABLineMasterReader::GetNorthShift() const { return m_master != nullptr ? m_master->m_northShift : 0.0; }
double ABLineMasterReader::GetEastShift() const { return m_master != nullptr ? m_master->m_eastShift : 0.0; }

double ABLineMasterReader::GetTotalShift() const
{
    const double north = GetNorthShift();
    const double east = GetEastShift();
    return std::sqrt(north * north + east * east);
}

// Compares exactly, without a tolerance, and leaves out the changed flag, so a completed line can
// equal one still marked as changed.
bool ABLineMasterReader::IsEqual(const ABLineMaster& other) const
{
    const ABLine& mine = Line();
    const ABLine& theirs = other.m_line;
    return GetMethod() == other.m_method && mine.aLatitude == theirs.aLatitude &&
           mine.aLongitude == theirs.aLongitude && mine.bLatitude == theirs.bLatitude &&
           mine.bLongitude == theirs.bLongitude && mine.heading == theirs.heading &&
           GetNorthShift() == other.m_northShift && GetEastShift() == other.m_eastShift;
}

// Returns 1 on success. On 0 the output is untouched, because the shifted A point is built in a
// local first.
int ABLineMasterReader::GetShiftedLine(ABLine* out) const
{
    const ABLine& line = Line();
    if (out == nullptr || !line.IsValid())
        return 0;
    const double north = GetNorthShift();
    const double east = GetEastShift();
    GPSPosition shiftedA(GPSPosition::UNITS_MILLIMETRES);
    if (!line.aPoint.OffsetBy(shiftedA, north, east))
        return 0;
    out->aPoint = shiftedA;
    shiftedA.GetLatitude(out->aLatitude);
    shiftedA.GetLongitude(out->aLongitude);

    // The B point moves by the same distances, converted with the A point's
    // factors so that both ends shift alike.
    out->bPoint = line.bPoint;
    out->bLatitude = line.bLatitude;
    out->bLongitude = line.bLongitude;
    double perLatitude = 0.0;
    double perLongitude = 0.0;
    line.aPoint.GetDistancePerDegreeLatitude(perLatitude);
    line.aPoint.GetDistancePerDegreeLongitude(perLongitude);
    // A zero factor cannot be divided by; B then keeps the coordinates copied above.
    if (perLatitude != 0.0 && perLongitude != 0.0) {
        // Millimetres over millimetres per degree give degrees: with a factor of 111,000,000, a
        // north shift of 111 adds 0.000001.
        out->bLatitude = line.bLatitude + north / perLatitude;
        out->bLongitude = line.bLongitude + east / perLongitude;
        out->bPoint.SetLatitude(out->bLatitude);
        out->bPoint.SetLongitude(out->bLongitude);
    }
    // Both ends move alike, so the heading carries over unchanged.
    out->heading = line.heading;
    return 1;
}
