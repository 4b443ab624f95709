/*
 * Steers the vehicle along a boundary turn made of straight segments, and has the turn generator
 * produce that chain in the first place. For a new fix, DetermineTrack settles whether the chain
 * is driven forward or backward, moves the path's current segment along, rejects a vehicle that
 * has left the turn, and derives curvature and corrections; CheckTrack then publishes the on-line
 * and validity flags from m_trackValid. Segments hold only east and north offsets from
 * m_referencePosition, which GenerateBoundaryTurnPath stores, so generating and tracking must
 * share that reference.
 */
#include "TrackAndError/BoundaryTurnTrackTask.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/ABLine.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;
// Beyond half a spacing the vehicle is nearer the neighbouring pass than the
// turn; within 0.4 of one it counts as on the line, as on the passes.
constexpr double kOffTrackFactor = 0.5;
constexpr double kOnTrackFactor = 0.4;
// Backing up this far before the first segment leaves the turn behind.
constexpr double kReverseLimitFactor = 0.1;
// These values are also compared with the tracking data's GetReverse(), so they cannot be
// renumbered on their own.
constexpr int kForward = 0;
constexpr int kBackward = 1;

// Prints each value as an integer part and a seven-digit fraction, so the format must hold exactly
// two "%d.%07u" pairs.
void LogPair(const char* format, double a, double b)
{
    DebugHistoryLog(BoundaryTurnLog(), format, DoubleIntegerPart(a), DoubleFractionE7(a), DoubleIntegerPart(b),
                    DoubleFractionE7(b));
}

}  // namespace

DebugHistory& BoundaryTurnLog()
{
    static DebugHistory s_log("T&E BoundaryTurn", 512, false, true);
    return s_log;
}

// Without a generator from the caller, the task points at its own member. A generator passed in is
// not deleted here and must outlive its use by the task.
BoundaryTurnTrackTask::BoundaryTurnTrackTask(GenerateTurnInterface* generator)
    : m_turnGenerator(generator != nullptr ? generator : &m_ownGenerator)
{
    static std::once_flag registered;
    // The log is shared by all tasks of this type, so it is registered once per process however
    // many are constructed.
    std::call_once(registered, [] { DebugHistoryRegister(&BoundaryTurnLog()); });
}

BoundaryTurnTrackTask::~BoundaryTurnTrackTask() { m_turnGenerator = nullptr; }

void BoundaryTurnTrackTask::Exit() { TrackingModeTask::Exit(); }

// Setting m_firstFix makes the next fix publish a track line even if it stays on the segment it
// starts on. The curvature state is cleared so that nothing carries over from earlier tracking.
void BoundaryTurnTrackTask::Enter(std::uint32_t mode)
{
    TrackingModeTask::Enter(mode);
    m_firstFix = 1;
    m_curvature.Reset();
}

// Null when there is no current path or it is not a boundary turn; callers have to check.
PathBoundaryTurn* BoundaryTurnTrackTask::GetTurnPath() { return dynamic_cast<PathBoundaryTurn*>(GetCurrentPath()); }

// Flat conversion around the reference: the difference in degrees times the length of a degree
// there. If a degree of latitude measures 111,000 m, a position 0.001 degree north of the
// reference gives north = 111 m. On failure the outputs are left untouched.
bool BoundaryTurnTrackTask::GetLocalOffsets(const GPSPosition& position, double& north, double& east) const
{
    double latitude = 0.0, longitude = 0.0, referenceLatitude = 0.0, referenceLongitude = 0.0;
    double perLatitude = 0.0, perLongitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude) ||
        !m_referencePosition.GetLatitude(referenceLatitude) || !m_referencePosition.GetLongitude(referenceLongitude) ||
        !m_referencePosition.GetDistancePerDegreeLatitude(perLatitude) ||
        !m_referencePosition.GetDistancePerDegreeLongitude(perLongitude))
        return false;
    north = (latitude - referenceLatitude) * perLatitude;
    east = (longitude - referenceLongitude) * perLongitude;
    return true;
}

