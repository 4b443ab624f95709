#include "TrackAndError/TransitionMonitor.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"
#include "TrackAndError/FieldRegions.hpp"
#include "TrackAndError/PathBase.hpp"
#include "TrackAndError/PathManager.hpp"

namespace {
constexpr std::uint16_t NO_TRANSITION = 0x001;
// The finder's choice that places points only in headland, passable or rest.
constexpr int HEADLAND_AND_PASSABLE = 3;
} // namespace

TransitionMonitor::TransitionMonitor(std::uint16_t entry, std::uint16_t exit, std::uint16_t handOver,
                                     DebugHistory& history)
    : entryMask(entry), exitMask(exit), handOverMask(handOver), log(history)
{
}

void TransitionMonitor::Initialize(PathManager* manager, RegionTransitionFinder* finder, ExtentPathCreator* creator)
{
    intersections.Initialize(manager, 1);
    pathManager = manager;
    regionFinder = finder;
    extentCreator = creator;
}

void TransitionMonitor::SetBoundaries(const BR_MinimumBoundingRectangle* extent, const std::vector<BR_Boundary*>& list)
{
    intersections.SetBoundaries(extent, list);
}

void TransitionMonitor::SetMinimizeSkips(bool minimize)
{
    minimizeSkips = minimize;
    DebugHistoryLog(log, "Automation setting is minimize %s", minimize ? "skips" : "overlaps");
}

void TransitionMonitor::CheckPathChanges()
{
    if (refreshPending || pathManager == nullptr || !pathManager->CheckPending())
        return;
    PathBase* active = pathManager->GetValidPath(ACTIVE_LIST, 0);
    PathBase* next = pathManager->GetValidPath(ACTIVE_LIST, 1);
    if (active == nullptr) {
        DebugHistoryLog(log, "Error: Active path was NULL");
    } else if (active->IsNew()) {
        intersections.Clear();
        refreshPending = true;
        DebugHistoryLog(log, "Active path is new, clear and refresh intersections");
    } else if (active->GetPathType() != PATH_STRAIGHT || !active->IsModified()) {
        if (next == nullptr) {
            DebugHistoryLog(log, "Error: Active path not new or modified, next path is NULL");
        } else if (next->IsNew()) {
            refreshPending = true;
            DebugHistoryLog(log, "Next path is new, refresh intersections");
        }
    } else {
        refreshPending = true;
        DebugHistoryLog(log, "Active path is modified, refresh intersections");
    }
}

void TransitionMonitor::ClassifyIntersections(PathIntersectionList* out)
{
    if (!refreshPending || regionFinder == nullptr)
        return;
    PathIntersectionList all;
    intersections.Update(ACTIVE_LIST, all, false, false);
    for (PathIntersection& record : all) {
        if (record.transitionCode != 0)
            continue;
        const std::uint16_t code = regionFinder->Classify(record.position, record.pathHeading, record.forward,
                                                          HEADLAND_AND_PASSABLE);
        const bool cancel = code == 0 || code == NO_TRANSITION;
        intersections.SetTransition(ACTIVE_LIST, record.id, cancel, code, record.transitionOffset);
        if (out != nullptr && Matches(code, handOverMask)) {
            PathIntersection copy = record;
            copy.transitionCode = code;
            out->push_back(copy);
        }
    }
}

void TransitionMonitor::ComputeOffsets(const PathIntersectionList* others)
{
    if (!refreshPending)
        return;
    static const PathIntersectionList kNone;
    PathIntersectionList all;
    intersections.AddCandidates(ACTIVE_LIST, others != nullptr ? *others : kNone, all);
    PathIntersectionList done;
    for (PathIntersection& record : all) {
        if (record.offsetDone != 0)
            continue;
        double pathHeading = record.pathHeading;
        double boundaryHeading = record.boundaryEdgeHeading;
        const double angle = GetIntersectionAngle(pathHeading, boundaryHeading);
        const bool entry = Matches(record.transitionCode, entryMask);
        record.transitionOffset = extentCreator != nullptr ? extentCreator->GetCornerCrossingDistance(angle, entry)
                                                           : 0.0;
        record.offsetDone = 1;
        intersections.SetTransition(ACTIVE_LIST, record.id, record.ignored != 0, record.transitionCode,
                                    record.transitionOffset);
        done.push_back(record);
    }
    PathIntersection firstFuture;
    intersections.GetAhead(ACTIVE_LIST, 0, firstFuture);
    for (std::size_t i = 0; i + 1 < done.size(); ++i) {
        const PathIntersection& f = done[i];
        const PathIntersection& g = done[i + 1];
        if (!IsOverlappingPair(f, g, firstFuture))
            continue;
        intersections.SetTransition(ACTIVE_LIST, f.id, true, f.transitionCode, f.transitionOffset);
        intersections.SetTransition(ACTIVE_LIST, g.id, true, g.transitionCode, g.transitionOffset);
        ++i;
    }
}

