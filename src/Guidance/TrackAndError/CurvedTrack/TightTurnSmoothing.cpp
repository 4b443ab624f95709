// Tight-turn smoothing of the curve navigator: a pass translated to the inside
// of a curve turns more tightly than the recorded one; where it turns more
// tightly than the machine can, the corner becomes chords of an arc of the
// tight turn radius.
#include "CurvedTrack/NavigateCurvedTrack.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/ILayerFactory.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "SpatialLibrary/Vector.hpp"

namespace {

constexpr const char* kSource = "NavigateCurvedTrack";
constexpr double kPi = 3.14159265359;
// A chord may cut an inch into the arc.
constexpr double kChordTolerance = 25.4;
constexpr std::uint32_t kBackwardSegments = 8;
constexpr float kArcTestTolerance = 10.0f;
constexpr double kStubLength = 2.0;
constexpr double kSideTolerance = 1e-6;

Vector Direction(const CurvedTrackLineSegment& segment)
{
    return Vector(segment.GetEndEast() - segment.GetStartEast(), segment.GetEndNorth() - segment.GetStartNorth()).Unit();
}

void Move(IPoint* point, const Vector& by) { point->SetXY(point->GetX() + by.GetX(), point->GetY() + by.GetY()); }

}  // namespace

void NavigateCurvedTrack::SetTightTurnRadius(double radius)
{
    m_tightTurnRadius = radius;
    DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "Tight turn radius is %d.%07u", DoubleIntegerPart(radius),
                    DoubleFractionE7(radius));
}

void NavigateCurvedTrack::SetTightTurns(bool on)
{
    m_tightTurns = on;
    DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "Tight turns are %d", static_cast<int>(on));
}

// Fills only the empty slots, so a repeated call keeps the points that exist already.
void NavigateCurvedTrack::CreatePoints()
{
    ILayerFactory* library = SpatialLibraryManager::GetInstance();
    for (IPoint*& point : m_workPoints)
        if (point == nullptr)
            library->CreatePoint(0.0, 0.0, &m_projection, point);
}

void NavigateCurvedTrack::DeletePoints()
{
    bool any = false;
    for (IPoint* point : m_workPoints)
        any = any || point != nullptr;
    // Without points the library instance is not even asked for, so a second call does nothing.
    if (!any)
        return;
    ILayerFactory* library = SpatialLibraryManager::GetInstance();
    for (IPoint*& point : m_workPoints) {
        if (point != nullptr)
            library->DeletePoint(point);
        // The null marks the slot as free: CreatePoints fills it again, and SmoothTightTurns skips
        // its work while it sees one.
        point = nullptr;
    }
}

// Const because only the point behind the pointer moves, not the pointer itself. The slot must
// have been filled by CreatePoints; there is no null check here.
void NavigateCurvedTrack::SetWork(std::size_t index, double east, double north) const
{
    m_workPoints[index]->SetXY(east, north);
}

std::uint32_t NavigateCurvedTrack::SmoothTightTurns(CurveTrackSegmentContainer& list, std::uint32_t firstNew,
                                                    double radius, bool& applied)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    auto size = static_cast<std::uint32_t>(list.Size());
    applied = false;
    DebugHistoryLog(log, "DSGCV085 Start, %u", size);
    for (IPoint* point : m_workPoints) {
        if (point == nullptr) {
            // Outside the mode's start and stop there is nothing to build the
            // turn circle with.
            DebugHistoryLog(log, "DSGCV085 skipped, no work points");
            return size;
        }
    }
    // Also look at the old segments within 3R before the new ones: a corner
    // at the join belongs to both.
    std::uint32_t k = std::min(firstNew, size);
    double walked = 0.0;
    // The step limit bounds the walk when the old segments are very short. With a radius of 5000
    // and segments of 4000 it goes back four segments, as 12000 is still below 15000 and 16000 is
    // not.
    for (std::uint32_t steps = 0; k > 0 && walked < 3.0 * radius && steps < kBackwardSegments; ++steps) {
        --k;
        walked += list.LengthAt(k);
    }
    DebugHistoryLog(log, "DSGCV085 checking %u", size - k - 1);
    // A corner needs a following segment, hence k + 1. The loop ends at the first corner that was
    // rounded, because the list and its indexes have changed by then.
    while (k + 1 < size && !applied) {
        size = SmoothTightTurnAt(list, k, radius, applied);
        ++k;
    }
    DebugHistoryLog(log, "DSGCV085 Done, %u", size);
    return size;
}

