#pragma once

#include <cstdint>
#include <memory>

#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

class GPSPosition;
class IPoint;

// Turns the fixes of a boundary being driven into its polygon points. Along
// a straight run only the run's ends are kept: the last point slides forward
// with each fix until a fix lies off the run's line, which fixes a bend.
// Each call says what it did to the polygon, so that the caller can draw
// the same change on its preview.
class BR_PolygonRecorder {
public:
    static constexpr std::int32_t STATE_IDLE = 0;
    static constexpr std::int32_t STATE_RECORDING = 2;
    static constexpr std::int32_t STATE_PAUSED = 3;

    static constexpr std::int32_t RESULT_NOTHING = 0;
    static constexpr std::int32_t RESULT_APPENDED = 1;
    static constexpr std::int32_t RESULT_MOVED = 2;

    // Both distances in centimetres: the spacing a second point needs from
    // the first, and the spacing from a run's end before a bend is tested.
    BR_PolygonRecorder(double firstDistanceValue, double secondDistanceValue);
    virtual ~BR_PolygonRecorder();
    BR_PolygonRecorder(const BR_PolygonRecorder&) = delete;
    BR_PolygonRecorder& operator=(const BR_PolygonRecorder&) = delete;

    // Makes the projections and the recorder's own points.
    void Initialize();

    void SetTargetPart(IPolygonPart* part) { targetPart = part; }
    std::int32_t GetRecordingState() const { return state; }
    std::int32_t GetLowestSignalType() const { return lowestSignalType; }
    void SetLowestSignalType(std::int32_t value) { lowestSignalType = value; }

    // SC_SUCCESS, or SC_FAIL for a change the state machine does not have.
    std::uint32_t SetRecordingState(std::int32_t newState);
    // A fix of the recording point with its differential-correction type.
    std::int32_t RecordPosition(const GPSPosition& position, std::int32_t signalType);
    std::int32_t ProcessPoint(const IPoint* point, std::int32_t signalType, bool force);
    std::uint32_t RecordPoint(const IPoint* point, std::int32_t signalType);
    void UpdateLastPoint(const IPoint* point, std::int32_t signalType);

private:
    // The deviation off a run's line that makes a bend, in centimetres.
    static double BendThreshold(std::int32_t signalType);
    void LowerSignalType(std::int32_t signalType);
    // From the point to other in the distance projection; false when it
    // cannot be measured.
    bool DistanceTo(const IPoint* from, const IPoint* to, BaseNumber& out) const;
    static bool AtLeast(const BaseNumber& value, const BaseNumber& limit);

    IPolygonPart* targetPart = nullptr;
    std::int32_t state = STATE_IDLE;
    std::int32_t phase = 0;
    IPoint* previousPoint = nullptr;
    IPoint* currentPoint = nullptr;
    std::int32_t currentSignalType = 9;
    LineSegment segment;
    double firstDistanceValue;
    BaseNumber firstDistance;
    double secondDistanceValue;
    BaseNumber secondDistance;
    std::unique_ptr<GeographicProjection> boundaryProjection;
    std::unique_ptr<LocalProjection> distanceProjection;
    std::int32_t lowestSignalType = 9;
};
