/*
 * Predicts where the machine's padded outline paths cross out of the field, by intersecting them
 * with the impassable boundaries and classifying each crossing through the region finder. The work
 * is spread over calls by m_filterStage: 0 rewinds, 1 classifies one list per call, 2 lets
 * FindCollision report. CheckPathChange puts the stage back to 0 and sets the force flags, which
 * FilterIntersectionPoints hands to the intersection store until the last list is done. For each
 * fix the order is therefore CheckPathChange, FilterIntersectionPoints, FindCollision.
 */
#include "TrackAndError/CollisionDetection.hpp"

#include <cmath>

#include "BoundaryRecording/BR_Boundary.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/RegionTransitionFinder.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// Being negative, it makes q < r false in FindCollision for a crossing at zero or more, so a list
// without a turn is ranked like one whose crossing lies beyond the turn.
constexpr double kNoTurn = -1.0;
constexpr std::uint32_t kEntersField = 0x100;
constexpr std::uint32_t kNoRegionChange = 0x001;
// The implement's path: with the machine's padded path it tells a new pass.
constexpr int kImplementList = 0;

DebugHistory& Log() { return CollisionDetectionLog(); }

} // namespace

CollisionDetection::CollisionDetection() = default;

// Both pointers are stored, not owned, and are used on later calls, so the objects must outlive
// their use here. The intersection store is set up only when there is a manager.
void CollisionDetection::Initialize(PathManager* manager, RegionTransitionFinder* finder)
{
    m_pathManager = manager;
    m_regionFinder = finder;
    if (m_pathManager != nullptr) {
        m_intersections.Initialize(m_pathManager, 0);
        DebugHistoryLog(Log(), "Initialized");
    }
}

void CollisionDetection::SetBoundaries(const BR_MinimumBoundingRectangle* extent,
                                       const std::vector<BR_Boundary*>& list)
{
    // The machine may drive through passable areas: only the others stop it.
    std::vector<BR_Boundary*> impassable;
    for (BR_Boundary* boundary : list)
        if (boundary != nullptr && !boundary->IsPassable())
            impassable.push_back(boundary);
    m_intersections.SetBoundaries(extent, impassable);
    DebugHistoryLog(Log(), "Boundaries Set (Size: %d)", int(impassable.size()));
}

void CollisionDetection::CheckPathChange()
{
    if (m_pathManager == nullptr || !m_pathManager->CheckPending())
        return;
    DebugHistoryLog(Log(), "Path Changed");
    // Only the active paths of the first padded list and the implement's list are watched. If
    // either is absent, the filter state stays as it was.
    const PathBase* q = m_pathManager->GetValidPath(PADDED_LISTS[0], 0);
    const PathBase* r = m_pathManager->GetValidPath(kImplementList, 0);
    if (q == nullptr || r == nullptr)
        return;
    // A new path makes the stored crossings useless, so they are dropped. A straight path that was
    // only modified keeps them and has them updated under the modified flag.
    if (q->IsNew() || r->IsNew()) {
        m_intersections.Clear();
        m_filterStage = 0;
        m_forceNew = true;
        m_forceModified = false;
        DebugHistoryLog(Log(), "Active Path is New, Intersect Class Cleared.");
    } else if ((q->GetPathType() == PATH_STRAIGHT && q->IsModified()) ||
               (r->GetPathType() == PATH_STRAIGHT && r->IsModified())) {
        // A pending new-path update outranks a modification: the flag stays off so that both are
        // not requested together.
        if (!m_forceNew)
            m_forceModified = true;
        m_filterStage = 0;
        DebugHistoryLog(Log(), "Active Path is PATH_STRAIGHT and modified.");
    }
}

