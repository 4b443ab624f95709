/*
 * Builds shifted copies of guidance paths: the machine path in list 1 is offset into the implement
 * path in list 0, and both act as controls for further paths along corners and margins. The
 * dimension setters turn lengths and widths into inline and lateral offsets stored per
 * association. Update handles machine to implement first, then the selected associations, so
 * derived paths see the implement path of the same call. A new control path is copied whole, a
 * modified one is patched, and position 0 also gets its along distance. InitialiseAssociations
 * must come first because it assigns the list numbers the rest look up.
 */
#include "TrackAndError/ExtentPathCreator.hpp"

#include <cmath>
#include <cstring>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "OSWrapper/Assert.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

constexpr const char* kSource = "Guidance/TrackAndError/ExtentPathCreator";
constexpr int kPositions = 3;
// Byte offset in a message at which the dimension structure starts; both FromMessage functions
// copy from here.
constexpr std::size_t kMessageBody = 24;

// Table rows: extent list, control list.
constexpr std::int32_t kLists[ExtentPathCreator::AssociationCount][2] = {
    {3, 0}, {4, 0}, {5, 0}, {2, 0}, {10, 1}, {11, 1}, {7, 0}, {6, 0}, {8, 0}, {9, 0},
};

// The corner used for a boundary crossed at an angle: rear edge when trailing.
constexpr std::size_t kLeadingAcute = 3, kLeadingObtuse = 0, kTrailingAcute = 1, kTrailingObtuse = 2;

double Radians(double degrees) { return degrees / GPSPosition::DEGREES_PER_RADIAN; }

// The whole chain in travel order: passed from the oldest, then ahead.
void SegmentsInPathOrder(const PathBoundaryTurn& turn, CurveTrackSegmentContainer& chain)
{
    CurveTrackSegmentContainer passed, ahead;
    turn.CopyPassedSegments(passed);
    turn.CopyAheadSegments(ahead);
    chain.Clear();
    for (auto it = passed.Items().rbegin(); it != passed.Items().rend(); ++it)
        chain.PushBack(*it);
    chain.AppendAll(ahead);
}

}  // namespace

// The bytes are copied straight into the structure, so its layout must match the message body, and
// the caller must supply at least kMessageBody plus sizeof d readable bytes. Using memcpy also
// means the message needs no particular alignment.
MachineDimensions MachineDimensions::FromMessage(const std::uint8_t* message)
{
    MachineDimensions d;
    std::memcpy(&d, message + kMessageBody, sizeof d);
    return d;
}

ImplementDimensions ImplementDimensions::FromMessage(const std::uint8_t* message)
{
    ImplementDimensions d;
    std::memcpy(&d, message + kMessageBody, sizeof d);
    // Overwrites whatever the message carried in this field, so it is zero in every result.
    d.unset = 0;
    return d;
}

// Fills in list numbers only; the offsets come from the dimension setters. Those setters use the
// list numbers to decide which paths to reset, so this has to run before them.
void ExtentPathCreator::InitialiseAssociations()
{
    for (std::size_t i = 0; i < AssociationCount; ++i) {
        m_associations[i].extentPathList = kLists[i][0];
        m_associations[i].controlPathList = kLists[i][1];
    }
    m_machineToImplement.controlPathList = 1;
    m_machineToImplement.extentPathList = 0;
}

void ExtentPathCreator::ResetExtentPaths(std::int32_t list)
{
    // Lets the dimension setters run before a path manager is attached: the offsets are still
    // stored and there is simply nothing to reset.
    if (m_pathManager == nullptr)
        return;
    for (int position = 0; position < kPositions; ++position)
        if (PathBase* path = m_pathManager->GetPath(list, position))
            path->Reset();
}