bool TransitionMonitor::IsOverlappingPair(const PathIntersection& f, const PathIntersection& g,
                                          const PathIntersection& firstFuture) const
{
    if (!Matches(f.transitionCode, entryMask) || !Matches(g.transitionCode, exitMask))
        return false;
    const bool straddles = firstFuture.valid != 0 && firstFuture.id == g.id;
    const double separation = straddles ? f.distance + g.distance : std::fabs(f.distance - g.distance);
    return std::fabs(f.transitionOffset) + std::fabs(g.transitionOffset) > separation;
}

double TransitionMonitor::GetIntersectionAngle(double& pathHeading, double& boundaryHeading)
{
    DebugHistoryLog(log, "GetIntersectionAngle: PathABHeading: %d.%07u Boundary Heading: %d.%07u",
                    DoubleIntegerPart(pathHeading), DoubleFractionE7(pathHeading), DoubleIntegerPart(boundaryHeading),
                    DoubleFractionE7(boundaryHeading));
    if (boundaryHeading >= 180.0)
        boundaryHeading -= 180.0;
    if (pathHeading >= 180.0)
        pathHeading -= 180.0;
    double b = boundaryHeading;
    if (!(pathHeading < b))
        b += 180.0;
    const double angle = b - pathHeading;
    DebugHistoryLog(log, "GetIntersectionAngle: Angle to right of PathAB is: %d.%07u", DoubleIntegerPart(angle),
                    DoubleFractionE7(angle));
    return angle;
}

void TransitionMonitor::MarkPassed(const PathIntersection& record)
{
    if (record.reported == 0)
        intersections.SetReported(ACTIVE_LIST, record.id, true);
}

TransitionReport TransitionMonitor::GetTransitions()
{
    PathIntersection f1, f2, f3, p1, p2;
    intersections.GetAhead(ACTIVE_LIST, 0, f1);
    intersections.GetAhead(ACTIVE_LIST, 1, f2);
    intersections.GetAhead(ACTIVE_LIST, 2, f3);
    intersections.GetPassed(ACTIVE_LIST, 0, p1);
    intersections.GetPassed(ACTIVE_LIST, 1, p2);

    TransitionReport report;
    PathIntersection currentRecord;
    PathIntersection nextRecord;
    bool pastSet = false;
    bool f1Passed = false;
    bool p1NotPassed = false;
    if (f1.valid != 0) {
        const double a = f1.transitionOffset + f1.distance;
        if (f1.reported == 0 && a > 0.0) {
            report.futureTransition = f1.transitionCode;
            report.futureDistance = a;
            report.futureValid = 1;
            currentRecord = f1;
            nextRecord = f2;
        } else {
            report.pastTransition = f1.transitionCode;
            report.pastDistance = -a;
            report.pastValid = 1;
            pastSet = true;
            MarkPassed(f1);
            currentRecord = f2;
            nextRecord = f3;
            f1Passed = true;
        }
    }
    if (p1.valid != 0) {
        const double w = p1.distance - p1.transitionOffset;
        if (p1.reported != 0 || w > 0.0) {
            if (!pastSet) {
                report.pastTransition = p1.transitionCode;
                report.pastDistance = w;
                report.pastValid = 1;
                MarkPassed(p1);
            }
        } else {
            report.futureTransition = p1.transitionCode;
            report.futureDistance = -w;
            report.futureValid = 1;
            currentRecord = p1;
            nextRecord = f1;
            p1NotPassed = true;
        }
    }
    if (f1Passed && f2.valid != 0) {
        report.futureTransition = f2.transitionCode;
        report.futureDistance = f2.transitionOffset + f2.distance;
        report.futureValid = 1;
    }
    if (p1NotPassed && p2.valid != 0) {
        report.pastTransition = p2.transitionCode;
        report.pastDistance = p2.distance - p2.transitionOffset;
        report.pastValid = 1;
        MarkPassed(p2);
    }
    current = Matches(currentRecord.transitionCode, exitMask) ? nextRecord : currentRecord;
    DebugHistoryLog(log,
                    "Future Transition: 0x%04x, Future Distance: %d.%07u, Past Transition: 0x%04x, Past Distance: "
                    "%d.%07u",
                    report.futureTransition, DoubleIntegerPart(report.futureDistance),
                    DoubleFractionE7(report.futureDistance), report.pastTransition,
                    DoubleIntegerPart(report.pastDistance), DoubleFractionE7(report.pastDistance));
    return report;
}

TransitionPosition TransitionMonitor::GetTransitionPosition()
{
    TransitionPosition out;
    if (current.valid == 0)
        return out;
    double h = current.pathHeading;
    if (current.forward == 0) {
        h += 180.0;
        WrapDoubleIntoRange(h, 0.0, 360.0);
    }
    double pathHeading = current.pathHeading;
    double boundaryHeading = current.boundaryEdgeHeading;
    const double angle = GetIntersectionAngle(pathHeading, boundaryHeading);
    double first = 0.0;
    double second = 0.0;
    if (extentCreator != nullptr)
        extentCreator->GetCornerCrossingOffsets(angle, Matches(current.transitionCode, entryMask), first, second);
    current.position.OffsetAlongHeading(out.position, first, float(h));
    out.path = current.path;
    out.index = current.boundaryIndex;
    return out;
}
