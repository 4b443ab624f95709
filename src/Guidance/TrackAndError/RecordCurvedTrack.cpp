#include "TrackAndError/RecordCurvedTrack.hpp"

#include <cmath>

#include "CurvedTrack/CurvatureClass.hpp"
#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/GuidanceRecordedDataInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "TrackAndError/CurveArc.hpp"

namespace {

// A position closer than this to the last one adds nothing to the fit.
constexpr double kMinimumStep = 89.4;
// 5 ft: a shorter line or gap is not worth points of its own.
constexpr double kShortestPiece = 1524.0;
// 60 ft: the longest stretch between two stored points of a bridged gap.
constexpr double kLongestPiece = 18288.0;
constexpr double kPiecesPerMillimetre = 5.468066491688539e-05;  // 1 / 18288
// 2640 ft, as the double just below: a longer gap is not bridged.
constexpr double kLongestGap = 804671.9999999999;
constexpr std::uint8_t kStatusPathLengthReached = ActiveRegressionLine::STATUS_PATH_LENGTH_REACHED;
constexpr std::uint8_t kStatusFull = ActiveRegressionLine::STATUS_FULL;
constexpr std::uint8_t kStatusOffTrack = ActiveRegressionLine::STATUS_OFF_TRACK;

DebugHistory& Log() { return TrackAndErrorCurvedTrackLog(); }

bool BothZero(double x, double y) { return x == 0.0 && y == 0.0; }

}  // namespace

void RecordCurvedTrack::Reset()
{
    m_lineActive = 0;
    m_active.Clear();
    m_prior.Clear();
    m_recordState = RECORD_OFF;
    m_lastRawNorth = m_lastRawEast = 0.0;
    m_lastStoredEast = m_lastStoredNorth = 0.0;
    m_lastStoredRoll = 0.0f;
    m_leadInResult = 0;
    m_secondLeadIn = 0;
}

bool RecordCurvedTrack::AppendPoint(double east, double north, float rollCosine, bool isMarker, std::uint32_t& count)
{
    if (m_recordedData == nullptr) {
        DebugHistoryLog(&Log(), "DSGCV082, %04u", m_pointIndex);
        return false;
    }
    bool stored = false;
    if (isMarker) {
        stored = m_recordedData->AppendEndMarker();
        DebugHistoryLog(&Log(), "DSGCV080 %04u", m_pointIndex);
    } else {
        stored = m_recordedData->AppendPoint(east, north, rollCosine);
        m_lastStoredEast = east;
        m_lastStoredNorth = north;
        m_lastStoredRoll = rollCosine;
        DebugHistoryLog(&Log(), "DSGCV079, %04u, %d.%07u, %d.%07u", m_pointIndex, DoubleIntegerPart(east),
                        DoubleFractionE7(east), DoubleIntegerPart(north), DoubleFractionE7(north));
    }
    if (stored) {
        ++m_pointIndex;
        ++count;
    } else {
        DebugHistoryLog(&Log(), "DSGCV081, %04u", m_pointIndex);
    }
    return stored;
}

std::uint32_t RecordCurvedTrack::SetRecordState(std::uint32_t newState, std::uint32_t count, float rollCosine)
{
    if (m_recordState == RECORD_OFF && newState == RECORD_ON) {
        m_pointIndex = count;
        AppendPoint(0.0, 0.0, rollCosine, true, count);
    } else if (m_recordState == RECORD_PAUSED && (newState == RECORD_ON || newState == RECORD_OFF)) {
        DebugHistoryLog(&Log(), "DSGCV096 %d", int(newState));
        BridgeGap(count, rollCosine, newState == RECORD_OFF);
    } else if (m_recordState == RECORD_ON && (newState == RECORD_OFF || newState == RECORD_PAUSED)) {
        FinishLine(count, rollCosine);
    }
    m_recordState = newState;
    return count;
}