// Rounds the corner after segment checkIndex. A turn circle is laid out beside the segment, the
// segments ahead are scanned for where its arc meets them, the construction is shifted back where
// the arc would overshoot, and the arc's points go to InsertArc. Each early return gives the
// unchanged count and leaves applied as it was, so the caller just moves on to the next segment.
std::uint32_t NavigateCurvedTrack::SmoothTightTurnAt(CurveTrackSegmentContainer& list, std::uint32_t checkIndex,
                                                     double radius, bool& applied)
{
    const auto numberTargetSegments = static_cast<std::uint32_t>(list.Size());
    NRV_ASSERT(checkIndex < numberTargetSegments, kSource);
    if (!(checkIndex < numberTargetSegments))
        return numberTargetSegments;
    const std::uint32_t n = numberTargetSegments;
    const CurvedTrackLineSegment s = list.At(checkIndex);
    const Vector u = Direction(s);

    SetWork(SegmentEnd, s.GetEndEast(), s.GetEndNorth());
    SetWork(SegmentStart, s.GetStartEast(), s.GetStartNorth());
    SetWork(Tangent, s.GetEndEast(), s.GetEndNorth());
    SetWork(Stub, s.GetStartEast(), s.GetStartNorth());
    double signedRadius = 0.0;
    // The four points above are the input of PlaceTurnCircle, which derives Centre and Quarter
    // from them and overwrites Stub.
    PlaceTurnCircle(radius, m_sideAngle, signedRadius, false);
    // The negated form also turns away a radius that is not a number.
    if (!(radius > 0.0))
        return n;

    std::uint32_t found = 0;
    std::uint32_t arcEnd = 0;
    bool anyInside = false;
    std::uint32_t insideIndex = 0;
    IPoint* crossings[2] = {Work(Crossing1), Work(Crossing2)};
    const LineSegment guide(Work(Tangent), Work(Stub));
    // Walks the segments after the corner until three radii of their length are covered; the
    // segment that reaches this limit is still tested. The circle can move during the walk, so
    // later segments are measured against the shifted one. A later arc hit replaces an earlier
    // one, which leaves arcEnd at the farthest segment hit.
    auto scan = [&] {
        double walked = 0.0;
        // Any end point that counts as inside is nearer than one radius, so the first one found
        // always replaces this start value.
        double nearest = 2.0 * radius;
        auto it = list.Items().begin();
        std::advance(it, checkIndex + 1);
        for (std::uint32_t i = checkIndex + 1; i < n; ++i, ++it) {
            walked += it->GetLength();
            SetWork(CandidateStart, it->GetStartEast(), it->GetStartNorth());
            SetWork(CandidateEnd, it->GetEndEast(), it->GetEndNorth());
            const double dS = DistanceBetweenPoints(Work(Centre), Work(CandidateStart));
            const double dE = DistanceBetweenPoints(Work(Centre), Work(CandidateEnd));
            // With both ends inside the circle the whole segment is inside, so the arc would pass
            // around it without meeting it.
            if (dS < radius && dE < radius) {
                anyInside = true;
                if (nearest > dS) {
                    nearest = dS;
                    Work(ClosestInside)->SetXY(Work(CandidateStart)->GetX(), Work(CandidateStart)->GetY());
                }
                if (nearest > dE) {
                    nearest = dE;
                    Work(ClosestInside)->SetXY(Work(CandidateEnd)->GetX(), Work(CandidateEnd)->GetY());
                }
                insideIndex = i;
            }
            const LineSegment candidate(Work(CandidateStart), Work(CandidateEnd));
            const LineSegment radiusLine(Work(Centre), Work(Quarter));
            // Quarter is the point of the circle straight ahead of the centre. If a segment cuts
            // the line to it, the construction moves back until Quarter lies on that segment: with
            // a radius of 5000 and a crossing 4000 from the centre, it moves back by 1000.
            if (candidate.Intersects(radiusLine, &m_projection, Work(Crossing1)))
                ShiftTurnConstruction(DistanceBetweenPoints(Work(Quarter), Work(Crossing1)), false);
            const int c = candidate.IntersectWithArc(guide, crossings, signedRadius, &m_projection, kArcTestTolerance);
            if (c > 0) {
                found = static_cast<std::uint32_t>(c);
                arcEnd = i;
            }
            if (!(walked < 3.0 * radius))
                break;
        }
    };
    scan();
    // The second try starts the arc one radius before the segment's end. The length test keeps
    // that tangent point on the segment.
    if (found == 0 && s.GetLength() > radius) {
        // The corner may need the arc to start before the segment's end.
        SetWork(Tangent, s.GetEndEast() - radius * u.GetX(), s.GetEndNorth() - radius * u.GetY());
        // Stub was overwritten by the first placement and must be the segment's start again, or
        // the next one would rotate a direction that is already turned aside.
        SetWork(Stub, s.GetStartEast(), s.GetStartNorth());
        PlaceTurnCircle(radius, m_sideAngle, signedRadius, false);
        anyInside = false;
        scan();
    }
    if (found == 0)
        return n;

    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    DebugHistoryLog(log, "DSGCV085 intersect found %u", found);
    // The distance is measured again because a shift later in the scan may have moved the centre
    // away from a point that was inside when it was tested.
    if (anyInside && DistanceBetweenPoints(Work(Centre), Work(ClosestInside)) < radius) {
        DebugHistoryLog(log, "NAV TIGHTTURN segments inside the arc, cut corner more");
        const Vector toQuarter = Vector(Work(Quarter)->GetX() - Work(Centre)->GetX(),
                                        Work(Quarter)->GetY() - Work(Centre)->GetY())
                                     .Unit();
        // The helper line runs from the inside point parallel to the segment, in the direction
        // from Centre to Quarter. Its distance to the arc is how far the circle must move back for
        // the arc to pass through that point, which then becomes the arc's end.
        SetWork(Spare, Work(ClosestInside)->GetX() + radius * toQuarter.GetX(),
                Work(ClosestInside)->GetY() + radius * toQuarter.GetY());
        const LineSegment inside(Work(ClosestInside), Work(Spare));
        if (inside.IntersectWithArc(guide, crossings, signedRadius, &m_projection, kArcTestTolerance) > 0) {
            ShiftTurnConstruction(DistanceBetweenPoints(Work(ClosestInside), Work(Crossing1)), false);
            Work(Crossing1)->SetXY(Work(ClosestInside)->GetX(), Work(ClosestInside)->GetY());
            arcEnd = insideIndex;
            // One crossing is left, so the choice between two below cannot replace the point just
            // set.
            found = 1;
        }
    }
    // Of two crossings the one farther from the tangent point ends the arc. It is copied to
    // Crossing1, the only one read from here on.
    if (found == 2 && DistanceBetweenPoints(Work(Tangent), Work(Crossing2)) >
                          DistanceBetweenPoints(Work(Tangent), Work(Crossing1)))
        Work(Crossing1)->SetXY(Work(Crossing2)->GetX(), Work(Crossing2)->GetY());

    const std::uint32_t m = ArcPointCount(radius);
    // One arc point cannot make a chord: the corner stays as it is rather
    // than leave the chain broken.
    if (m < 2)
        return n;
    // Stub changes its role: until now it gave the direction from the tangent point to the centre,
    // here it is the far end of the chord under the arc.
    Work(Stub)->SetXY(Work(Crossing1)->GetX(), Work(Crossing1)->GetY());
    const LineSegment chord(Work(Tangent), Work(Stub));
    // The points are written straight into the work slots from ArcPoint1 on, which is where
    // InsertArc reads them. ArcPointCount caps the number asked for at kArcPoints.
    const int written = chord.GetArcPoints(&m_workPoints[ArcPoint1], signedRadius, &m_projection, static_cast<int>(m));
    if (written < 2)
        return n;
    const std::uint32_t count = InsertArc(list, checkIndex, arcEnd, static_cast<std::uint32_t>(written));
    applied = true;
    return count;
}