// Compares the vehicle's heading with that of the current segment. This is also where a missing
// position is caught: the later steps of DetermineTrack dereference it unchecked, so this has to
// run first.
bool BoundaryTurnTrackTask::GetRelativeDirection(const PathBoundaryTurn& path, int& direction) const
{
    CurvedTrackLineSegment current;
    float heading = 0.0f;
    const GPSPosition* position = GetCalculation()->GetCurrentPosition();
    if (!path.GetCurrentSegment(current) || position == nullptr || !position->GetHeading(heading))
        return false;
    direction = IsOppositeHeading(heading, current.GetHeading()) ? kBackward : kForward;
    return true;
}

bool BoundaryTurnTrackTask::DetermineTrack()
{
    TrackAndErrorData& data = *GetCalculation();
    PathBoundaryTurn* path = GetTurnPath();
    int direction = kForward;
    bool advanced = false;
    // The order matters: the direction decides which way the segments are walked, and the
    // off-track check must look at the segment reached by that walk, not at the one the previous
    // fix ended on.
    if (path != nullptr && GetRelativeDirection(*path, direction) && TrackCurrentSegment(*path, direction, advanced) &&
        !CheckOffTrack(*path, direction)) {
        ComputeTrackInfo(*path, direction, advanced);
        return true;
    }
    // Zeroed so that corrections from the last good fix do not stay in force once the turn is no
    // longer tracked.
    data.SetCurvature(0.0f);
    data.SetHeadingCorrection(0.0);
    data.SetLateralCorrection(0.0);
    m_trackValid = 0;
    return false;
}

// Walks the current segment along until it suits the position. The loop can pass several segments
// in one fix, which matters where segments are short compared with the distance driven between
// fixes.
bool BoundaryTurnTrackTask::TrackCurrentSegment(PathBoundaryTurn& path, int direction, bool& advanced)
{
    advanced = false;
    CurvedTrackLineSegment last;
    last.Reset();
    double north = 0.0, east = 0.0;
    if (!GetLocalOffsets(*GetCalculation()->GetCurrentPosition(), north, east)) {
        DebugHistoryLog(BoundaryTurnLog(), "nav failure: Could not convert current GPS position to relative offsets");
    } else {
        for (;;) {
            CurvedTrackLineSegment current;
            double along1 = 0.0, cross1 = 0.0;
            if (!path.GetCurrentSegment(current) || !current.ProjectPoint(north, east, along1, cross1)) {
                DebugHistoryLog(BoundaryTurnLog(), "nav failure: current segment not found or TrackInfo not calcuated");
                return false;
            }
            last = current;
            CurvedTrackLineSegment next;
            // No extension here: on the last segment in the driving direction the walk must stop,
            // as there is nothing further to move to.
            if (!GetNextSegment(path, direction, next, false))
                break;
            double along2 = 0.0, cross2 = 0.0;
            if (!next.ProjectPoint(north, east, along2, cross2)) {
                DebugHistoryLog(BoundaryTurnLog(), "nav failure: next TrackInfo not calculated");
                return false;
            }
            if (!UpdateCurrentSegment(path, direction, along1, current.GetLength(), along2, next.GetLength()))
                break;
            advanced = true;
        }
    }
    // The track line is replaced only when the segment changed or on the first fix after Enter;
    // otherwise the line already set still holds.
    if (advanced || m_firstFix != 0) {
        m_firstFix = 0;
        return SetTrackLineFromSegment(last);
    }
    return true;
}

