/*
 * Keeps a std::list of segment copies together with a cached length total, and hands segments out
 * by index or by list iterator. Index operations walk from the front through WalkTo, so their cost
 * grows with the index. Members that add, replace or remove segments call RecomputeTotal to keep
 * the total in step; a length changed directly through an Iterator bypasses that. At past the end
 * asserts and then answers with a shared default segment, while edits past the end assert and
 * leave the list as it was.
 */
#include "CurvedTrack/CurveTrackSegmentContainer.hpp"

#include <iterator>

#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kSource = "CurveTrackSegmentContainer";

// A function-local static, so the references returned by At, Front and Back stay valid even when
// the list is empty.
const CurvedTrackLineSegment& DefaultSegment()
{
    static const CurvedTrackLineSegment segment;
    return segment;
}

}  // namespace

// Stops at end() when index is Size or more, so callers compare the result with end() before using
// it.
CurveTrackSegmentContainer::List::iterator CurveTrackSegmentContainer::WalkTo(std::size_t index)
{
    auto it = CtSegments.begin();
    for (std::size_t i = 0; i < index && it != CtSegments.end(); ++i)
        ++it;
    return it;
}

CurveTrackSegmentContainer::List::const_iterator CurveTrackSegmentContainer::WalkTo(std::size_t index) const
{
    auto it = CtSegments.begin();
    for (std::size_t i = 0; i < index && it != CtSegments.end(); ++i)
        ++it;
    return it;
}

// Sums afresh rather than adjusting the old total, so repeated edits gather no rounding drift.
// Lengths 5, 7 and 9 give 16; a single segment gives 0.
void CurveTrackSegmentContainer::RecomputeTotal()
{
    m_totalLength = 0.0;
    if (CtSegments.size() < 2)
        return;
    for (auto it = std::next(CtSegments.begin()); it != CtSegments.end(); ++it)
        m_totalLength += it->GetLength();
}

const CurvedTrackLineSegment& CurveTrackSegmentContainer::Front() const
{
    return CtSegments.empty() ? DefaultSegment() : CtSegments.front();
}

const CurvedTrackLineSegment& CurveTrackSegmentContainer::Back() const
{
    return CtSegments.empty() ? DefaultSegment() : CtSegments.back();
}

const CurvedTrackLineSegment& CurveTrackSegmentContainer::At(std::size_t index) const
{
    auto it = WalkTo(index);
    NRV_ASSERT(it != CtSegments.end(), kSource);
    return it != CtSegments.end() ? *it : DefaultSegment();
}

bool CurveTrackSegmentContainer::ProjectPointAt(std::size_t index, double north, double east, double& along,
                                                double& cross) const
{
    return At(index).ProjectPoint(north, east, along, cross);
}

void CurveTrackSegmentContainer::SetIdAt(std::size_t index, std::int32_t id)
{
    auto it = WalkTo(index);
    NRV_ASSERT(it != CtSegments.end(), kSource);
    if (it != CtSegments.end())
        it->SetId(id);
}

CurveTrackSegmentContainer::Iterator CurveTrackSegmentContainer::Last()
{
    return CtSegments.empty() ? CtSegments.end() : std::prev(CtSegments.end());
}

// The iterator must be on a segment, since end() cannot be advanced. In a list of one it returns
// to the same segment and answers true.
bool CurveTrackSegmentContainer::NextCircular(Iterator& it)
{
    ++it;
    if (it != CtSegments.end())
        return false;
    it = CtSegments.begin();
    return true;
}

float CurveTrackSegmentContainer::HeadingAtIterator(Iterator theIterator) const
{
    NRV_ASSERT(theIterator != CtSegments.end(), kSource);
    return theIterator != CtSegments.end() ? theIterator->GetHeading() : 0.0f;
}

void CurveTrackSegmentContainer::PushBack(const CurvedTrackLineSegment& segment)
{
    CtSegments.push_back(segment);
    RecomputeTotal();
}

void CurveTrackSegmentContainer::PushBackWithId(CurvedTrackLineSegment segment, std::int32_t id, std::int32_t& counter)
{
    segment.SetId(id);
    PushBack(segment);
    ++counter;
}

void CurveTrackSegmentContainer::AppendAll(const CurveTrackSegmentContainer& other)
{
    // Copied first so that a container can be appended to itself.
    const List copy = other.CtSegments;
    CtSegments.insert(CtSegments.end(), copy.begin(), copy.end());
    RecomputeTotal();
}

// Inserts before index, which must name an existing segment: an index equal to Size is refused, so
// adding at the end is left to AppendAll.
void CurveTrackSegmentContainer::InsertAll(std::size_t index, const CurveTrackSegmentContainer& other)
{
    auto it = WalkTo(index);
    NRV_ASSERT(it != CtSegments.end(), kSource);
    if (it == CtSegments.end())
        return;
    const List copy = other.CtSegments;
    CtSegments.insert(it, copy.begin(), copy.end());
    RecomputeTotal();
}

void CurveTrackSegmentContainer::ReplaceAt(std::size_t index, const CurvedTrackLineSegment& segment)
{
    auto it = WalkTo(index);
    NRV_ASSERT(it != CtSegments.end(), kSource);
    if (it == CtSegments.end())
        return;
    *it = segment;
    RecomputeTotal();
}

void CurveTrackSegmentContainer::Erase(Iterator it)
{
    NRV_ASSERT(it != CtSegments.end(), kSource);
    if (it == CtSegments.end())
        return;
    CtSegments.erase(it);
    RecomputeTotal();
}

void CurveTrackSegmentContainer::EraseAt(std::size_t index)
{
    auto it = WalkTo(index);
    NRV_ASSERT(it != CtSegments.end(), kSource);
    if (it == CtSegments.end())
        return;
    CtSegments.erase(it);
    RecomputeTotal();
}

void CurveTrackSegmentContainer::EraseRange(std::size_t startPosition, std::size_t endPosition)
{
    NRV_ASSERT(endPosition >= startPosition, kSource);
    if (endPosition < startPosition)
        return;
    auto itStart = WalkTo(startPosition);
    NRV_ASSERT(itStart != CtSegments.end(), kSource);
    auto itEnd = WalkTo(endPosition);
    NRV_ASSERT(itEnd != CtSegments.end(), kSource);
    if (itStart == CtSegments.end() || itEnd == CtSegments.end())
        return;
    // std::next turns the inclusive end into the exclusive one erase expects: positions 2 to 4
    // remove three segments.
    CtSegments.erase(itStart, std::next(itEnd));
    RecomputeTotal();
}

// On an empty list this changes nothing and returns the default segment. The removed segment is
// destroyed, so copy Front beforehand if it is still needed.
const CurvedTrackLineSegment& CurveTrackSegmentContainer::PopFront()
{
    if (!CtSegments.empty())
        CtSegments.pop_front();
    RecomputeTotal();
    return Front();
}

void CurveTrackSegmentContainer::Clear()
{
    CtSegments.clear();
    RecomputeTotal();
}
