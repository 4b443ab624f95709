#include "BoundaryRecording/BR_PolygonRecorder.hpp"

#include "BoundaryRecording/BR_DebugHistories.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

constexpr const char* kSource = "ApplicationsCore\\BoundaryRecording\\BR_PolygonRecorder";

struct BendRow {
    std::int32_t signalType;
    double centimetres;
};
// RTK (type 7) could take a finer bend; both rows are the same today.
constexpr BendRow kBendThresholds[] = {{7, 30.0}};
constexpr double kOtherBendThreshold = 30.0;

void CopyCoordinates(IPoint* to, const IPoint* from) { to->SetXY(from->GetX(), from->GetY()); }

bool SameCoordinates(const IPoint* a, const IPoint* b) { return a->GetX() == b->GetX() && a->GetY() == b->GetY(); }

}  // namespace

BR_PolygonRecorder::BR_PolygonRecorder(double firstDistanceValue, double secondDistanceValue)
    : firstDistanceValue(firstDistanceValue), secondDistanceValue(secondDistanceValue)
{
}

BR_PolygonRecorder::~BR_PolygonRecorder()
{
    if (!SpatialLibraryManager::IsCreated())
        return;
    for (IPoint* point : {previousPoint, currentPoint, segment.GetPoint1(), segment.GetPoint2()})
        if (point != nullptr)
            SpatialLibraryManager::GetInstance()->DeletePoint(point);
}

void BR_PolygonRecorder::Initialize()
{
    firstDistance.SetValueWithUnitId(firstDistanceValue, "cm");
    secondDistance.SetValueWithUnitId(secondDistanceValue, "cm");
    boundaryProjection = std::make_unique<GeographicProjection>();
    NRV_ASSERT(boundaryProjection, kSource);
    distanceProjection = std::make_unique<LocalProjection>(0.0, "cm");
    NRV_ASSERT(distanceProjection, kSource);
    SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
    IPoint* anchors[2] = {nullptr, nullptr};
    for (IPoint** point : {&previousPoint, &currentPoint, &anchors[0], &anchors[1]}) {
        const std::uint32_t status = library->CreatePoint(0.0, 0.0, boundaryProjection.get(), *point);
        if (status != SC_SUCCESS)
            AssertionFailed("SC_SUCCESS == status", kSource, __LINE__);
    }
    segment.SetPoints(anchors[0], anchors[1]);
}

