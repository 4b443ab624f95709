/*
 * Builds the turn that joins the pass being driven to the next one where the pass meets a headland
 * boundary. BuildTurn runs the steps in a fixed order: find the paths around the turn, place the
 * start points, create the next pass, place the end points on it, then generate the curve and cut
 * it into one segment list for the machine and one for the implement. The steps pass their results
 * through members such as m_intersection, the start and end positions and the two headings, so
 * none can be moved ahead of the one that fills them. A step that fails after the paths were found
 * makes BuildTurn discard the turn.
 */
#include "TrackAndError/BoundaryTurnCreator.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

#include "BoundaryRecording/BR_Boundary.hpp"
#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TrackAndError/BoundaryTurnTrackTask.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"
#include "TrackAndError/ImplementGuidanceTask.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathMapHelper.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TrackingModeTask.hpp"
#include "TrackAndError/TransitionMonitor.hpp"

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;
constexpr int kMachineList = 1;
constexpr int kImplementList = 0;
// A split keeps at most this many pieces; beyond it they grow longer.
constexpr unsigned kMaxSplitPieces = 255;

DebugHistory& Log() { return BoundaryTurnCreatorLog(); }

// The format needs three pairs of conversions, an integer part and a seven-digit fraction each, in
// the order latitude, longitude, heading.
void LogPosition(const char* format, const GPSPosition& position)
{
    double latitude = 0.0, longitude = 0.0;
    float heading = 0.0f;
    position.GetLatitude(latitude);
    position.GetLongitude(longitude);
    position.GetHeading(heading);
    DebugHistoryLog(Log(), format, DoubleIntegerPart(latitude), DoubleFractionE7(latitude),
                    DoubleIntegerPart(longitude), DoubleFractionE7(longitude), DoubleIntegerPart(heading),
                    DoubleFractionE7(heading));
}

// Along a segment from its start, to the point abeam of p.
double AlongSegment(double north, double east, const CurvedTrackLineSegment& segment)
{
    // Headings run clockwise from north, hence sine for east and cosine for north. On a segment
    // heading 90 degrees from (0, 0), a point 3 north and 5 east gives 5. The result is negative
    // before the start and may exceed the length past the end; the trims depend on both.
    const double theta = double(segment.GetHeading()) / kDegreesPerRadian;
    return (east - segment.GetStartEast()) * std::sin(theta) + (north - segment.GetStartNorth()) * std::cos(theta);
}

}  // namespace

DebugHistory& BoundaryTurnCreatorLog()
{
    static DebugHistory s_log("BR Turn Creator", 1024, false, true);
    return s_log;
}

BoundaryTurnCreator::BoundaryTurnCreator()
{
    static std::once_flag registered;
    // The log is one static object shared by all creators, so it is registered once however many
    // of them are constructed.
    std::call_once(registered, [] { DebugHistoryRegister(&BoundaryTurnCreatorLog()); });
}

BoundaryTurnCreator::~BoundaryTurnCreator()
{
    if (SpatialLibraryManager::IsCreated()) {
        SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
        // These points were made by the library's CreatePoint, so they go back through the library
        // instead of being deleted here.
        for (IPoint* point : {m_pointA, m_pointB, m_crossingPoint})
            if (point != nullptr)
                library->DeletePoint(point);
    }
}

// The collaborators are kept as plain pointers and not owned, so they must outlive this object. A
// null one is accepted here; the steps that need it test for it and fail. Calling this again
// replaces the pointers but keeps points that already exist. Without the spatial library the
// points stay null, and FindNextPathIntersection then returns its position unfilled.
void BoundaryTurnCreator::Initialize(PathManager* pathManager, ExtentPathCreator* extentPathCreator,
                                     TransitionMonitor* boundaryCrossingTracker, BoundaryTurnTrackTask* turnGenerator,
                                     ImplementGuidanceTask* implementGuidance, PathMapHelper* pathMapHelper)
{
    m_pathManager = pathManager;
    m_extentPathCreator = extentPathCreator;
    m_boundaryCrossingTracker = boundaryCrossingTracker;
    m_turnGenerator = turnGenerator;
    m_implementGuidance = implementGuidance;
    m_pathMapHelper = pathMapHelper;
    if (!SpatialLibraryManager::IsCreated())
        return;
    SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
    for (IPoint** point : {&m_pointA, &m_pointB, &m_crossingPoint})
        if (*point == nullptr)
            library->CreatePoint(0.0, 0.0, &m_projection, *point);
}

