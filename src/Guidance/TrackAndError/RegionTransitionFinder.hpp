#pragma once

#include <cstdint>
#include <vector>

#include "GPSDataObject/GPSPosition.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"

class BR_Boundary;
class IPoint;

// Places a point in the region of the field it lies in and tells which
// region change a path makes where it crosses a boundary, by placing a point
// a little behind and a little ahead of the crossing along the path.
class RegionTransitionFinder {
public:
    // Region kinds.
    static constexpr int UNDETERMINED = -1;
    static constexpr int HEADLAND = 0;
    static constexpr int PASSABLE = 1;
    static constexpr int FIELD = 2;
    static constexpr int OUTSIDE = 3;

    // Which region tests are made.
    static constexpr std::uint8_t TEST_PASSABLE = 1;
    static constexpr std::uint8_t TEST_HEADLAND = 2;
    static constexpr std::uint8_t TEST_IMPASSABLE = 4;
    static constexpr std::uint8_t TEST_EXTERIOR = 8;

    RegionTransitionFinder();
    ~RegionTransitionFinder();
    RegionTransitionFinder(const RegionTransitionFinder&) = delete;
    RegionTransitionFinder& operator=(const RegionTransitionFinder&) = delete;

    // Needs the spatial library; until it succeeds every region is undetermined.
    void Initialize();
    void ClearBoundaries();
    // The pointers are kept until the next call: the collection must not change meanwhile.
    void SetBoundaryCollection(const std::vector<BR_Boundary*>& collection);

    int GetRegionKind(const GPSPosition& position, std::uint8_t flags);
    static std::uint32_t GetTransitionCode(int behind, int ahead);
    // False when the position has no heading or cannot be moved.
    bool GetAheadBehindPoints(const GPSPosition& position, GPSPosition& ahead, GPSPosition& behind) const;
    // Along the position's own heading; 0 when the points cannot be placed.
    std::uint32_t GetTransitionAt(const GPSPosition& position, std::uint8_t flags);
    // Along heading, or against it when the path is not driven forward.
    std::uint32_t GetTransitionAtHeading(const GPSPosition& position, double heading, bool forward,
                                         std::uint8_t flags);

    bool IsInitialized() const { return m_initialized; }
    bool AreBoundariesValid() const { return m_boundariesValid; }

private:
    bool AnyContains(const std::vector<BR_Boundary*>& boundaries) const;

    bool m_initialized = false;
    bool m_boundariesValid = false;
    GeographicProjection m_projection;
    IPoint* m_checkPoint = nullptr;
    std::vector<BR_Boundary*> m_exteriorBoundaries;
    std::vector<BR_Boundary*> m_exteriorHeadlands;
    std::vector<BR_Boundary*> m_impassableInteriors;
    std::vector<BR_Boundary*> m_interiorHeadlands;
    std::vector<BR_Boundary*> m_passableInteriors;
};