std::uint32_t BR_PolygonRecorder::SetRecordingState(std::int32_t newState)
{
    DebugHistoryLog(BR_GpsPositionLog(), "SetRecordingState() : Current State %d, New State %d", state, newState);
    const bool running = state == STATE_RECORDING || state == STATE_PAUSED;
    if (state == STATE_IDLE && newState == STATE_RECORDING && targetPart != nullptr) {
        phase = 0;
        state = STATE_RECORDING;
    } else if (state == STATE_RECORDING && newState == STATE_PAUSED) {
        ProcessPoint(currentPoint, currentSignalType, true);
        state = STATE_PAUSED;
    } else if (state == STATE_PAUSED && newState == STATE_RECORDING) {
        state = STATE_RECORDING;
        ProcessPoint(currentPoint, currentSignalType, true);
    } else if (running && newState == STATE_IDLE) {
        state = STATE_IDLE;
    } else {
        DebugHistoryLog(BR_GpsPositionLog(), "SetRecordingState() : Invalid transition, recording state not updated");
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

std::int32_t BR_PolygonRecorder::RecordPosition(const GPSPosition& position, std::int32_t signalType)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (currentPoint == nullptr || !position.GetLatitude(latitude) || !position.GetLongitude(longitude))
        return RESULT_NOTHING;
    currentPoint->SetXY(longitude, latitude);
    currentSignalType = signalType;
    return ProcessPoint(currentPoint, signalType, false);
}

std::int32_t BR_PolygonRecorder::ProcessPoint(const IPoint* point, std::int32_t signalType, bool force)
{
    // A pause or resume before the first fix has no place to record: the
    // point would sit at latitude and longitude 0.
    if (point == nullptr || distanceProjection == nullptr || state != STATE_RECORDING || point->GetX() == 0.0 ||
        point->GetY() == 0.0)
        return RESULT_NOTHING;
    distanceProjection->SetReferenceLatitude(point->GetY());
    IPoint* point1 = segment.GetPoint1();
    IPoint* point2 = segment.GetPoint2();
    std::int32_t result = RESULT_NOTHING;
    switch (phase) {
    case 0:
        CopyCoordinates(point1, point);
        phase = 1;
        RecordPoint(point, signalType);
        result = RESULT_APPENDED;
        break;
    case 1: {
        BaseNumber distance;
        if (force || (DistanceTo(point1, point, distance) && AtLeast(distance, firstDistance))) {
            CopyCoordinates(point2, point);
            phase = 3;
            RecordPoint(point, signalType);
            result = RESULT_APPENDED;
        } else {
            UpdateLastPoint(point, signalType);
        }
        break;
    }
    case 2:
    case 3: {
        // The fix after a bend is always kept: it starts the new run.
        result = phase == 2 ? RESULT_MOVED : RESULT_APPENDED;
        phase = 2;
        BaseNumber distance;
        const bool measured = DistanceTo(point2, point, distance);
        if (force || (measured && AtLeast(distance, secondDistance))) {
            BaseNumber deviation = distance;
            if (!SameCoordinates(point1, point2))
                segment.GetSignedDistance(point, distanceProjection.get(), deviation, false);
            double centimetres = 0.0;
            const bool bend = deviation.IsValid() && deviation.GetValueInUnit(&centimetres, "cm") == SC_SUCCESS &&
                              centimetres >= BendThreshold(signalType);
            if (force || bend) {
                CopyCoordinates(point1, previousPoint);
                CopyCoordinates(point2, point);
                phase = 3;
                result = RESULT_APPENDED;
            }
        }
        if (result == RESULT_APPENDED)
            RecordPoint(point, signalType);
        else
            UpdateLastPoint(point, signalType);
        break;
    }
    default:
        UpdateLastPoint(point, signalType);
        break;
    }
    CopyCoordinates(previousPoint, point);
    return result;
}

std::uint32_t BR_PolygonRecorder::RecordPoint(const IPoint* point, std::int32_t signalType)
{
    if (targetPart == nullptr)
        return SC_FAIL;
    LowerSignalType(signalType);
    IPoint* added = nullptr;
    const std::uint32_t status = targetPart->AddPoint(added);
    if (status != SC_SUCCESS)
        return status;
    CopyCoordinates(added, point);
    IPoint* before = nullptr;
    const std::uint32_t count = targetPart->GetPointCount();
    if (count >= 2 && targetPart->GetPoint(count - 2, before) == SC_SUCCESS) {
        DebugHistoryLog(BR_GpsPositionLog(), "RecordPoint(): Added point (%d.%07u, %d.%07u) with Diff=%u to boundary\n",
                        DoubleIntegerPart(before->GetX()), DoubleFractionE7(before->GetX()),
                        DoubleIntegerPart(before->GetY()), DoubleFractionE7(before->GetY()),
                        std::uint32_t(signalType));
    }
    return SC_SUCCESS;
}

void BR_PolygonRecorder::UpdateLastPoint(const IPoint* point, std::int32_t signalType)
{
    LowerSignalType(signalType);
    IPoint* last = nullptr;
    if (targetPart == nullptr || targetPart->GetPointCount() == 0 ||
        targetPart->GetPoint(targetPart->GetPointCount() - 1, last) != SC_SUCCESS)
        return;
    CopyCoordinates(last, point);
}

double BR_PolygonRecorder::BendThreshold(std::int32_t signalType)
{
    for (const BendRow& row : kBendThresholds)
        if (row.signalType == signalType)
            return row.centimetres;
    return kOtherBendThreshold;
}

void BR_PolygonRecorder::LowerSignalType(std::int32_t signalType)
{
    if (signalType < lowestSignalType)
        lowestSignalType = signalType;
}

bool BR_PolygonRecorder::DistanceTo(const IPoint* from, const IPoint* to, BaseNumber& out) const
{
    return from->GetDistance(to, distanceProjection.get(), out) == SC_SUCCESS && out.IsValid();
}

bool BR_PolygonRecorder::AtLeast(const BaseNumber& value, const BaseNumber& limit)
{
    bool atLeast = false;
    return limit.IsValid() && value.IsGreaterThanOrEqual(limit, &atLeast) == SC_SUCCESS && atLeast;
}