// Needs both m_implement and m_machine, so each setter calls it after storing its own part.
// Implement paths built with the former offset no longer fit, which is why their list is reset at
// the end.
void ExtentPathCreator::UpdateMachineToImplementOffset()
{
    const double icp = m_implement.inlineControlPointOffset;
    m_machineToImplement.OffsetLateral = 0.0;
    // A negative inline offset lies behind the machine path, seen in the travel direction. With a
    // nonzero type, a control point offset of 1000, receiver offset of 500 and connection offset
    // of 2000 give -3500.
    m_machineToImplement.OffsetInline = m_implement.inlineControlPointOffsetType != 0
                                          ? -(icp + m_machine.inlineReceiverOffset + m_machine.inlineConnectionPointOffset)
                                          : icp + m_machine.inlineConnectionPointOffset;
    ResetExtentPaths(m_machineToImplement.extentPathList);
}

// Recomputes the implement corners relative to the control path. Entries 0 to 3 use half the
// working width, while entries 6 to 9 use half the physical width plus m_margin, so a changed
// margin also requires this call.
void ExtentPathCreator::SetImplementDimensions(const ImplementDimensions& dimensions)
{
    DebugHistoryLog(PathHandlingLog(), "ExtentPathCreator::SetImplementDimensions was called");
    ResetExtentPaths(0);
    m_implement = dimensions;
    UpdateMachineToImplementOffset();

    // Front works out as control point offset minus front offset, and rear is one length behind
    // it. With offsets 1000 and 500 and a length of 2000, centre is -500, front 500 and rear
    // -1500.
    const double centre = m_implement.inlineControlPointOffset - m_implement.inlineFrontOffset - m_implement.length / 2.0;
    const double front = centre + m_implement.length / 2.0;
    const double rear = centre - m_implement.length / 2.0;
    const double halfWidth = m_implement.workingWidth / 2.0;
    const double widened = m_margin + m_implement.physicalWidth / 2.0;
    auto set = [this](std::size_t entry, double inlineOffset, double lateralOffset) {
        m_associations[entry].OffsetInline = inlineOffset;
        m_associations[entry].OffsetLateral = lateralOffset;
    };
    set(0, front, halfWidth);
    set(1, rear, halfWidth);
    set(2, rear, -halfWidth);
    set(3, front, -halfWidth);
    set(6, front, widened);
    ResetExtentPaths(m_associations[6].extentPathList);
    set(7, front, -widened);
    ResetExtentPaths(m_associations[7].extentPathList);
    set(8, rear, widened);
    set(9, rear, -widened);
}

// Besides the machine to implement offset, this sets entries 4 and 5, the two margin lines beside
// the machine path. They use the lateral control point offset of the implement held at the time of
// the call.
void ExtentPathCreator::SetMachineDimensions(const MachineDimensions& dimensions)
{
    m_machine = dimensions;
    ResetExtentPaths(1);
    UpdateMachineToImplementOffset();
    const double lcp = m_implement.lateralControlPointOffset;
    const bool lateralTypeSet = m_implement.lateralControlPointOffsetType != 0;
    m_associations[4].OffsetInline = 0.0;
    // A set type flips the sign of the lateral offset, and the margin is then applied to both
    // sides. For an offset of 200 and a margin of 945 the pair is -1145 and 745 when set, -745 and
    // 1145 when not.
    m_associations[4].OffsetLateral = lateralTypeSet ? -(m_margin + lcp) : lcp - m_margin;
    m_associations[5].OffsetInline = 0.0;
    m_associations[5].OffsetLateral = lateralTypeSet ? m_margin - lcp : lcp + m_margin;
    ResetExtentPaths(m_associations[4].extentPathList);
    ResetExtentPaths(m_associations[5].extentPathList);
}

void ExtentPathCreator::SetCorrectionClass(std::int32_t code)
{
    // An unchanged code must leave early, because the setters below reset paths and would throw
    // away valid ones each time the same code is reported.
    if (code == m_correctionClass)
        return;
    m_correctionClass = code;
    // The expected position error of the correction, in each direction.
    const double r = code == 5 ? 250.0 : (code == 6 || code == 7) ? 25.0 : 2000.0;
    // Combines two equal errors at right angles and adds a fixed allowance. Code 5 gives 353.55 +
    // 591.44 = 944.99; codes 6 and 7 give about 626.80; any other code falls back to 2000 and
    // gives about 3419.87.
    m_margin = std::sqrt(2.0 * r * r) + 591.44;
    // Feeding the stored dimensions back through the setters applies the new margin to entries 6
    // to 9 here and to entries 4 and 5 in the next call. The margin therefore has to be assigned
    // first.
    SetImplementDimensions(m_implement);
    SetMachineDimensions(m_machine);
}

