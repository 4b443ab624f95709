#include "TrackAndError/TransitionMonitor.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"
#include "TrackAndError/RegionTransitionFinder.hpp"
#include "TrackAndError/PathBase.hpp"
#include "TrackAndError/PathManager.hpp"

namespace {
constexpr std::uint16_t NO_TRANSITION = 0x001;
// The finder's choice that places points only in headland, passable or rest.
constexpr std::uint8_t HEADLAND_AND_PASSABLE = 3;
} // namespace

TransitionMonitor::TransitionMonitor(std::uint16_t entry, std::uint16_t exit, std::uint16_t handOver,
                                     DebugHistory& history)
    : m_entryMask(entry), m_exitMask(exit), m_handOverMask(handOver), m_log(history)
{
}

void TransitionMonitor::Initialize(PathManager* manager, RegionTransitionFinder* finder, ExtentPathCreator* creator)
{
    m_intersections.Initialize(manager, 1);
    m_pathManager = manager;
    m_regionFinder = finder;
    m_extentCreator = creator;
}

void TransitionMonitor::SetBoundaries(const BR_MinimumBoundingRectangle* extent, const std::vector<BR_Boundary*>& list)
{
    m_intersections.SetBoundaries(extent, list);
}

void TransitionMonitor::SetMinimizeSkips(bool minimize)
{
    m_minimizeSkips = minimize;
    DebugHistoryLog(m_log, "Automation setting is minimize %s", minimize ? "skips" : "overlaps");
}

void TransitionMonitor::CheckPathChanges()
{
    if (m_refreshPending || m_pathManager == nullptr || !m_pathManager->CheckPending())
        return;
    PathBase* active = m_pathManager->GetValidPath(ACTIVE_LIST, 0);
    PathBase* next = m_pathManager->GetValidPath(ACTIVE_LIST, 1);
    if (active == nullptr) {
        DebugHistoryLog(m_log, "Error: Active path was NULL");
    } else if (active->IsNew()) {
        m_intersections.Clear();
        m_refreshPending = true;
        DebugHistoryLog(m_log, "Active path is new, clear and refresh intersections");
    } else if (active->GetPathType() != PATH_STRAIGHT || !active->IsModified()) {
        if (next == nullptr) {
            DebugHistoryLog(m_log, "Error: Active path not new or modified, next path is NULL");
        } else if (next->IsNew()) {
            m_refreshPending = true;
            DebugHistoryLog(m_log, "Next path is new, refresh intersections");
        }
    } else {
        m_refreshPending = true;
        DebugHistoryLog(m_log, "Active path is modified, refresh intersections");
    }
}

void TransitionMonitor::ClassifyIntersections(PathIntersectionList* out)
{
    if (!m_refreshPending || m_regionFinder == nullptr)
        return;
    PathIntersectionList all;
    m_intersections.Update(ACTIVE_LIST, all, false, false);
    for (PathIntersection& record : all) {
        if (record.transitionCode != 0)
            continue;
        const auto code = std::uint16_t(m_regionFinder->GetTransitionAtHeading(
            record.position, record.pathHeading, record.forward != 0, HEADLAND_AND_PASSABLE));
        const bool cancel = code == 0 || code == NO_TRANSITION;
        m_intersections.SetTransition(ACTIVE_LIST, record.id, cancel, code, record.transitionOffset);
        if (out != nullptr && Matches(code, m_handOverMask)) {
            PathIntersection copy = record;
            copy.transitionCode = code;
            out->push_back(copy);
        }
    }
}