// Derives the turn circle from Tangent, Stub, SegmentStart and SegmentEnd. Without keepSide the
// direction from Tangent to Stub is turned by the opposite angle, 270 for a side angle of 90,
// because the caller lets it point back along the segment.
void NavigateCurvedTrack::PlaceTurnCircle(double radius, double sideAngle, double& signedRadius, bool keepSide)
{
    double used = sideAngle;
    if (!keepSide)
        used = std::fabs(sideAngle - 90.0) < kSideTolerance ? 270.0 : 90.0;
    const Vector along = Vector(Work(SegmentEnd)->GetX() - Work(SegmentStart)->GetX(),
                                Work(SegmentEnd)->GetY() - Work(SegmentStart)->GetY())
                             .Unit();
    Vector v(Work(Stub)->GetX() - Work(Tangent)->GetX(), Work(Stub)->GetY() - Work(Tangent)->GetY());
    v.Rotate(used);
    const double tx = Work(Tangent)->GetX();
    const double ty = Work(Tangent)->GetY();
    const Vector toCentre = v * radius;
    SetWork(Centre, tx + toCentre.GetX(), ty + toCentre.GetY());
    const double sign = keepSide ? -1.0 : 1.0;
    SetWork(Quarter, Work(Centre)->GetX() + sign * radius * along.GetX(),
            Work(Centre)->GetY() + sign * radius * along.GetY());
    SetWork(Stub, tx + kStubLength * v.GetX(), ty + kStubLength * v.GetY());
    // For side angles of 90 and 270 the sign follows the side angle whatever keepSide is. With 90
    // and no keepSide, used is 270, which gives plus the radius, and the negation below makes it
    // minus; with keepSide, 90 gives minus directly.
    signedRadius = std::fabs(used - 270.0) < kSideTolerance ? radius : -radius;
    if (!keepSide)
        signedRadius = -signedRadius;
}

