#include "TrackAndError/IntersectClass.hpp"

#include "TrackAndError/PathBase.hpp"
#include "TrackAndError/PathManager.hpp"

namespace {

// Whether a stays in front of b in travel order.
bool Before(const PathIntersection& a, const PathIntersection& b)
{
    if (a.pathId != b.pathId)
        return a.pathId < b.pathId;
    if (a.segmentIndex != b.segmentIndex)
        return a.segmentIndex < b.segmentIndex;
    return a.forward != 0 ? a.alongDistance < b.alongDistance : a.alongDistance > b.alongDistance;
}

} // namespace

IntersectClass::Group* IntersectClass::FindGroup(int list, int group)
{
    return group >= AHEAD && group <= PASSED ? &m_groups[group][list] : nullptr;
}

const IntersectClass::Group* IntersectClass::FindGroup(int list, int group) const
{
    if (group < AHEAD || group > PASSED)
        return nullptr;
    auto it = m_groups[group].find(list);
    return it == m_groups[group].end() ? nullptr : &it->second;
}

bool IntersectClass::InsertIntersection(int list, const PathIntersection& record, int group)
{
    Group* g = FindGroup(list, group);
    if (g == nullptr)
        return false;
    auto at = g->begin();
    if (group == PASSED) {
        // Most recently passed first: in front of everything not passed later.
        while (at != g->end() && Before(record, *at))
            ++at;
    } else {
        while (at != g->end() && !Before(record, *at))
            ++at;
    }
    g->insert(at, record);
    return true;
}

void IntersectClass::GetIntersection(int list, int group, int n, PathIntersection& out) const
{
    out = PathIntersection{};
    const Group* g = FindGroup(list, group);
    if (g != nullptr && n >= 0 && std::size_t(n) < g->size())
        out = (*g)[std::size_t(n)];
}

template <typename Change>
void IntersectClass::Modify(int list, std::int32_t id, Change change)
{
    for (int group : {AHEAD, PASSED}) {
        Group* g = FindGroup(list, group);
        for (auto it = g->begin(); it != g->end(); ++it) {
            if (it->id != id)
                continue;
            PathIntersection record = *it;
            g->erase(it);
            change(record);
            InsertIntersection(list, record, group);
            return;
        }
    }
}

void IntersectClass::SetTransition(int list, std::int32_t id, bool ignored, std::uint16_t code, double offset)
{
    Modify(list, id, [&](PathIntersection& r) {
        r.ignored = ignored ? 1 : 0;
        r.transitionCode = code;
        r.transitionOffset = offset;
    });
}

void IntersectClass::SetReported(int list, std::int32_t id, bool reported)
{
    Modify(list, id, [&](PathIntersection& r) { r.reported = reported ? 1 : 0; });
}

bool IntersectClass::Collect(int list, PathIntersectionList& out) const
{
    out.clear();
    if (const Group* passed = FindGroup(list, PASSED))
        out.insert(out.end(), passed->rbegin(), passed->rend());
    if (const Group* ahead = FindGroup(list, AHEAD))
        out.insert(out.end(), ahead->begin(), ahead->end());
    return out.empty();
}

bool IntersectClass::Update(int list, PathIntersectionList& out, bool, bool)
{
    return Collect(list, out);
}

bool IntersectClass::AddCandidates(int list, const PathIntersectionList& candidates, PathIntersectionList& out)
{
    const PathBase* active = m_pathManager != nullptr ? m_pathManager->GetValidPath(list, 0) : nullptr;
    if (active != nullptr) {
        const auto activeId = std::int32_t(active->GetPathId());
        for (PathIntersection candidate : candidates) {
            const auto offset = std::int16_t(candidate.pathId - activeId);
            if (offset > 3)
                continue;
            candidate.id = NextId();
            InsertIntersection(list, candidate, candidate.reported != 0 ? PASSED : AHEAD);
        }
    }
    return Collect(list, out);
}
