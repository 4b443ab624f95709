#pragma once

#include <cstdint>
#include <list>
#include <utility>

#include "CurvedTrack/CurvedTrackLineSegment.hpp"

// An ordered list of segments, kept as copies, with the total length of all
// segments but the first. Indexes given to the index operations must be below
// Size: a walk that runs off the end is a programming error and asserts.
class CurveTrackSegmentContainer {
public:
    using List = std::list<CurvedTrackLineSegment>;
    using Iterator = List::iterator;

    CurveTrackSegmentContainer() = default;
    CurveTrackSegmentContainer(const CurveTrackSegmentContainer&) = default;
    CurveTrackSegmentContainer& operator=(const CurveTrackSegmentContainer&) = default;
    virtual ~CurveTrackSegmentContainer() = default;

    std::size_t Size() const { return CtSegments.size(); }
    double TotalLength() const { return m_totalLength; }
    // The default segment (Id 999999) when empty.
    const CurvedTrackLineSegment& Front() const;
    const CurvedTrackLineSegment& Back() const;
    std::int32_t FrontId() const { return Front().GetId(); }
    std::int32_t BackId() const { return Back().GetId(); }
    const CurvedTrackLineSegment& At(std::size_t index) const;
    std::int32_t IdAt(std::size_t index) const { return At(index).GetId(); }
    float HeadingAt(std::size_t index) const { return At(index).GetHeading(); }
    double LengthAt(std::size_t index) const { return At(index).GetLength(); }
    bool ProjectPointAt(std::size_t index, double north, double east, double& along, double& cross) const;
    void SetIdAt(std::size_t index, std::int32_t id);

    const List& Items() const { return CtSegments; }
    Iterator Begin() { return CtSegments.begin(); }
    Iterator Last();
    // Advances; from the last segment back to the first, answering true.
    bool NextCircular(Iterator& it);
    float HeadingAtIterator(Iterator it) const;

    void PushBack(const CurvedTrackLineSegment& segment);
    void PushBackWithId(CurvedTrackLineSegment segment, std::int32_t id, std::int32_t& counter);
    void AppendAll(const CurveTrackSegmentContainer& other);
    void InsertAll(std::size_t index, const CurveTrackSegmentContainer& other);
    void ReplaceAt(std::size_t index, const CurvedTrackLineSegment& segment);
    void Erase(Iterator it);
    void EraseAt(std::size_t index);
    // Both ends included.
    void EraseRange(std::size_t start, std::size_t end);
    // The new first segment.
    const CurvedTrackLineSegment& PopFront();
    void Clear();
    void Swap(CurveTrackSegmentContainer& other) noexcept
    {
        CtSegments.swap(other.CtSegments);
        std::swap(m_totalLength, other.m_totalLength);
    }

private:
    List::iterator WalkTo(std::size_t index);
    List::const_iterator WalkTo(std::size_t index) const;
    void RecomputeTotal();

    List CtSegments;
    double m_totalLength = 0.0;
};