bool ExtentPathCreator::Update()
{
    AcknowledgeOnNewMachinePath();
    // Not forced, so a new boundary turn is not copied from the machine path at this point, though
    // a modified one is still followed.
    ProcessAllPositions(m_machineToImplement, false);
    // Both bounds are inclusive, so m_lastProcessed must stay below AssociationCount.
    for (std::size_t entry = m_firstProcessed; entry <= m_lastProcessed; ++entry) {
        ProcessAllPositions(m_associations[entry], true);
        // Joining must wait until all positions of the association are processed, since the turn
        // at position 1 takes its end points from the extent straights at positions 0 and 2.
        ConnectTurnExtent(m_associations[entry], 1);
    }
    if (m_pathManager != nullptr)
        for (int position = 0; position < kPositions; ++position)
            if (const PathBase* path = m_pathManager->GetValidPath(0, position); path != nullptr && path->IsNew())
                LogExtentPathCreated(m_machineToImplement, position);
    return true;
}

// Acts only when the current machine path is new while a valid next path is not. If both are new,
// or there is no next path, nothing is reset. Update calls it before any copying, so fresh extents
// are not affected by the reset in that call.
void ExtentPathCreator::AcknowledgeOnNewMachinePath()
{
    if (m_pathManager == nullptr)
        return;
    const PathBase* current = m_pathManager->GetValidPath(1, 0);
    const PathBase* next = m_pathManager->GetValidPath(1, 1);
    if (current != nullptr && current->IsNew() && next != nullptr && !next->IsNew())
        m_pathManager->ResetOtherPaths();
}

void ExtentPathCreator::ProcessAllPositions(const ExtentPathAssociation& association, bool force)
{
    for (int position = 0; position < kPositions; ++position)
        ProcessAssociation(association, position, force);
}

void ExtentPathCreator::ProcessMachineToImplement(int position)
{
    // Forced, which is what allows a new boundary turn through to the implement list. The control
    // path must still be flagged new or modified for anything to be copied.
    ProcessAssociation(m_machineToImplement, position, true);
}

// Runs the association backwards: list 0 becomes the control and list 1 receives the result. Both
// offsets are negated, so -3500 inline becomes 3500 and the shift cancels out at the same heading.
// If the implement path at this position is not valid, the machine path there is reset.
void ExtentPathCreator::RebuildMachineFromImplement(int position)
{
    ExtentPathAssociation reverse;
    reverse.controlPathList = 0;
    reverse.extentPathList = 1;
    reverse.OffsetInline = -m_machineToImplement.OffsetInline;
    reverse.OffsetLateral = -m_machineToImplement.OffsetLateral;
    ProcessAssociation(reverse, position, true);
}

// Adds the three lengths whatever the control point type is. It carries no direction, so it cannot
// stand in for m_machineToImplement.OffsetInline, whose sign depends on that type.
double ExtentPathCreator::GetMachineToImplementInlineDistance() const
{
    return m_implement.inlineControlPointOffset + m_machine.inlineConnectionPointOffset + m_machine.inlineReceiverOffset;
}

// Brings one extent path in line with its control path. The force flag only lifts the restriction
// on new boundary turns; it does not cause a copy of a path that is neither new nor modified.
void ExtentPathCreator::ProcessAssociation(const ExtentPathAssociation& association, int position, bool force)
{
    if (m_pathManager == nullptr)
        return;
    PathBase* control = m_pathManager->GetValidPath(association.controlPathList, position);
    // An extent may not outlive its control path, otherwise a stale line would remain in its list.
    if (control == nullptr) {
        if (PathBase* extent = m_pathManager->GetValidPath(association.extentPathList, position))
            extent->Reset();
        return;
    }
    // A new machine turn reaches the implement only through the turn creator.
    const bool isNew = (force || control->GetPathType() != PATH_BOUNDARY_TURN) && control->IsNew();
    if (isNew) {
        // Clearing comes before the copy because turn segments are appended, and leftovers would
        // end up in front of the new chain. A path both new and modified takes only this branch,
        // as the full copy already includes the changes.
        if (PathBase* extent = m_pathManager->GetPath(association.extentPathList, position))
            extent->Reset();
        HandleCreateNew(association, position);
    } else if (control->IsModified()) {
        HandleModified(association, position);
    }
    // Comes after the create or modify step so that the distance is set on the updated extent.
    if (position == 0)
        UpdateAlong(association, position);
}