// Moves on only when the position is beyond the current segment and has also reached the next one.
// On the outside of a bend a position can be past the first and still short of the second; the
// current segment is then kept.
bool BoundaryTurnTrackTask::UpdateCurrentSegment(PathBoundaryTurn& path, int direction, double along1, double len1,
                                                 double along2, double len2)
{
    if (direction == kForward) {
        // With len1 = 5000, along1 = 5100 and along2 = 80 the path advances; with along2 = -20 it
        // stays.
        if (along1 > len1 && along2 >= 0.0 && path.Advance()) {
            DebugHistoryLog(BoundaryTurnLog(), "Advanced to next segment");
            return true;
        }
    } else if (direction == kBackward) {
        // Distances still run in the chain's own direction, so driving backward leaves a segment
        // through its start (below 0) and enters the previous one through its end (at most len2).
        if (along1 < 0.0 && along2 <= len2 && path.StepBack()) {
            DebugHistoryLog(BoundaryTurnLog(), "Advanced to previous segment");
            return true;
        }
    } else {
        DebugHistoryLog(BoundaryTurnLog(), "UpdateCurrentSegment couldn't update segment, unsupported relative direction");
    }
    return false;
}

// Gives the neighbour in the driving direction. With extend set, the end of the chain yields a
// made-up continuation instead of false, so curvature can still be computed on the last segment.
bool BoundaryTurnTrackTask::GetNextSegment(const PathBoundaryTurn& path, int direction, CurvedTrackLineSegment& out,
                                           bool extend) const
{
    bool found = false;
    if (direction == kForward) {
        found = path.GetNextSegment(out);
    } else if (direction == kBackward) {
        found = path.GetPreviousSegment(out);
    } else {
        DebugHistoryLog(BoundaryTurnLog(), "GetNextSegment failed, unsupported relative direction");
        return false;
    }
    if (found || !extend)
        return found;
    CurvedTrackLineSegment current;
    if (!path.GetCurrentSegment(current))
        return false;
    // The current segment once more beyond the end it is driven towards.
    const double sign = direction == kForward ? 1.0 : -1.0;
    // A segment from north 0 to 1000 continues as 1000 to 2000 when driven forward, and as -1000
    // to 0 when driven backward. Both ends shift by the same amount, so length and heading stay
    // the same.
    const double dNorth = sign * (current.GetEndNorth() - current.GetStartNorth());
    const double dEast = sign * (current.GetEndEast() - current.GetStartEast());
    out = current;
    out.SetStart(current.GetStartEast() + dEast, current.GetStartNorth() + dNorth);
    out.SetEnd(current.GetEndEast() + dEast, current.GetEndNorth() + dNorth);
    return true;
}

// Segment offsets mean nothing without their reference, so no line is set until that has a
// latitude and longitude.
bool BoundaryTurnTrackTask::SetTrackLineFromSegment(const CurvedTrackLineSegment& segment)
{
    ABLine line;
    if (!m_referencePosition.IsLatLonSet() || !segment.ToABLine(line, m_referencePosition))
        return false;
    GetCalculation()->SetLine(line);
    SetLineChanged();
    return true;
}

// True also when the position cannot be projected, so an unusable fix counts as off the turn. With
// a spacing of 6000 the limit to either side is 3000.
bool BoundaryTurnTrackTask::CheckOffTrack(const PathBoundaryTurn& path, int direction) const
{
    double north = 0.0, east = 0.0, along = 0.0, cross = 0.0;
    CurvedTrackLineSegment current;
    if (!GetLocalOffsets(*GetCalculation()->GetCurrentPosition(), north, east) || !path.GetCurrentSegment(current) ||
        !current.ProjectPoint(north, east, along, cross))
        return true;
    if (std::fabs(cross) > kOffTrackFactor * GetCalculation()->GetTrackSpacing()) {
        DebugHistoryLog(BoundaryTurnLog(), "Offtrack value > .5 * TrackSpacing");
        return true;
    }
    CurvedTrackLineSegment previous;
    // Applies only when there is no previous segment to step back to. On a first segment of length
    // 4000, the turn is given up once along falls below -400.
    if (direction == kBackward && !path.GetPreviousSegment(previous) &&
        along < -kReverseLimitFactor * current.GetLength()) {
        DebugHistoryLog(BoundaryTurnLog(), "In reverse on first segment and along value < -0.1 * segmentLength");
        return true;
    }
    return false;
}