bool RecordCurvedTrack::AddToActive(double east, double north, std::uint8_t onLine, const CurvatureClass* curvature)
{
    // The arc's point is the point on the guided curve beside the vehicle.
    CurveArc arc;
    if (curvature != nullptr) {
        arc.centerX = curvature->GetOffsetPointEast();
        arc.centerY = curvature->GetOffsetPointNorth();
    }
    return m_active.AddPoint(east, north, curvature != nullptr ? onLine : std::uint8_t{0}, arc);
}

std::uint32_t RecordCurvedTrack::AddPoint(std::uint32_t count, double north, double east, std::uint8_t onLine,
                                          float rollCosine, const CurvatureClass* curvature, std::uint8_t leadIn)
{
    m_pointIndex = count;
    bool continues = false;
    if (m_lineActive == 0) {
        m_lastRawNorth = north;
        m_lastRawEast = east;
        if (m_recordState == RECORD_PAUSED)
            return count;
        DebugHistoryLog(&Log(), "DSGCV073");
        m_active.Reset();
        m_prior.Clear();
        continues = AddToActive(east, north, onLine, curvature);
        m_lineActive = 1;
    } else {
        if (std::hypot(north - m_lastRawNorth, east - m_lastRawEast) <= kMinimumStep)
            return count;
        m_lastRawNorth = north;
        m_lastRawEast = east;
        continues = AddToActive(east, north, onLine, curvature);
    }
    const std::uint8_t status = m_active.GetStatus();
    if (continues || status == 0 ||
        (status != kStatusPathLengthReached && status != kStatusFull && status < kStatusOffTrack))
        return count;
    if (status != kStatusPathLengthReached)
        DebugHistoryLog(&Log(), "DSGCV074, 0x%X", unsigned(status));

    if (m_active.IsFirstLine() == 0) {
        double x = 0.0, y = 0.0;
        if (ActiveRegressionLine::JoinPoint(m_active, m_prior, x, y)) {
            DebugHistoryLog(&Log(), "DSGCV076, %d, %d, %d, %d", int(m_active.GetStartX()), int(m_active.GetStartY()),
                            int(m_prior.GetStartX()), int(m_prior.GetStartY()));
        } else {
            x = m_active.GetEndX();
            y = m_active.GetEndY();
            DebugHistoryLog(&Log(), "DSGCV077, %d, %d", int(x), int(y));
        }
        if (m_prior.GetPointCount() >= 2)
            AppendPoint(x, y, rollCosine, false, count);
        m_prior.CopyFrom(m_active);
        m_active.Reset();
        AddToActive(east, north, onLine, curvature);
        return count;
    }

    if (m_active.GetPointCount() < 2)
        return count;
    DebugHistoryLog(&Log(), "DSGCV075");
    // Only the first pass of a track gets the lead-in: the opening end
    // marker is all that is stored before it.
    if (count == 1 && leadIn == 1)
        m_leadInResult = AddStraightExtension(count, 1, m_active.GetStartY(), m_active.GetStartX(), north, east,
                                              rollCosine)
                             ? 1
                             : 0;
    AppendPoint(m_active.GetStartX(), m_active.GetStartY(), rollCosine, false, count);
    m_prior.CopyFrom(m_active);
    m_active.Reset();
    AddToActive(east, north, onLine, curvature);
    m_active.SetFirstLine(0);
    return count;
}