// Gatekeeper for HandleCreateNew, HandleModified and UpdateAlong. They use the control and extent
// pointers without a null check of their own because both are confirmed here, along with the
// tracking mode and a supported control path type.
bool ExtentPathCreator::IsProcessable(const ExtentPathAssociation& association, int position) const
{
    if (m_pathManager == nullptr)
        return false;
    const PathBase* control = m_pathManager->GetPath(association.controlPathList, position);
    const std::uint32_t mode = m_pathManager->GetTrackingMode();
    return control != nullptr && m_pathManager->GetPath(association.extentPathList, position) != nullptr &&
           (mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_BOUNDARY_TURN) &&
           (control->GetPathType() == PATH_STRAIGHT || control->GetPathType() == PATH_BOUNDARY_TURN);
}

// Shifts a point by the association offsets, rotated from the travel direction into north and
// east. Positive inline is ahead and positive lateral is to the right: at heading 90, inline 2 and
// lateral 3 give north -3 and east 2. On failure the output is invalidated, so a reused variable
// cannot keep an earlier point.
bool ExtentPathCreator::OffsetPosition(const GPSPosition& p, GPSPosition& out, float heading, bool forward,
                                       const ExtentPathAssociation& association)
{
    if (!p.IsLatLonSet()) {
        out.Invalidate();
        return false;
    }
    double h = heading;
    // Driving against the line turns the offsets around with the vehicle. A heading of 270 becomes
    // 450 and wraps to 90; one subtraction is enough for headings from 0 up to 360.
    if (!forward) {
        h += 180.0;
        if (h >= 360.0)
            h -= 360.0;
    }
    const double t = Radians(h);
    const double north = association.OffsetInline * std::cos(t) - association.OffsetLateral * std::sin(t);
    const double east = association.OffsetInline * std::sin(t) + association.OffsetLateral * std::cos(t);
    if (!p.OffsetBy(out, north, east)) {
        out.Invalidate();
        return false;
    }
    return true;
}

void ExtentPathCreator::HandleCreateNew(const ExtentPathAssociation& association, int position)
{
    if (!IsProcessable(association, position))
        return;
    PathBase* control = m_pathManager->GetPath(association.controlPathList, position);
    PathBase* extent = m_pathManager->GetPath(association.extentPathList, position);
    // Turn segments are stored as north and east offsets from a reference position, so copied
    // segments describe the right place only if the extent shares the reference of its control.
    extent->SetReferencePosition(control->GetReferencePosition());

    if (auto* line = dynamic_cast<PathStraight*>(control)) {
        auto* target = dynamic_cast<PathStraight*>(extent);
        if (target == nullptr)
            return;
        const float heading = line->GetHeading();
        const bool forward = line->IsForward();
        GPSPosition a(GPSPosition::UNITS_MILLIMETRES), b(GPSPosition::UNITS_MILLIMETRES);
        // The line is set only if both points could be shifted. Start and end are handled
        // separately below, so one that cannot be shifted does not hold back the other.
        if (OffsetPosition(line->GetPointA(), a, heading, forward, association) &&
            OffsetPosition(line->GetPointB(), b, heading, forward, association))
            target->SetLine(a, b, forward, heading, line->GetTrackNumber());
        GPSPosition point(GPSPosition::UNITS_MILLIMETRES);
        if (OffsetPosition(line->GetStartPosition(), point, heading, forward, association))
            target->SetStart(point);
        if (OffsetPosition(line->GetEndPosition(), point, heading, forward, association))
            target->SetEnd(point);
        return;
    }
    auto* turn = dynamic_cast<PathBoundaryTurn*>(control);
    auto* target = dynamic_cast<PathBoundaryTurn*>(extent);
    if (turn == nullptr || target == nullptr)
        return;
    CurveTrackSegmentContainer chain;
    SegmentsInPathOrder(*turn, chain);
    if (chain.Size() == 0)
        return;
    // Moves the chain as a whole and in path order, which is why passed and ahead segments were
    // merged first.
    CurvedSegmentGeometry::MoveSegmentChain(association.OffsetInline, association.OffsetLateral, chain);
    for (const auto& segment : chain.Items())
        target->AppendSegment(segment, true);
}