void BoundaryTurnCreator::SetTrackingMode(TrackingModeTask* trackingMode)
{
    // A null argument is ignored, so a mode task set earlier stays in use.
    if (trackingMode != nullptr)
        m_trackingMode = trackingMode;
}

bool BoundaryTurnCreator::CreateBoundaryTurn(std::int32_t tracks, std::int32_t direction, double startOffset,
                                             double endOffset)
{
    // Callers count the offsets from OFFSET_ORIGIN, while the steps below want a distance from the
    // crossing. An offset equal to the origin gives 0, and a larger one gives a distance below
    // zero.
    const double start = OFFSET_ORIGIN - startOffset;
    const double end = OFFSET_ORIGIN - endOffset;
    DebugHistoryLog(Log(), "Settings (tracks, direction): %d,%d", tracks, direction);
    DebugHistoryLog(Log(), "(start offset, end offset), %d.%07u, %d.%07u", DoubleIntegerPart(start),
                    DoubleFractionE7(start), DoubleIntegerPart(end), DoubleFractionE7(end));
    const bool built = BuildTurn(tracks, direction, start, end);
    DebugHistoryLog(Log(), "\n");
    return built;
}

bool BoundaryTurnCreator::BuildTurn(std::int32_t tracks, std::int32_t direction, double start, double end)
{
    // Nothing is discarded on this way out, because a failed lookup leaves every path member null.
    if (!GetTurnPaths()) {
        DebugHistoryLog(Log(), "**Failed to get and verify paths**");
        return false;
    }
    // A request without tracks or direction withdraws the turn: the paths are cleared and the
    // result is false, as no turn was built.
    if (tracks == 0 || direction == 0) {
        DiscardTurn();
        return false;
    }
    // Asking again for the turn that is already there also returns false, but leaves that turn
    // untouched. A false result therefore does not tell the caller that the turn is gone.
    if (!m_machineTurn->IsDifferentTurn(tracks, direction))
        return false;
    const char* failure = nullptr;
    if (!FindStartPoints(start)) {
        failure = "**Failed to find start points**";
    } else if (!CreateNextPath(tracks, direction)) {
        failure = "**Failed to create next path**";
    } else {
        // FindStartPoints has changed the end of the previous pass since the headings were last
        // read, so they are read again before the end points and the curve use them.
        GetTravelHeadings();
        if (!FindEndPoints(direction, m_intersection, end))
            failure = "**Failed to find end points**";
        else if (!CreateTurn(tracks))
            failure = "**Failed to create turn**";
    }
    if (failure != nullptr) {
        DebugHistoryLog(Log(), "%s", failure);
        // By now the previous passes may have a new end and the next pass may exist, so a failure
        // at any step has to take back the work of the steps before it.
        DiscardTurn();
        return false;
    }
    if (m_pathMapHelper != nullptr)
        m_pathMapHelper->ShowBoundaryPath(m_machineTurn);
    // Recorded only after the whole build succeeded, and after CreateTurn, which resets the turn
    // path on its way. The intersection stored here is what ReuseStoredIntersection looks for when
    // the request changes.
    m_machineTurn->SetTurnStart(tracks, direction, m_intersection);
    return true;
}

// The members are cleared first and filled together at the end, so they hold either all six paths
// or none. The index found in the machine list is used for the implement list too, which means the
// two lists have to match entry by entry: with the turn at 2, the previous passes are at 1 and the
// next ones at 3.
bool BoundaryTurnCreator::GetTurnPaths()
{
    m_machineTurn = m_implementTurn = nullptr;
    m_machinePrevious = m_implementPrevious = m_machineNext = m_implementNext = nullptr;
    if (m_pathManager == nullptr)
        return false;
    int k = 0;
    PathBoundaryTurn* machineTurn = m_pathManager->FindBoundaryTurnAhead(kMachineList, k);
    if (machineTurn == nullptr)
        return false;
    auto* implementTurn = dynamic_cast<PathBoundaryTurn*>(m_pathManager->GetPath(kImplementList, k));
    PathBase* machinePrevious = m_pathManager->GetPath(kMachineList, k - 1);
    PathBase* implementPrevious = m_pathManager->GetPath(kImplementList, k - 1);
    PathBase* machineNext = m_pathManager->GetPath(kMachineList, k + 1);
    PathBase* implementNext = m_pathManager->GetPath(kImplementList, k + 1);
    if (implementTurn == nullptr || machinePrevious == nullptr || implementPrevious == nullptr ||
        machineNext == nullptr || implementNext == nullptr)
        return false;
    m_offset = k;
    m_machineTurn = machineTurn;
    m_implementTurn = implementTurn;
    m_machinePrevious = machinePrevious;
    m_implementPrevious = implementPrevious;
    m_machineNext = machineNext;
    m_implementNext = implementNext;
    return true;
}