// After a restart the first call only rewinds and the next four handle lists 10, 11, 6 and 7, so
// stage 2 is reached on the fifth call.
void CollisionDetection::FilterIntersectionPoints()
{
    if (m_filterStage == 0) {
        m_filterStage = 1;
        m_filterPosition = 0;
        return;
    }
    if (m_filterStage != 1)
        return;
    // The stage stays at 1 here, so FindCollision goes on returning an empty record until there is
    // a finder.
    if (m_regionFinder == nullptr) {
        DebugHistoryLog(Log(), "In CollisionDetection::FilterIntersectionPoints(), RegionTransitionFinderPtr is NULL.");
        return;
    }
    const int list = PADDED_LISTS[m_filterPosition];
    PathIntersectionList crossings;
    m_intersections.Update(list, crossings, m_forceNew, m_forceModified);
    FilterIntersectionList(list, crossings);
    // The position ends at 4, one past the last list. Stage 2 keeps it from being used as an
    // index, and stage 0 sets it back to 0 before the next round.
    if (++m_filterPosition >= m_listCount) {
        m_filterStage = 2;
        // The force flags are cleared only after the last list, because each list needs them in
        // its own Update.
        m_forceNew = false;
        m_forceModified = false;
    }
}

void CollisionDetection::FilterIntersectionList(int list, const PathIntersectionList& crossings)
{
    for (const PathIntersection& crossing : crossings) {
        // Code 0 marks a crossing not yet classified. Those that already have a code keep it,
        // which saves asking the region finder again.
        if (m_regionFinder != nullptr && crossing.transitionCode == 0) {
            const std::uint32_t code = m_regionFinder->GetTransitionAtHeading(
                crossing.position, crossing.pathHeading, crossing.forward != 0, OUTSIDE_TESTS);
            // The flag is true for each code other than LEAVES_FIELD. The crossing's own offset is
            // passed back unchanged.
            m_intersections.SetTransition(list, crossing.id, code != LEAVES_FIELD, std::uint16_t(code),
                                          crossing.transitionOffset);
        } else {
            DebugHistoryLog(Log(), "Intersection id: %d on path id: %d already filtered.", crossing.id,
                            crossing.pathId);
        }
    }
}

CollisionRecord CollisionDetection::FindCollision(CollisionRecord& out)
{
    // Cleared before the stage test, so a caller never sees the previous fix's collision while the
    // filtering is still running.
    out = CollisionRecord{};
    if (m_filterStage != 2)
        return out;
    if (m_pathManager == nullptr) {
        DebugHistoryLog(Log(), "In CollisionDetection::FindCollision(), PathManagerPtr is NULL.");
    } else {
        bool chosen = false;
        bool beforeTurnEnd = false;
        for (int list : PADDED_LISTS) {
            PathIntersection ahead, passed;
            m_intersections.GetNearestAheadAndPassed(list, ahead, passed);
            // Only a crossing that leaves the field counts as a collision; otherwise this list
            // adds nothing, not even its turn.
            if (ahead.transitionCode != LEAVES_FIELD) {
                DebugHistoryLog(Log(), "First non-ignored collision on Path %d is invalid.", list,
                                int(ahead.transitionCode));
                continue;
            }
            const double q = ahead.distance;
            out.collisionFound = 1;
            const double r = CalculateDistanceToEndOfBoundaryTurn(list);
            if (r != kNoTurn)
                out.turnExists = 1;
            // A crossing before the end of a turn is what the turn drives
            // into: it wins over any crossing met only after a turn.
            bool take = false;
            // Suppose the lists give q=30 without a turn, q=50 with r=80, q=20 without a turn, and
            // q=40 with r=80. The 30 is taken first, then 50 replaces it because it lies before a
            // turn's end. The 20 is passed over although it is nearer, and 40 finally beats 50.
            if (q < r) {
                take = !beforeTurnEnd || q < out.collisionDistance;
                beforeTurnEnd = true;
            } else {
                take = !beforeTurnEnd && (!chosen || q < out.collisionDistance);
            }
            if (take) {
                out.collisionDistance = q;
                out.turnEndDistance = r;
                chosen = true;
            }
        }
        out.insideField = IsTractorCompletelyInsideField() ? 1 : 0;
        // Set even when no crossing was found, which tells a finished search without a collision
        // from one that has not run.
        out.computed = 1;
    }
    DebugHistoryLog(Log(), "Collision found = %d", int(out.collisionFound));
    DebugHistoryLog(Log(), "Collision at = %d.%07u", DoubleIntegerPart(out.collisionDistance),
                    DoubleFractionE7(out.collisionDistance));
    DebugHistoryLog(Log(), "BR turn exists = %d", int(out.turnExists));
    DebugHistoryLog(Log(), "BR turn end distance = %d.%07u\n", DoubleIntegerPart(out.turnEndDistance),
                    DoubleFractionE7(out.turnEndDistance));
    return out;
}