// Patches an existing extent without rebuilding it: a straight gets its changed end points, and a
// turn is stepped until its passed count equals that of the control.
void ExtentPathCreator::HandleModified(const ExtentPathAssociation& association, int position)
{
    if (!IsProcessable(association, position))
        return;
    PathBase* control = m_pathManager->GetPath(association.controlPathList, position);
    PathBase* extent = m_pathManager->GetPath(association.extentPathList, position);

    if (auto* line = dynamic_cast<PathStraight*>(control)) {
        auto* target = dynamic_cast<PathStraight*>(extent);
        if (target == nullptr)
            return;
        GPSPosition point(GPSPosition::UNITS_MILLIMETRES);
        if (line->IsEndModified()) {
            if (OffsetPosition(line->GetEndPosition(), point, line->GetHeading(), line->IsForward(), association))
                target->SetEnd(point);
            else
                target->ClearEnd();
        }
        if (line->IsStartModified() &&
            OffsetPosition(line->GetStartPosition(), point, line->GetHeading(), line->IsForward(), association))
            target->SetStart(point);
        return;
    }
    auto* turn = dynamic_cast<PathBoundaryTurn*>(control);
    auto* target = dynamic_cast<PathBoundaryTurn*>(extent);
    if (turn == nullptr || target == nullptr)
        return;
    // A step that cannot be made (the extent holds fewer segments) would
    // otherwise spin for ever; the bound ends it with a report.
    auto stepWhile = [](auto needsStep, auto step) {
        std::uint8_t currentCountOfLoopsMade = 0;
        // The counter is raised before the test, so the number of steps made stays one below the
        // limit: a limit of 10 would allow nine steps and report on the tenth.
        while (needsStep()) {
            ++currentCountOfLoopsMade;
            if (!(currentCountOfLoopsMade < Max_Number_of_Loops_Allowed)) {
                AssertionFailed("currentCountOfLoopsMade < Max_Number_of_Loops_Allowed", kSource, __LINE__);
                break;
            }
            step();
        }
    };
    // At most one of the two loops has work to do: the first catches up when the control has
    // passed more segments, the second goes back when it has passed fewer.
    stepWhile([&] { return turn->GetPassedCount() > target->GetPassedCount(); }, [&] { target->Advance(); });
    stepWhile([&] { return turn->GetPassedCount() < target->GetPassedCount(); }, [&] { target->StepBack(); });
}

void ExtentPathCreator::UpdateAlong(const ExtentPathAssociation& association, int position)
{
    if (!IsProcessable(association, position))
        return;
    PathBase* control = m_pathManager->GetPath(association.controlPathList, position);
    PathBase* extent = m_pathManager->GetPath(association.extentPathList, position);
    if (control->GetPathType() == PATH_STRAIGHT) {
        // Start and end of a straight are shifted by the same offset, so progress along both lines
        // is equal and can be copied unchanged.
        extent->SetAlongDistance(control->GetAlongDistance());
        return;
    }
    auto* turn = dynamic_cast<PathBoundaryTurn*>(control);
    auto* target = dynamic_cast<PathBoundaryTurn*>(extent);
    if (turn == nullptr || target == nullptr)
        return;
    CurvedTrackLineSegment controlSegment, extentSegment;
    // Both segments are put into a defined state before being handed out to be filled.
    controlSegment.Reset();
    extentSegment.Reset();
    turn->GetCurrentSegment(controlSegment);
    target->GetCurrentSegment(extentSegment);
    // Inner and outer curves differ in length, so the distance along the control segment is scaled
    // to the matching extent segment. This relies on both turns standing at the same segment,
    // which HandleModified looks after.
    target->SetAlongDistance(
        CurvedSegmentGeometry::ScaleByLengthRatio(turn->GetAlongDistance(), controlSegment, extentSegment));
}