// The turn and the next pass are reset, while the previous pass is kept and only loses the end
// that SetTurnStartPoints gave it. Null members are skipped. The casts give the braced list a
// single element type, without which the loop would not compile.
void BoundaryTurnCreator::DiscardTurn()
{
    for (PathBase* path : {static_cast<PathBase*>(m_machineTurn), static_cast<PathBase*>(m_implementTurn),
                           m_machineNext, m_implementNext})
        if (path != nullptr)
            path->Reset();
    for (PathBase* path : {m_machinePrevious, m_implementPrevious})
        if (auto* straight = dynamic_cast<PathStraight*>(path))
            straight->ClearEnd();
    if (m_pathMapHelper != nullptr)
        m_pathMapHelper->ClearBoundaryPath();
}

void BoundaryTurnCreator::GetTravelHeadings()
{
    m_travelHeading = 0.0f;
    m_returnHeading = 0.0f;
    const auto* previous = dynamic_cast<const PathStraight*>(m_machinePrevious);
    if (previous == nullptr)
        return;
    // The stored heading is that of the line, which may be driven either way. A heading of 270
    // gives a reverse of 450 - 360 = 90: driven forward, travel is 270 and return 90; driven
    // backward, the two change places. If the previous pass is not straight, both stay 0.
    const float heading = previous->GetHeading();
    float reverse = heading + 180.0f;
    while (reverse >= 360.0f)
        reverse -= 360.0f;
    while (reverse < 0.0f)
        reverse += 360.0f;
    m_travelHeading = previous->IsForward() ? heading : reverse;
    m_returnHeading = previous->IsForward() ? reverse : heading;
}

// Without a tracker the record stays at its defaults, a null boundary and edge -1, from which no
// end point can be found later.
BoundaryIntersection BoundaryTurnCreator::GetBoundaryIntersection()
{
    BoundaryIntersection record;
    if (m_boundaryCrossingTracker == nullptr)
        return record;
    record = m_boundaryCrossingTracker->GetBoundaryCrossing();
    LogPosition("BTM intersection Lat/Lon/heading, %d.%07u, %d.%07u, %d.%07u", record.position);
    if (record.boundary != nullptr)
        DebugHistoryLog(Log(), "Boundary type: %d", int(record.boundary->GetBoundaryType()));
    return record;
}

// Lets a turn that was already built keep its crossing when the tracks or the direction change,
// instead of asking the tracker again. BuildTurn never records a turn with zeros, so one that does
// not differ from 0, 0 counts as having nothing to reuse.
bool BoundaryTurnCreator::ReuseStoredIntersection()
{
    if (m_machineTurn == nullptr || m_implementTurn == nullptr || !m_machineTurn->IsDifferentTurn(0, 0))
        return false;
    // Overwritten even when the checks below fail; FindStartPoints then replaces it with the
    // tracker's crossing.
    m_intersection = m_machineTurn->GetTurnStart();
    std::deque<SegmentPositions> machinePositions;
    std::deque<SegmentPositions> implementPositions;
    if (!m_machineTurn->CopyAheadPositions(machinePositions) || !m_implementTurn->CopyAheadPositions(implementPositions))
        return false;
    return m_intersection.boundary != nullptr && !machinePositions.empty() && !implementPositions.empty() &&
           machinePositions.front().start.IsLatLonSet() && implementPositions.front().start.IsLatLonSet();
}