void RecordCurvedTrack::FinishLine(std::uint32_t& count, float rollCosine)
{
    m_active.SetFirstLine(1);
    m_lineActive = 0;
    if (m_active.GetPointCount() >= 2 && double(m_active.GetPathLength()) >= kShortestPiece) {
        if (m_prior.GetPointCount() >= 2) {
            double x = 0.0, y = 0.0;
            if (!ActiveRegressionLine::JoinPoint(m_active, m_prior, x, y)) {
                x = m_active.GetStartX();
                y = m_active.GetStartY();
            }
            if (!BothZero(x, y))
                AppendPoint(x, y, rollCosine, false, count);
        }
        if (!BothZero(m_active.GetEndX(), m_active.GetEndY()))
            AppendPoint(m_active.GetEndX(), m_active.GetEndY(), rollCosine, false, count);
    } else if (m_prior.GetPointCount() >= 2 && !BothZero(m_prior.GetEndX(), m_prior.GetEndY())) {
        AppendPoint(m_prior.GetEndX(), m_prior.GetEndY(), rollCosine, false, count);
    }
    m_active.Reset();
    m_prior.Clear();
}

bool RecordCurvedTrack::BridgeGap(std::uint32_t& count, float rollCosine, bool storeEnd)
{
    const double gap = std::hypot(m_lastRawEast - m_lastStoredEast, m_lastRawNorth - m_lastStoredNorth);
    if (gap > kLongestGap) {
        DebugHistoryLog(&Log(), "DSGCV094");
        AppendPoint(0.0, 0.0, rollCosine, true, count);
        return false;
    }
    CurvedTrackLineSegment segment;
    segment.SetStart(m_lastStoredEast, m_lastStoredNorth);
    segment.SetEnd(m_lastRawEast, m_lastRawNorth);
    segment.SetRollCosine(rollCosine);
    if (!Densify(count, segment, storeEnd, false, false))
        return false;
    DebugHistoryLog(&Log(), "DSGCV095: %d %d.%07u, %d.%07u", storeEnd ? 1 : 0, DoubleIntegerPart(m_lastRawEast),
                    DoubleFractionE7(m_lastRawEast), DoubleIntegerPart(m_lastRawNorth),
                    DoubleFractionE7(m_lastRawNorth));
    return true;
}

bool RecordCurvedTrack::Densify(std::uint32_t& count, const CurvedTrackLineSegment& segment, bool storeEnd,
                                bool fromStart, bool pastEnd)
{
    const double length = std::hypot(segment.GetEndEast() - segment.GetStartEast(),
                                     segment.GetEndNorth() - segment.GetStartNorth());
    if (!(length >= kShortestPiece))
        return false;
    bool densified = false;
    if (length > kLongestPiece) {
        const auto pieces = static_cast<std::uint8_t>(std::ceil(length * kPiecesPerMillimetre));
        if (pieces == 0)
            return false;
        const double piece = std::trunc(length / pieces);
        const double unitEast = (segment.GetEndEast() - segment.GetStartEast()) / length;
        const double unitNorth = (segment.GetEndNorth() - segment.GetStartNorth()) / length;
        const std::uint32_t last = pastEnd ? pieces : pieces - 1u;
        for (std::uint32_t i = fromStart ? 0u : 1u; i <= last; ++i) {
            const double along = double(i) * piece;
            AppendPoint(segment.GetStartEast() + unitEast * along, segment.GetStartNorth() + unitNorth * along,
                        segment.GetRollCosine(), false, count);
        }
        densified = true;
    }
    if (storeEnd)
        AppendPoint(segment.GetEndEast(), segment.GetEndNorth(), segment.GetRollCosine(), false, count);
    return densified;
}

bool RecordCurvedTrack::AddStraightExtension(std::uint32_t& count, std::uint8_t direction, double fromNorth,
                                             double fromEast, double toNorth, double toEast, float rollCosine)
{
    CurvedTrackLineSegment segment;
    segment.SetStart(fromEast, fromNorth);
    segment.SetEnd(toEast, toNorth);
    segment.SetRollCosine(rollCosine);
    CurvedTrackLineSegment extension;
    CurvedSegmentGeometry::ExtendSegment(extension, segment, direction == 1, kExtensionLength, true);
    extension.SetRollCosine(rollCosine);
    if (direction == 1)
        return Densify(count, extension, false, true, false);
    return Densify(count, extension, false, false, true);
}