// Moves the four construction points by the same vector, so the circle keeps its shape and its
// place relative to the tangent point. SegmentStart and SegmentEnd stay put, which keeps the
// direction the same for repeated shifts.
void NavigateCurvedTrack::ShiftTurnConstruction(double distance, bool forward)
{
    const IPoint* from = forward ? Work(SegmentStart) : Work(SegmentEnd);
    const IPoint* to = forward ? Work(SegmentEnd) : Work(SegmentStart);
    const Vector w = Vector(to->GetX() - from->GetX(), to->GetY() - from->GetY()).Unit() * distance;
    for (std::size_t index : {Tangent, Stub, Centre, Quarter})
        Move(Work(index), w);
}

double NavigateCurvedTrack::DistanceBetweenPoints(const IPoint* a, const IPoint* b) const
{
    BaseNumber myBaseNumber;
    a->GetDistance(b, &m_projection, myBaseNumber);
    // The distance carries its own unit and is brought to millimetres here, since callers compare
    // it with radii and track lengths in millimetres.
    const bool converted = SC_SUCCESS == myBaseNumber.SetTargetUnitOfMeasureById("mm");
    NRV_ASSERT(converted, kSource);
    return myBaseNumber.GetTargetValue();
}

std::uint32_t NavigateCurvedTrack::ArcPointCount(double radius)
{
    if (!(radius > kChordTolerance) || kChordTolerance / radius >= 1.0)
        return 0;
    // Half the angle of a chord whose middle lies an inch inside the arc.
    const double theta = std::acos(1.0 - kChordTolerance / radius);
    if (!(theta < kPi / 2.0))
        return 0;
    // A quarter turn divided by theta, rounded down: 15 for a radius of 5000, before the cap.
    // Radii below about 87 mm give fewer than two points, and SmoothTightTurnAt then leaves the
    // corner alone.
    const double count = std::floor((kPi / 2.0) / theta);
    return count >= static_cast<double>(kArcPoints) ? static_cast<std::uint32_t>(kArcPoints)
                                                    : static_cast<std::uint32_t>(count);
}