// position is a copy: the implement's own start point is moved by it.
bool BoundaryTurnCreator::SetTurnStartPoints(GPSPosition position, float heading, double distance)
{
    // Infinite and not-a-number distances are turned away before they can reach a position.
    if (m_extentPathCreator == nullptr || !std::isfinite(distance) ||
        !position.OffsetAlongHeading(m_implementStart, distance, heading))
        return false;
    auto* implementPrevious = dynamic_cast<PathStraight*>(m_implementPrevious);
    auto* machinePrevious = dynamic_cast<PathStraight*>(m_machinePrevious);
    if (implementPrevious == nullptr || machinePrevious == nullptr)
        return false;
    // The order matters: the implement's pass gets its end first, the machine's pass is rebuilt
    // from it, and only then can the machine's start be read from its own pass.
    implementPrevious->SetEnd(m_implementStart);
    m_extentPathCreator->RebuildMachineFromImplement(m_offset - 1);
    m_machineStart = machinePrevious->GetEndPosition();
    if (!m_machineStart.IsLatLonSet() || !m_implementStart.IsLatLonSet())
        return false;
    LogPosition("TurnStart (machine) Lat/Lon/heading, %d.%07u, %d.%07u, %d.%07u", m_machineStart);
    LogPosition("TurnStart (implement) Lat/Lon/heading, %d.%07u, %d.%07u, %d.%07u", m_implementStart);
    return true;
}

bool BoundaryTurnCreator::FindStartPoints(double start)
{
    if (!ReuseStoredIntersection())
        m_intersection = GetBoundaryIntersection();
    GetTravelHeadings();
    // The shift runs along the return heading, so a positive distance puts the turn's start before
    // the crossing, on the pass being driven.
    return SetTurnStartPoints(m_intersection.position, m_returnHeading, start);
}

bool BoundaryTurnCreator::CreateNextPath(std::int32_t tracks, std::int32_t direction)
{
    if (m_trackingMode == nullptr) {
        DebugHistoryLog(Log(), "TrackPtr = NULL");
        return false;
    }
    if (m_machineNext == nullptr) {
        DebugHistoryLog(Log(), "PathMachineSubsequent = NULL");
        return false;
    }
    // A confirmation is outside input: only a side and a count of tracks
    // place a pass.
    if (tracks < 0 || (direction != 1 && direction != 2))
        return false;
    // Fills only the machine's next pass; the implement's start on its own pass is worked out from
    // it in FindEndPoints.
    return m_trackingMode->CreateSubsequentPath(m_machineNext, tracks, direction);
}