void TransitionMonitor::ComputeOffsets(const PathIntersectionList* others)
{
    if (!m_refreshPending)
        return;
    static const PathIntersectionList kNone;
    PathIntersectionList all;
    m_intersections.AddCandidates(ACTIVE_LIST, others != nullptr ? *others : kNone, all);
    PathIntersectionList done;
    for (PathIntersection& record : all) {
        if (record.offsetDone != 0)
            continue;
        double pathHeading = record.pathHeading;
        double boundaryHeading = record.boundaryEdgeHeading;
        const double angle = GetIntersectionAngle(pathHeading, boundaryHeading);
        const bool entry = Matches(record.transitionCode, m_entryMask);
        record.transitionOffset = m_extentCreator != nullptr ? m_extentCreator->GetCornerCrossingDistance(angle, entry)
                                                           : 0.0;
        record.offsetDone = 1;
        m_intersections.SetTransition(ACTIVE_LIST, record.id, record.ignored != 0, record.transitionCode,
                                    record.transitionOffset);
        done.push_back(record);
    }
    PathIntersection firstFuture;
    m_intersections.GetAhead(ACTIVE_LIST, 0, firstFuture);
    for (std::size_t i = 0; i + 1 < done.size(); ++i) {
        const PathIntersection& f = done[i];
        const PathIntersection& g = done[i + 1];
        if (!IsOverlappingPair(f, g, firstFuture))
            continue;
        m_intersections.SetTransition(ACTIVE_LIST, f.id, true, f.transitionCode, f.transitionOffset);
        m_intersections.SetTransition(ACTIVE_LIST, g.id, true, g.transitionCode, g.transitionOffset);
        ++i;
    }
}

bool TransitionMonitor::IsOverlappingPair(const PathIntersection& f, const PathIntersection& g,
                                          const PathIntersection& firstFuture) const
{
    if (!Matches(f.transitionCode, m_entryMask) || !Matches(g.transitionCode, m_exitMask))
        return false;
    const bool straddles = firstFuture.valid != 0 && firstFuture.id == g.id;
    const double separation = straddles ? f.distance + g.distance : std::fabs(f.distance - g.distance);
    return std::fabs(f.transitionOffset) + std::fabs(g.transitionOffset) > separation;
}

double TransitionMonitor::GetIntersectionAngle(double& pathHeading, double& boundaryHeading)
{
    DebugHistoryLog(m_log, "GetIntersectionAngle: PathABHeading: %d.%07u Boundary Heading: %d.%07u",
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
    DebugHistoryLog(m_log, "GetIntersectionAngle: Angle to right of PathAB is: %d.%07u", DoubleIntegerPart(angle),
                    DoubleFractionE7(angle));
    return angle;
}

void TransitionMonitor::MarkPassed(const PathIntersection& record)
{
    if (record.reported == 0)
        m_intersections.SetReported(ACTIVE_LIST, record.id, true);
}

TransitionReport TransitionMonitor::GetTransitions()
{
    PathIntersection f1, f2, f3, p1, p2;
    m_intersections.GetAhead(ACTIVE_LIST, 0, f1);
    m_intersections.GetAhead(ACTIVE_LIST, 1, f2);
    m_intersections.GetAhead(ACTIVE_LIST, 2, f3);
    m_intersections.GetPassed(ACTIVE_LIST, 0, p1);
    m_intersections.GetPassed(ACTIVE_LIST, 1, p2);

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
    m_current = Matches(currentRecord.transitionCode, m_exitMask) ? nextRecord : currentRecord;
    DebugHistoryLog(m_log,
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
    if (m_current.valid == 0)
        return out;
    double h = m_current.pathHeading;
    if (m_current.forward == 0) {
        h += 180.0;
        WrapDoubleIntoRange(h, 0.0, 360.0);
    }
    double pathHeading = m_current.pathHeading;
    double boundaryHeading = m_current.boundaryEdgeHeading;
    const double angle = GetIntersectionAngle(pathHeading, boundaryHeading);
    double first = 0.0;
    double second = 0.0;
    if (m_extentCreator != nullptr)
        m_extentCreator->GetCornerCrossingOffsets(angle, Matches(m_current.transitionCode, m_entryMask), first, second);
    m_current.position.OffsetAlongHeading(out.position, first, float(h));
    out.path = m_current.path;
    out.index = m_current.boundaryEdgeIndex;
    return out;
}

BoundaryIntersection TransitionMonitor::GetBoundaryCrossing()
{
    BoundaryIntersection out;
    if (m_current.valid == 0)
        return out;
    out.position = GetTransitionPosition().position;
    out.boundary = m_current.boundary;
    out.edgeIndex = m_current.boundaryEdgeIndex;
    out.minimizeSkips = m_minimizeSkips;
    return out;
}