// Closes the gaps between a new turn extent and the straights before and after it by moving its
// outer end points onto theirs. Returns true if at least one end was replaced.
bool ExtentPathCreator::ConnectTurnExtent(const ExtentPathAssociation& association, int position)
{
    if (m_pathManager == nullptr)
        return false;
    auto* turn = dynamic_cast<PathBoundaryTurn*>(m_pathManager->GetValidPath(association.extentPathList, position));
    // The count check guards the fetch of the first and last segments below, which an empty turn
    // does not have.
    if (turn == nullptr || !turn->IsNew() || turn->GetPassedCount() + turn->GetAheadCount() == 0)
        return false;
    CurvedTrackLineSegment first = turn->GetFirstSegment();
    CurvedTrackLineSegment last = turn->GetLastSegment();
    bool joined = false;
    double north = 0.0, east = 0.0;
    const auto* before =
        dynamic_cast<const PathStraight*>(m_pathManager->GetValidPath(association.extentPathList, position - 1));
    // A missing or non-straight neighbour is reported, and the other end is still tried.
    if (before == nullptr) {
        AssertionFailed("false", kSource, __LINE__);
    } else if (turn->GetOffsetFromReference(before->GetEndPosition(), north, east)) {
        // Mind the order: GetOffsetFromReference fills north then east, while SetStart and SetEnd
        // take east first. All are doubles, so a swap would compile without complaint.
        first.SetStart(east, north);
        joined = turn->ReplaceFirstSegment(first) || joined;
    }
    const auto* after =
        dynamic_cast<const PathStraight*>(m_pathManager->GetValidPath(association.extentPathList, position + 1));
    if (after == nullptr) {
        AssertionFailed("false", kSource, __LINE__);
    } else if (turn->GetOffsetFromReference(after->GetStartPosition(), north, east)) {
        last.SetEnd(east, north);
        joined = turn->ReplaceLastSegment(last) || joined;
    }
    return joined;
}

// Yields how far the crossing of a boundary shifts along the path for the relevant corner. Angles
// above 90 are mirrored and use the corner on the other side, so 120 is treated as 60. With a
// lateral offset of 3000, 60 degrees gives 3000 * tan(30), about 1732, negative when leading; at
// 90 degrees the lateral term is zero.
void ExtentPathCreator::GetCornerCrossingOffsets(double angle, bool trailing, double& lateralTerm,
                                                 double& inlineTerm) const
{
    const bool obtuse = angle > 90.0;
    const double a = obtuse ? 180.0 - angle : angle;
    const ExtentPathAssociation& corner =
        m_associations[obtuse ? (trailing ? kTrailingObtuse : kLeadingObtuse) : (trailing ? kTrailingAcute : kLeadingAcute)];
    inlineTerm = -corner.OffsetInline;
    // The absolute value drops the side of the corner, so the sign depends on leading or trailing
    // alone.
    const double lateral = trailing ? std::fabs(corner.OffsetLateral) : -std::fabs(corner.OffsetLateral);
    lateralTerm = lateral * std::tan(Radians(90.0 - a));
}

double ExtentPathCreator::GetCornerCrossingDistance(double angle, bool trailing) const
{
    double lateralTerm = 0.0, inlineTerm = 0.0;
    GetCornerCrossingOffsets(angle, trailing, lateralTerm, inlineTerm);
    return lateralTerm + inlineTerm;
}