// Walks the boundary ring from the edge where the current pass crosses it until an edge meets the
// line of the next pass. Every way out before the end returns a position without latitude and
// longitude, which FindEndPoints takes as failure.
GPSPosition BoundaryTurnCreator::FindNextPathIntersection(const BR_Boundary* boundary, std::int32_t edgeIndex,
                                                          std::int32_t direction)
{
    GPSPosition result(GPSPosition::UNITS_MILLIMETRES);
    const auto* next = dynamic_cast<const PathStraight*>(m_machineNext);
    if (next == nullptr || m_pointA == nullptr || m_pointB == nullptr || m_crossingPoint == nullptr)
        return result;
    double latitudeA = 0.0, longitudeA = 0.0, latitudeB = 0.0, longitudeB = 0.0;
    if (!next->GetPointA().GetLatitude(latitudeA) || !next->GetPointA().GetLongitude(longitudeA) ||
        !next->GetPointB().GetLatitude(latitudeB) || !next->GetPointB().GetLongitude(longitudeB))
        return result;
    // The planar library takes x first, so longitude goes before latitude here and in the points a
    // and b below.
    m_pointA->SetXY(longitudeA, latitudeA);
    m_pointB->SetXY(longitudeB, latitudeB);
    if (boundary == nullptr)
        return result;
    const std::uint8_t type = boundary->GetBoundaryType();
    const IPolygonPart* part = boundary->GetPolygonPart();
    if ((type != BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND && type != BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND) ||
        part == nullptr)
        return result;
    m_pathSegment.SetPoints(m_pointA, m_pointB);
    const int n = int(part->GetPointCount());
    // The edge index comes from the stored crossing and may be -1 when none was found; it is
    // checked before it is used in the index sums below.
    if (n < 2 || edgeIndex < 0 || edgeIndex >= n)
        return result;
    // The ring's orientation and whether the field lies inside or outside it
    // tell which way along it the next pass lies.
    const bool positive = boundary->HasPositiveArea();
    const bool interior = type == BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND;
    // Direction 1 on an exterior ring of positive area walks backward, direction 2 forward.
    // Changing the ring's orientation, or going from exterior to interior, swaps the two; changing
    // both leaves them as they were.
    const bool backward = (direction == 1 && positive != interior) || (direction == 2 && positive == interior);
    const PlanarPoint a{longitudeA, latitudeA, -1};
    const PlanarPoint b{longitudeB, latitudeB, -1};
    PlanarPoint crossing;
    // Adding n or 2n before the remainder keeps the forward indices from going negative, as %
    // keeps the sign in C++. With 10 points and edge 0 the forward walk is given 9 and 8, the
    // backward one 1 and 2.
    double value = 0.0;
    // n - 1 edges from edgeIndex on, in the walk's direction.
    const int edge = backward ? part->FindIntersectionBackward(a, b, (edgeIndex + 1) % n, (edgeIndex + 2) % n,
                                                               crossing, value)
                              : part->FindIntersectionForward(a, b, (edgeIndex - 1 + n) % n, (edgeIndex - 2 + 2 * n) % n,
                                                              crossing, value);
    bool found = edge != -1;
    if (found) {
        m_crossingPoint->SetXY(crossing.x, crossing.y);
    } else {
        // When the walk meets nothing, the crossed edge itself is tried, from its first point to
        // the next, wrapping to point 0 after the last. Here it is the stored path segment that is
        // intersected, and the result goes directly into m_crossingPoint.
        IPoint* first = nullptr;
        IPoint* second = nullptr;
        if (part->GetPoint(std::uint32_t(edgeIndex), first) == 0 &&
            part->GetPoint(std::uint32_t((edgeIndex + 1) % n), second) == 0) {
            const LineSegment boundaryEdge(first, second);
            found = m_pathSegment.Intersect(boundaryEdge, m_pointA->GetSourceProjection(), m_crossingPoint, true, 0.0);
        }
    }
    if (!found)
        return result;
    const double x = m_crossingPoint->GetX();
    const double y = m_crossingPoint->GetY();
    DebugHistoryLog(Log(), "\tNext path intersection Lat/Lon, %d.%07u, %d.%07u", DoubleIntegerPart(y),
                    DoubleFractionE7(y), DoubleIntegerPart(x), DoubleFractionE7(x));
    result.SetLongitude(x);
    result.SetLatitude(y);
    return result;
}

bool BoundaryTurnCreator::FindEndPoints(std::int32_t direction, const BoundaryIntersection& intersection, double end)
{
    if (m_extentPathCreator == nullptr || !std::isfinite(end))
        return false;
    const GPSPosition crossing = FindNextPathIntersection(intersection.boundary, intersection.edgeIndex, direction);
    // The end is shifted along the same return heading as the start, so equal distances move both
    // by the same amount back from the boundary.
    if (!crossing.IsLatLonSet() || !crossing.OffsetAlongHeading(m_machineEnd, end, m_returnHeading))
        return false;
    auto* machineNext = dynamic_cast<PathStraight*>(m_machineNext);
    auto* implementNext = dynamic_cast<PathStraight*>(m_implementNext);
    if (machineNext == nullptr || implementNext == nullptr)
        return false;
    // Here the machine leads: its pass gets the start, the implement's pass follows from it, and
    // the implement's end is read last. At the turn's start it is the other way round.
    machineNext->SetStart(m_machineEnd);
    m_extentPathCreator->ProcessMachineToImplement(m_offset + 1);
    m_implementEnd = implementNext->GetStartPosition();
    if (!m_machineEnd.IsLatLonSet() || !m_implementEnd.IsLatLonSet())
        return false;
    LogPosition("TurnEnd (machine) Lat/Lon/heading, %d.%07u, %d.%07u, %d.%07u", m_machineEnd);
    LogPosition("TurnEnd (implement) Lat/Lon/heading, %d.%07u, %d.%07u, %d.%07u", m_implementEnd);
    return true;
}

// A length below the minimum, or one that is not a number, gives no pieces. With a minimum of 100,
// a step of 50 and a length of 350 the first rule gives 3 pieces, none shorter than the minimum;
// with a step of 200 and a length of 500 the second gives 3, none longer than the step.
unsigned BoundaryTurnCreator::CountExtensionSegments(double length, double minimum, double step)
{
    if (!(length >= minimum))
        return 0;
    if (step < minimum)
        return unsigned(std::floor(length / minimum));
    return unsigned(std::ceil(length / step));
}