void NavigateCurvedTrack::LogChain(const CurveTrackSegmentContainer& list, std::uint32_t count) const
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    std::uint32_t i = 0;
    // Both limits are needed because the caller may pass a count that differs from the list's
    // size.
    for (auto it = list.Items().begin(); it != list.Items().end() && i < count; ++it, ++i) {
        DebugHistoryLog(log, "A %u,%d.%07u,%d.%07u", i, DoubleIntegerPart(it->GetStartEast()),
                        DoubleFractionE7(it->GetStartEast()), DoubleIntegerPart(it->GetStartNorth()),
                        DoubleFractionE7(it->GetStartNorth()));
        DebugHistoryLog(log, "B %u,%d.%07u,%d.%07u", i, DoubleIntegerPart(it->GetEndEast()),
                        DoubleFractionE7(it->GetEndEast()), DoubleIntegerPart(it->GetEndNorth()),
                        DoubleFractionE7(it->GetEndNorth()));
        DebugHistoryLog(log, "I %i", static_cast<int>(it->GetId()));
    }
}

// Puts the arc between segments first and last: first is cut at the arc's start, last begins at
// its end, and the segments between them go. Returns the new size, or the old one with the list
// untouched when the indexes or the point count do not fit.
std::uint32_t NavigateCurvedTrack::InsertArc(CurveTrackSegmentContainer& list, std::uint32_t first, std::uint32_t last,
                                             std::uint32_t pointCount)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    DebugHistoryLog(log, "NAV TIGHTTURN pre append");
    LogChain(list, m_segmentCount);
    const auto size = static_cast<std::uint32_t>(list.Size());
    if (pointCount == 0 || pointCount > kArcPoints || last <= first || last >= size)
        return size;
    // Kept so that the back of the list carries the same id after the change as before it.
    const std::int32_t lastId = list.BackId();
    auto arcPoint = [this](std::uint32_t i) { return Work(ArcPoint1 + i - 1); };
    if (pointCount == 1) {
        CurvedTrackLineSegment before = list.At(last - 1);
        before.SetEnd(arcPoint(1)->GetX(), arcPoint(1)->GetY());
        before.SetId(static_cast<std::int32_t>(ConnectorSegmentId));
        list.ReplaceAt(last - 1, before);
    } else {
        CurveTrackSegmentContainer chords;
        // Neighbouring points share a chord, so four points make three chords.
        for (std::uint32_t i = 1; i < pointCount; ++i) {
            CurvedTrackLineSegment piece;
            piece.SetStart(arcPoint(i)->GetX(), arcPoint(i)->GetY());
            piece.SetEnd(arcPoint(i + 1)->GetX(), arcPoint(i + 1)->GetY());
            piece.SetId(static_cast<std::int32_t>(ConnectorSegmentId));
            chords.PushBack(piece);
        }
        if (first > 0) {
            CurvedTrackLineSegment corner = list.At(first);
            corner.SetEnd(chords.Front().GetStartEast(), chords.Front().GetStartNorth());
            list.ReplaceAt(first, corner);
        } else {
            CurvedTrackLineSegment piece = chords.Front();
            piece.SetStart(list.Front().GetStartEast(), list.Front().GetStartNorth());
            chords.ReplaceAt(0, piece);
        }
        const CurvedTrackLineSegment& lastChord = chords.Back();
        CurvedTrackLineSegment after = list.At(last);
        after.SetStart(lastChord.GetEndEast(), lastChord.GetEndNorth());
        // Has to happen before the insertion, while this segment still sits at index last.
        list.ReplaceAt(last, after);
        list.InsertAll(last, chords);
        // The chords went in behind these indexes, so they still name the old corner segments.
        // With first 3 and last 6, three chords enter at 6 and the range is 4 to 5. Neighbouring
        // segments have nothing between them to remove.
        if (last - first > 1)
            list.EraseRange(first + 1, last - 1);
    }
    list.SetIdAt(list.Size() - 1, lastId);
    const auto count = static_cast<std::uint32_t>(list.Size());
    if (pointCount > 1) {
        DebugHistoryLog(log, "NAV TIGHT TURN post append\n");
        LogChain(list, count);
    }
    return count;
}