void BoundaryTurnTrackTask::ComputeTrackInfo(const PathBoundaryTurn& path, int direction, bool advanced)
{
    TrackAndErrorData& data = *GetCalculation();
    // Curvature state built up in one driving direction does not fit the other, so a change of
    // direction starts it afresh.
    if (direction != data.GetReverse())
        m_curvature.Reset();
    double north = 0.0, east = 0.0, along = 0.0, cross = 0.0;
    CurvedTrackLineSegment current;
    CurvedTrackLineSegment next;
    if (!GetLocalOffsets(*data.GetCurrentPosition(), north, east) || !path.GetCurrentSegment(current) ||
        !current.ProjectPoint(north, east, along, cross) || !GetNextSegment(path, direction, next, true)) {
        m_trackValid = 0;
        return;
    }
    std::uint32_t count = 0;
    if (direction == kForward) {
        count = std::uint32_t(path.GetAheadCount());
    } else if (direction == kBackward) {
        // Driven backward, both segments are flipped so that the curvature code sees forward
        // travel. The distance along is then measured from the other end: 1000 along a segment of
        // 4000 becomes 3000.
        CurvedSegmentGeometry::ReverseSegment(current);
        CurvedSegmentGeometry::ReverseSegment(next);
        along = current.GetLength() - along;
        count = std::uint32_t(path.GetPassedCount()) + 1;
    }
    // On the first segment in reverse the count comes to 1, yet next holds the extension, so two
    // segments are in fact handed over.
    if (count == 1)
        count = 2;
    m_curvature.Compute(count, current, next, along, cross, advanced);
    data.SetCurvature(m_curvature.GetCurvature());
    data.SetHeadingCorrection(m_curvature.GetHeadingDeviation());
    data.SetLateralCorrection(m_curvature.GetLateralOffset());
    LogPair("\tBTLOG 1 - %d.%07u, %d.%07u", data.GetCrossTrackError(), data.GetHeadingError());
    LogPair("\tBTLOG 2 - %d.%07u, %d.%07u", m_curvature.GetHeadingDeviation(), m_curvature.GetLateralOffset());
    m_trackValid = 1;
}

// The on-line limit is tighter than the off-track limit: with a spacing of 6000, an error between
// 2400 and 3000 can still be tracked, with curvature valid, while the vehicle is reported as not
// on the line.
bool BoundaryTurnTrackTask::CheckTrack()
{
    TrackAndErrorData& data = *GetCalculation();
    data.SetTrackNumber(m_trackNumber);
    if (m_trackValid != 0) {
        data.SetOnLine(std::fabs(data.GetCrossTrackError()) < kOnTrackFactor * data.GetTrackSpacing() ? 1 : 0);
        data.SetCurvatureValid(1);
    } else {
        data.SetOnLine(0);
        data.SetCurvatureValid(0);
    }
    UpdatePathProgress();
    return true;
}

void BoundaryTurnTrackTask::UpdatePathProgress()
{
    if (PathBoundaryTurn* path = GetTurnPath())
        path->SetAlongDistance(GetCalculation()->GetAlongTrackDistance());
}