void BoundaryTurnCreator::AddExtension(CurveTrackSegmentContainer& chain, bool atFront, float heading, double length,
                                       double step)
{
    // The cap protects the cast to eight bits below, where 256 pieces would turn into 0. An empty
    // chain has no end to extend from and is left alone.
    const unsigned n = std::min(CountExtensionSegments(length, MIN_EXTENSION_SEGMENT, step), kMaxSplitPieces);
    if (n == 0 || chain.Size() == 0)
        return;
    CurvedTrackLineSegment extension;
    CurveTrackSegmentContainer pieces;
    if (atFront) {
        // Made from the chain's start backward, then turned to run into it.
        const CurvedTrackLineSegment& first = chain.Front();
        // One return heading serves both ends of the turn: it points away from the chain at its
        // start and onward at its end. For a chain that begins going north, the heading is 180 and
        // a length of 300 makes a segment from 0 to -300, which the reversal turns into one from
        // -300 to 0.
        CurvedSegmentGeometry::MakeSegmentFromPoint(extension, heading, first.GetStartNorth(), first.GetStartEast(),
                                                    length);
        CurvedSegmentGeometry::ReverseSegment(extension);
        CurvedSegmentGeometry::SplitSegment(pieces, extension, std::uint8_t(n));
        chain.InsertAll(0, pieces);
    } else {
        const CurvedTrackLineSegment& last = chain.Back();
        CurvedSegmentGeometry::MakeSegmentFromPoint(extension, heading, last.GetEndNorth(), last.GetEndEast(), length);
        CurvedSegmentGeometry::SplitSegment(pieces, extension, std::uint8_t(n));
        chain.AppendAll(pieces);
    }
}

// The conditions checked here cannot arise once the end points were found;
// meeting one is a fault of this class, logged, and the turn is not built.
bool BoundaryTurnCreator::MoveEndPoints(float heading, double length)
{
    // A copy, because m_machineEnd is also where the moved position is written.
    const GPSPosition end = m_machineEnd;
    if (!end.OffsetAlongHeading(m_machineEnd, length, heading)) {
        DebugHistoryLog(Log(), "Internal error: turn end could not be moved");
        return false;
    }
    auto* machineNext = dynamic_cast<PathStraight*>(m_machineNext);
    auto* implementNext = dynamic_cast<PathStraight*>(m_implementNext);
    if (machineNext == nullptr || implementNext == nullptr) {
        DebugHistoryLog(Log(), "Internal error: next paths are not straight");
        return false;
    }
    // The same order as in FindEndPoints: the machine's pass first, then the implement's derived
    // from it. The extent path creator is not tested here, as CreateTurn has already done so.
    machineNext->SetStart(m_machineEnd);
    m_extentPathCreator->ProcessMachineToImplement(m_offset + 1);
    m_implementEnd = implementNext->GetStartPosition();
    return true;
}

