#pragma once

#include <cfloat>
#include <climits>
#include <cstdint>

#include "GPSDataObject/GPSPosition.hpp"

enum PathType : std::int32_t {
    PATH_STRAIGHT = 0,
    PATH_CURVED = 1,
    PATH_BOUNDARY_TURN = 2,
    PATH_CIRCLE = 3,
    PATH_UNKNOWN = 4,
};

// An unset distance is this exact value, never a tolerance: real distances
// may lie arbitrarily close to it.
constexpr double PATH_UNSET_DISTANCE = DBL_MIN;
inline bool IsUnsetDistance(double distance) { return distance == PATH_UNSET_DISTANCE; }

// The line the machine or the implement follows for one stretch of guidance.
// Lengths are millimetres in a north/east frame around the reference
// position; headings compass degrees. Every change marks the path modified
// so that the paths derived from it know to follow; the path manager
// acknowledges the changes once a cycle has used them.
class PathBase {
public:
    static constexpr std::int32_t NO_TRACK = INT_MAX;

    PathBase(const PathBase&) = delete;
    PathBase& operator=(const PathBase&) = delete;
    virtual ~PathBase() = default;

    // Back to the created state; the path id stays.
    virtual void Reset() = 0;
    virtual void ClearChangeFlags() = 0;
    virtual double GetLength() const = 0;
    virtual bool IsValid() const = 0;
    virtual PathType GetPathType() const { return m_pathType; }
    virtual bool IsModified() const { return m_modified; }
    virtual double GetAlongDistance() const { return m_alongDistance; }
    // Progress is not a change of the path: it leaves the modified mark alone.
    virtual void SetAlongDistance(double distance) { m_alongDistance = distance; }
    virtual double GetDistanceFromStart(double distance, int segmentIndex) const = 0;
    virtual double GetDistanceToEnd(double distance, int segmentIndex) const = 0;
    virtual double GetCurrentDistanceFromStart() const = 0;
    virtual double GetCurrentDistanceToEnd() const = 0;
    virtual bool GetDistancePerDegreeLongitude(double& value) const;
    virtual bool GetDistancePerDegreeLatitude(double& value) const;

    bool IsNew() const { return m_isNew; }
    std::int32_t GetTrackNumber() const { return m_trackNumber; }
    std::uint32_t GetPathId() const { return m_pathId; }
    void SetPathId(std::uint32_t id) { m_pathId = id; }
    const GPSPosition& GetReferencePosition() const { return m_referencePosition; }
    bool SetReferencePosition(const GPSPosition& position);
    double GetReferenceLatitude() const;
    bool GetOffsetFromReference(const GPSPosition& position, double& north, double& east) const;

protected:
    explicit PathBase(PathType type) : m_pathType(type) {}

    void ResetBase();
    void ClearBaseChangeFlags();
    bool IsBaseValid() const { return m_referencePosition.IsLatLonSet(); }

    bool m_modified = true;
    std::int32_t m_trackNumber = NO_TRACK;

private:
    PathType m_pathType = PATH_UNKNOWN;
    GPSPosition m_referencePosition{GPSPosition::UNITS_MILLIMETRES};
    double m_alongDistance = PATH_UNSET_DISTANCE;
    std::uint32_t m_pathId = 0;
    bool m_isNew = true;
};