// Appends the turn to out without clearing it. Segments are added only after every check has
// passed, so a false return leaves out as it was.
bool BoundaryTurnTrackTask::GenerateBoundaryTurnPath(CurveTrackSegmentContainer& out, const GPSPosition& start,
                                                     float heading, double entryLength, double exitLength,
                                                     const GPSPosition& end, const GPSPosition& reference,
                                                     std::int32_t tracks, double width)
{
    // An unset reference keeps the one already stored. A new one stays stored even if generation
    // fails further down, and later offsets are then measured from it.
    if (reference.IsLatLonSet()) {
        m_referencePosition = reference;
        double latitude = 0.0, longitude = 0.0;
        reference.GetLatitude(latitude);
        reference.GetLongitude(longitude);
        DebugHistoryLog(BoundaryTurnLog(), "Ref pos set - Lat: %d.%07u  Lon: %d.%07u", DoubleIntegerPart(latitude),
                        DoubleFractionE7(latitude), DoubleIntegerPart(longitude), DoubleFractionE7(longitude));
    }
    // Both radii must have been given, since the larger of the two shapes the turn.
    if (m_implementTurnRadius == NO_RADIUS || m_machineTurnRadius == NO_RADIUS)
        return false;
    // The turn must suit both the machine and what it pulls.
    const double radius = std::max(m_implementTurnRadius, m_machineTurnRadius);
    // Distance between the pass being left and the one being entered: 3 tracks at a spacing of
    // 6000 make 18000.
    const double spacing = GetCalculation()->GetTrackSpacing() * double(tracks);
    const double halfWidth = std::max(width * 0.5, MIN_HALF_WIDTH);
    if (m_turnGenerator->Initialize(radius, spacing, MIN_POINT_SPACING, halfWidth) != 1) {
        DebugHistoryLog(BoundaryTurnLog(), "Turn generation failure: Initialize failed");
        LogPair("\tradius: %d.%07u  spacing: %d.%07u", radius, spacing);
        return false;
    }
    double startNorth = 0.0, startEast = 0.0, endNorth = 0.0, endEast = 0.0;
    if (!GetLocalOffsets(start, startNorth, startEast) || !GetLocalOffsets(end, endNorth, endEast)) {
        DebugHistoryLog(BoundaryTurnLog(), "Turn generation failure: start/end invalid");
        LogPair("\tstart, %d.%07u, %d.%07u", startEast, startNorth);
        LogPair("\tend, %d.%07u, %d.%07u", endEast, endNorth);
        return false;
    }
    // The generator takes east before north and the heading in radians, so 90 degrees goes in as
    // about 1.5708.
    if (m_turnGenerator->GeneratePoints(startEast, startNorth, endEast, endNorth, double(heading) / kDegreesPerRadian,
                                        entryLength, exitLength) != 1) {
        DebugHistoryLog(BoundaryTurnLog(), "Turn generation failure: GeneratePoints failed");
        return false;
    }
    // One slot more than a turn may have, so that a generator giving too
    // many points is seen to.
    double easts[MAX_TURN_POINTS + 1] = {};
    double norths[MAX_TURN_POINTS + 1] = {};
    const int count = m_turnGenerator->GetPoints(easts, norths, std::uint8_t(MAX_TURN_POINTS + 1));
    // A result that fills the spare slot is over the limit and is refused. Fewer than three points
    // would make less than two segments, which is no turn.
    if (count > MAX_TURN_POINTS || count < 3) {
        DebugHistoryLog(BoundaryTurnLog(), "Turn generation failure: points not retrieved");
        DebugHistoryLog(BoundaryTurnLog(), "\tpoints returned: %d", count);
        return false;
    }
    DebugHistoryLog(BoundaryTurnLog(), "Turn path created : %d segments", count - 1);
    LogPair("\tstart, %d.%07u, %d.%07u", startEast, startNorth);
    LogPair("\tend, %d.%07u, %d.%07u", endEast, endNorth);
    // Each segment starts at the point where the one before ended, so the chain has no gaps; 5
    // points give 4 segments.
    for (int i = 0; i + 1 < count; ++i) {
        CurvedTrackLineSegment segment;
        segment.SetStart(easts[i], norths[i]);
        segment.SetEnd(easts[i + 1], norths[i + 1]);
        out.PushBack(segment);
        LogPair("\tsegment\tA, %d.%07u, %d.%07u,", easts[i], norths[i]);
        LogPair("\t\tB, %d.%07u, %d.%07u,", easts[i + 1], norths[i + 1]);
    }
    return true;
}