void ExtentPathCreator::LogExtentPathCreated(const ExtentPathAssociation& association, int position)
{
    if (m_pathManager == nullptr)
        return;
    DebugHistory& log = PathHandlingLog();
    PathBase* path = m_pathManager->GetPath(association.extentPathList, position);
    if (auto* line = dynamic_cast<PathStraight*>(path)) {
        double east = 0.0, north = 0.0;
        if (line->IsNew()) {
            DebugHistoryLog(log, "Create new straight. pathId: %d, %d->%d", static_cast<std::int32_t>(line->GetPathId()),
                            association.controlPathList, association.extentPathList);
            struct {
                const char* format;
                bool (PathStraight::*get)(double*, double*) const;
            } points[] = {
                {"Point A  offsets - north: %d.%07u east: %d.%07u", &PathStraight::GetPointAOffset},
                {"Point B  offsets - north: %d.%07u east: %d.%07u", &PathStraight::GetPointBOffset},
                {"Point Start  offsets - north: %d.%07u east: %d.%07u", &PathStraight::GetStartOffset},
                {"Point End  offsets - north: %d.%07u east: %d.%07u", &PathStraight::GetEndOffset},
            };
            for (const auto& point : points)
                if ((line->*point.get)(&east, &north))
                    DebugHistoryLog(log, point.format, DoubleIntegerPart(north), DoubleFractionE7(north),
                                    DoubleIntegerPart(east), DoubleFractionE7(east));
            return;
        }
        const PathBase* control = m_pathManager->GetPath(association.controlPathList, position);
        // A straight that is not new is logged only if its control changed, and then only for the
        // ends flagged as modified on the extent itself.
        if (control == nullptr || !control->IsModified())
            return;
        if (line->IsEndModified()) {
            DebugHistoryLog(log, "straight control path - End modified. pathId: %d",
                            static_cast<std::int32_t>(line->GetPathId()));
            if (line->GetEndOffset(&east, &north))
                DebugHistoryLog(log, "End point offsets - north: %d.%u east: %d.%u", DoubleIntegerPart(north),
                                DoubleFractionE7(north), DoubleIntegerPart(east), DoubleFractionE7(east));
        }
        if (line->IsStartModified()) {
            DebugHistoryLog(log, "straight control path - Start modified. pathId: %d",
                            static_cast<std::int32_t>(line->GetPathId()));
            if (line->GetStartOffset(&east, &north))
                DebugHistoryLog(log, "Start point offsets - north: %d.%u east: %d.%u", DoubleIntegerPart(north),
                                DoubleFractionE7(north), DoubleIntegerPart(east), DoubleFractionE7(east));
        }
        return;
    }
    auto* turn = dynamic_cast<PathBoundaryTurn*>(path);
    if (turn == nullptr || turn->GetPassedCount() + turn->GetAheadCount() == 0)
        return;
    DebugHistoryLog(log, "PathBoundaryTurnExtentPathCreated pathId: %d", static_cast<std::int32_t>(turn->GetPathId()));
    DebugHistoryLog(log, "control->extent: %d->%d\n", association.controlPathList, association.extentPathList);
    DebugHistoryLog(log, "pathAssociation.OffsetInline = %d.%07upathAssociation.OffsetLateral = %d.%07u",
                    DoubleIntegerPart(association.OffsetInline), DoubleFractionE7(association.OffsetInline),
                    DoubleIntegerPart(association.OffsetLateral), DoubleFractionE7(association.OffsetLateral));
    DebugHistoryLog(log, "PathBoundaryTurnExtentPathCreated: x, y");
    CurveTrackSegmentContainer chain;
    SegmentsInPathOrder(*turn, chain);
    // Front is valid here because the turn was found to hold at least one segment. Its start is
    // printed once and then the end of every segment, so three segments give one Point A line and
    // three Point B lines.
    const CurvedTrackLineSegment& first = chain.Front();
    DebugHistoryLog(log, "Point A:%d.%07u %d.%07u", DoubleIntegerPart(first.GetStartNorth()),
                    DoubleFractionE7(first.GetStartNorth()), DoubleIntegerPart(first.GetStartEast()),
                    DoubleFractionE7(first.GetStartEast()));
    for (const auto& segment : chain.Items())
        DebugHistoryLog(log, "Point B:%d.%07u %d.%07u", DoubleIntegerPart(segment.GetEndNorth()),
                        DoubleFractionE7(segment.GetEndNorth()), DoubleIntegerPart(segment.GetEndEast()),
                        DoubleFractionE7(segment.GetEndEast()));
}