bool BoundaryTurnCreator::CreateTurn(std::int32_t tracks)
{
    if (m_extentPathCreator == nullptr || m_turnGenerator == nullptr || m_machinePrevious == nullptr ||
        m_machineTurn == nullptr || m_implementTurn == nullptr)
        return false;
    // Both turn paths get the same reference position as the curve generator, so the generated
    // segments and all local points below share one origin.
    const GPSPosition origin = m_machinePrevious->GetReferencePosition();
    const double trail = std::fabs(m_extentPathCreator->GetMachineToImplementInlineDistance());
    const double inlineOffset = std::fabs(m_extentPathCreator->GetImplementInlineControlPointOffset());
    m_machineTurn->Reset();
    m_implementTurn->Reset();
    m_machineTurn->SetReferencePosition(origin);
    m_implementTurn->SetReferencePosition(origin);

    CurveTrackSegmentContainer generated;
    if (!m_turnGenerator->GenerateBoundaryTurnPath(generated, m_implementStart, m_travelHeading, 0.0, 0.0, m_machineEnd,
                                                   origin, tracks, inlineOffset))
        return false;
    const double step = std::min(0.5 * m_extentPathCreator->GetImplementInlineControlPointOffset(), MAX_EXTENSION_STEP);
    const float returnHeading = m_travelHeading + 180.0f;
    // The chain is lengthened backward by the trail, and the next call moves the start points back
    // by the same distance. If the trail is too short for a piece, the chain stays as it is while
    // the points still move; the trims below then set the lists on them.
    AddExtension(generated, true, returnHeading, trail, step);
    SetTurnStartPoints(m_implementStart, returnHeading, trail);
    // The longer of the two needs wins: a trail of 3000 with an inline offset of 2000 gives 4000.
    // The end points are moved by exactly this length to match the chain.
    const double endLength = std::max(trail, 2.0 * inlineOffset);
    AddExtension(generated, false, returnHeading, endLength, step);
    if (!MoveEndPoints(returnHeading, endLength))
        return false;

    LocalPoint machineStart, machineEnd, implementStart, implementEnd;
    if (!ToLocal(*m_machineTurn, m_machineStart, machineStart) || !ToLocal(*m_machineTurn, m_machineEnd, machineEnd) ||
        !ToLocal(*m_implementTurn, m_implementStart, implementStart) ||
        !ToLocal(*m_implementTurn, m_implementEnd, implementEnd))
        return false;
    CurveTrackSegmentContainer machineList;
    CurveTrackSegmentContainer implementList;
    // The first step that fails stops the rest, and BuildTurn then resets both paths, including an
    // implement turn that was already filled. Mind the argument order: the machine list comes
    // first here but second in the trims, and as both have the same type the compiler would not
    // notice a swap.
    return BuildTurnSegmentLists(generated, trail, machineList, implementList) &&
           TrimSegmentStarts(implementList, machineList, implementStart, machineStart) &&
           TrimSegmentEnds(implementList, machineList, implementEnd, machineEnd) &&
           m_implementTurn->AppendSegments(implementList, true) && m_machineTurn->AppendSegments(machineList, true);
}

bool BoundaryTurnCreator::ToLocal(const PathBoundaryTurn& path, const GPSPosition& position, LocalPoint& out) const
{
    return path.GetOffsetFromReference(position, out.north, out.east);
}

bool BoundaryTurnCreator::BuildTurnSegmentLists(const CurveTrackSegmentContainer& generated, double trail,
                                                CurveTrackSegmentContainer& machineList,
                                                CurveTrackSegmentContainer& implementList)
{
    if (m_implementGuidance == nullptr)
        return false;
    // The machine's list is what the guidance task makes of the chain, while the implement's list
    // is the chain itself slid back by the trail.
    m_implementGuidance->ConvertToImplementPath(generated, machineList);
    return ShiftSegmentsBack(generated, trail, implementList);
}

// Slides the chain back along its own course: each output segment joins the points that lie the
// given distance behind the ends of its source segment. Before the chain's start the course is
// continued straight along the first heading. The two lists must be different objects, since out
// is cleared before source is read.
bool BoundaryTurnCreator::ShiftSegmentsBack(const CurveTrackSegmentContainer& source, double distance,
                                            CurveTrackSegmentContainer& out)
{
    out.Clear();
    if (source.Size() == 0)
        return false;
    const std::vector<CurvedTrackLineSegment> segments(source.Items().begin(), source.Items().end());
    const CurvedTrackLineSegment& first = segments.front();
    const CurvedTrackLineSegment& last = segments.back();
    const double theta1 = double(first.GetHeading()) / kDegreesPerRadian;
    const double thetaN = double(last.GetHeading()) / kDegreesPerRadian;
    // Follows the output point along the course. With three segments of 200 and a distance of 300
    // it starts at -300, and the ends come out at -100, 100 and 300, the last being 300 short of
    // the chain's 600.
    double u = -distance;
    double north = first.GetStartNorth() + u * std::cos(theta1);
    double east = first.GetStartEast() + u * std::sin(theta1);
    std::size_t cursor = 0;
    for (const CurvedTrackLineSegment& segment : segments) {
        u += segment.GetLength();
        CurvedTrackLineSegment shifted;
        // Each piece starts where the one before ended, so the shifted list has no gaps.
        shifted.SetStart(east, north);
        if (u >= 0.0) {
            // The cursor only moves forward: u stays measured from its start.
            while (cursor < segments.size() && u > segments[cursor].GetLength()) {
                u -= segments[cursor].GetLength();
                ++cursor;
            }
            // Reached when the point runs past the last segment, as rounding can cause with a
            // distance near zero; u is then the excess, laid off along the last heading.
            if (cursor >= segments.size()) {
                north = last.GetEndNorth() + u * std::cos(thetaN);
                east = last.GetEndEast() + u * std::sin(thetaN);
            } else {
                const CurvedTrackLineSegment& at = segments[cursor];
                // A segment without length would divide by zero, so its start point is used.
                const double t = at.GetLength() > 0.0 ? u / at.GetLength() : 0.0;
                north = (1.0 - t) * at.GetStartNorth() + t * at.GetEndNorth();
                east = (1.0 - t) * at.GetStartEast() + t * at.GetEndEast();
            }
        } else {
            north = first.GetStartNorth() + u * std::cos(theta1);
            east = first.GetStartEast() + u * std::sin(theta1);
        }
        shifted.SetEnd(east, north);
        out.PushBack(shifted);
    }
    return out.Size() == source.Size();
}