// Measures from the machine's place on the active path, so the result can be compared directly
// with a crossing's distance ahead.
double CollisionDetection::CalculateDistanceToEndOfBoundaryTurn(int list) const
{
    const PathBase* active = m_pathManager != nullptr ? m_pathManager->GetValidPath(list, 0) : nullptr;
    if (active == nullptr) {
        DebugHistoryLog(Log(), "In CollisionDetection::CalculateDistanceToEndOfBoundaryTurn(...), no valid PathBase "
                               "pointer found.");
        return kNoTurn;
    }
    if (active->GetPathType() == PATH_STRAIGHT) {
        const auto* pass = dynamic_cast<const PathStraight*>(active);
        const PathBase* next = m_pathManager->GetValidPath(list, 1);
        if (pass == nullptr || next == nullptr || next->GetPathType() != PATH_BOUNDARY_TURN)
            return kNoTurn;
        // What is left of the pass plus the whole turn: with the end at 120, the machine at 100
        // and a turn of length 25, the result is 45. The absolute value keeps the remainder
        // positive when the along distance exceeds the end distance.
        return std::fabs(pass->GetEndDistance() - pass->GetAlongDistance()) + next->GetLength();
    }
    if (active->GetPathType() == PATH_BOUNDARY_TURN) {
        if (const auto* turn = dynamic_cast<const PathBoundaryTurn*>(active))
            return turn->GetAheadLength() - turn->GetAlongDistance();
    }
    return kNoTurn;
}

// A list passes when its first crossing ahead that changes region is neither an entry into the
// field nor unclassified. One failing list settles the answer for the whole machine.
bool CollisionDetection::IsTractorCompletelyInsideField()
{
    if (m_pathManager == nullptr)
        return true;
    bool inside = true;
    for (int list : PADDED_LISTS) {
        if (!inside)
            break;
        if (m_pathManager->GetValidPath(list, 0) == nullptr) {
            DebugHistoryLog(Log(),
                            "In CollisionDetection::IsTractorCompletelyInsideField(), "
                            "PathManagerPtr->GetValidPathBase( %d, ACTIVE ) returned NULL.",
                            list);
            continue;
        }
        // The loop has no bound of its own and relies on GetAhead marking the crossing invalid
        // once they run out. Codes 1, 1, 2 pass at n=2; codes 1, 0x100 fail at n=1; a lone 1 fails
        // at n=1 because nothing follows it.
        for (int n = 0;; ++n) {
            PathIntersection crossing;
            m_intersections.GetAhead(list, n, crossing);
            if (crossing.valid == 0) {
                DebugHistoryLog(Log(), "Padded extent path %d indicates no intersections found.", list);
                inside = false;
                break;
            }
            if (crossing.transitionCode == kEntersField) {
                DebugHistoryLog(Log(), "Padded extent path %d indicates machine is outside field.", list);
                inside = false;
                break;
            }
            // An unclassified crossing proves nothing about the region, so it counts as outside.
            if (crossing.transitionCode == 0) {
                DebugHistoryLog(Log(), "Padded extent path %d/ indicates machine is outside field.", list);
                inside = false;
                break;
            }
            if (crossing.transitionCode == kNoRegionChange) {
                DebugHistoryLog(Log(), "Padded extent path %d/ has no transition for this intersection.", list);
                continue;
            }
            DebugHistoryLog(Log(), "Padded extent path %d/ has found a valid transition.", list);
            break;
        }
    }
    return inside;
}