// Drops leading segments while either start point lies past the middle of its list's first
// segment, then moves the remaining first segment's start onto the point. In a segment of 200, a
// point at 120 drops it and the next one is stretched back; a point at 80 keeps it and shortens it
// to 120.
bool BoundaryTurnCreator::TrimSegmentStarts(CurveTrackSegmentContainer& implementList,
                                            CurveTrackSegmentContainer& machineList, const LocalPoint& implementPoint,
                                            const LocalPoint& machinePoint)
{
    while (implementList.Size() > 0 && machineList.Size() > 0) {
        const CurvedTrackLineSegment& implementFirst = implementList.Front();
        const CurvedTrackLineSegment& machineFirst = machineList.Front();
        if (!(AlongSegment(implementPoint.north, implementPoint.east, implementFirst) >
                  0.5 * implementFirst.GetLength() ||
              AlongSegment(machinePoint.north, machinePoint.east, machineFirst) > 0.5 * machineFirst.GetLength()))
            break;
        // Both lists lose a segment even if only one point asked for it, so that entries with the
        // same index keep belonging together.
        implementList.EraseAt(0);
        machineList.EraseAt(0);
    }
    // The trimming used up a list, so there is no segment left to carry the point and no turn can
    // be made.
    if (implementList.Size() == 0 || machineList.Size() == 0)
        return false;
    for (auto [list, point] : {std::pair{&implementList, &implementPoint}, std::pair{&machineList, &machinePoint}}) {
        CurvedTrackLineSegment first = list->Front();
        first.SetStartEast(point->east);
        first.SetStartNorth(point->north);
        list->ReplaceAt(0, first);
    }
    return true;
}

// The mirror image for the far end: a segment goes while either end point lies before its middle.
// In a segment of 200, a point at 80 drops it and the one before is stretched to the point; at 120
// it is shortened, and at 250 lengthened.
bool BoundaryTurnCreator::TrimSegmentEnds(CurveTrackSegmentContainer& implementList,
                                          CurveTrackSegmentContainer& machineList, const LocalPoint& implementPoint,
                                          const LocalPoint& machinePoint)
{
    while (implementList.Size() > 0 && machineList.Size() > 0) {
        const CurvedTrackLineSegment& implementLast = implementList.Back();
        const CurvedTrackLineSegment& machineLast = machineList.Back();
        if (!(AlongSegment(implementPoint.north, implementPoint.east, implementLast) < 0.5 * implementLast.GetLength() ||
              AlongSegment(machinePoint.north, machinePoint.east, machineLast) < 0.5 * machineLast.GetLength()))
            break;
        // Each list uses its own size for the last index, so this holds even if the two differ in
        // length.
        implementList.EraseAt(implementList.Size() - 1);
        machineList.EraseAt(machineList.Size() - 1);
    }
    if (implementList.Size() == 0 || machineList.Size() == 0)
        return false;
    for (auto [list, point] : {std::pair{&implementList, &implementPoint}, std::pair{&machineList, &machinePoint}}) {
        // Edited as a copy and written back through ReplaceAt; only the end moves, so the joint
        // with the segment before stays closed.
        CurvedTrackLineSegment last = list->Back();
        last.SetEndEast(point->east);
        last.SetEndNorth(point->north);
        list->ReplaceAt(list->Size() - 1, last);
    }
    return true;
}
