/*
 * Fits a line point by point and refuses the point that would end the segment. AddPoint drives it:
 * the first point sets the origins, the second gives both models a line, and later ones go through
 * TakePoint, at first untested, then measured against the line before and after the refit. The
 * models and stored points live in m_fit, while the point count and the ends belong to the base
 * class, so undoing a step means putting back both. A refusal leaves the earlier points in place.
 */
#include "TrackAndError/ActiveRegressionLine.hpp"

#include <algorithm>
#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

// The 129 doubles are 4 origins, 2 models of 10, 100 coordinates, 4 extents and the largest
// deviation; the last 8 bytes are two 16-bit fields, two flags and the spare pair. A field added
// to Fit has to change this sum.
static_assert(sizeof(ActiveRegressionLine::Fit) == 129 * sizeof(double) + 8,
              "a refused refit restores the fit as one block: no padding in it");

namespace {

// 3 in: how far a point may lie from the line.
constexpr double kOffTrackLimit = 76.2;
// 60 ft: the longest segment.
constexpr double kMaxPathLength = 18288.0;
// 5 ft and 5 points: below either a line is too short to test points against.
constexpr double kTestedPathLength = 1524.0;
constexpr std::uint32_t kTestedPointCount = 5;

// Solves the normal equations for two points and leaves their inverse matrix as the covariance
// UpdateModel continues from. The divisor equals (r1 - r2) squared, so the regressors must differ.
// Regressors 0 and 1000 with responses 0 and 10 give slope 0.01 and intercept 0.
void FitTwoPoints(ActiveRegressionLine::Model& model)
{
    const double r1 = model.regressors[0];
    const double r2 = model.regressors[1];
    const double q1 = model.responses[0];
    const double q2 = model.responses[1];
    const double s = r1 * r1 + r2 * r2;
    const double t = r1 + r2;
    const double inverse = 1.0 / (2.0 * s - t * t);
    model.covariance = {{{inverse * s, -inverse * t}, {-inverse * t, inverse * 2.0}}};
    model.intercept = (s * (q1 + q2) - t * (r1 * q1 + r2 * q2)) * inverse;
    model.slope = (2.0 * (r1 * q1 + r2 * q2) - t * (q1 + q2)) * inverse;
}

// Recursive least squares without forgetting: the new point's regressor and
// response are in the first slot.
void UpdateModel(ActiveRegressionLine::Model& model)
{
    const double r = model.regressors[0];
    const double q = model.responses[0];
    auto& p = model.covariance;
    const double g = 1.0 / (1.0 + p[0][0] + (p[0][1] + p[1][0]) * r + p[1][1] * r * r);
    const double k0 = (p[0][0] + p[0][1] * r) * g;
    const double k1 = (p[1][0] + p[1][1] * r) * g;
    // The error is measured against the old line, so it has to be computed before intercept and
    // slope change.
    const double e = q - (model.intercept + model.slope * r);
    model.intercept += k0 * e;
    model.slope += k1 * e;
    // Both products need the old covariance; taken after the first subtraction below, they would
    // mix old and new values.
    const double u = p[0][0] + p[1][0] * r;
    const double w = p[0][1] + p[1][1] * r;
    p[0][0] -= k0 * u;
    p[0][1] -= k0 * w;
    p[1][0] -= k1 * u;
    p[1][1] -= k1 * w;
}

// A jump of more than 65 m between two recorded points would not fit the
// whole-millimetre count; it saturates (and ends the segment).
std::uint16_t AddedLength(std::uint16_t length, double distance)
{
    // Each step loses its fraction: 1200 plus 250.9 gives 1450. A distance that is not a number
    // fails the test below and leaves the length as it was.
    const double total = static_cast<double>(length) + std::trunc(distance);
    if (!(total >= 0.0))
        return length;
    return static_cast<std::uint16_t>(std::min(total, 65535.0));
}

void LogOffTrack()
{
    DebugHistoryLog(&TrackAndErrorCurvedTrackLog(), "offtrack exceeded, %d.%07u", DoubleIntegerPart(kOffTrackLimit),
                    DoubleFractionE7(kOffTrackLimit));
}

}  // namespace

ActiveRegressionLine::ActiveRegressionLine()
{
    m_isFirstLine = 1;
    Reset();
}

void ActiveRegressionLine::Reset()
{
    // The qualified call matters: a plain Clear() would reach this class's override, which calls
    // Reset again without end.
    PriorRegressionLine::Clear();
    m_fit = Fit{};
}

void ActiveRegressionLine::Clear()
{
    PriorRegressionLine::Clear();
    Reset();
    m_isFirstLine = 1;
}

bool ActiveRegressionLine::ArcPoint(const CurveArc& arc, double& x, double& y)
{
    x = arc.PointX();
    y = arc.PointY();
    return true;
}

bool ActiveRegressionLine::JoinPoint(const ActiveRegressionLine& active, const PriorRegressionLine& prior, double& x,
                                     double& y)
{
    if (active.GetPointCount() > 1 && prior.GetPointCount() > 1) {
        x = (prior.GetEndX() + active.GetStartX()) / 2.0;
        y = (prior.GetEndY() + active.GetStartY()) / 2.0;
        return true;
    }
    x = 0.0;
    y = 0.0;
    return false;
}

// Perpendicular distance, not the error in the response: with slope 0.75 and no intercept, a point
// 100 along the regressor and level with the origin is 75 off in response but 75 / 1.25 = 60 from
// the line.
double ActiveRegressionLine::Distance(double px, double py) const
{
    if (m_fit.orientation == ORIENTATION_X_OVER_Y) {
        const Model& m = m_fit.model2;
        return std::fabs((py - m_fit.origin2X) * m.slope + (m_fit.origin2Y - px) + m.intercept) /
               std::sqrt(m.slope * m.slope + 1.0);
    }
    const Model& m = m_fit.model1;
    return std::fabs((px - m_fit.origin1X) * m.slope + (m_fit.origin1Y - py) + m.intercept) /
           std::sqrt(m.slope * m.slope + 1.0);
}

bool ActiveRegressionLine::Project(double& x, double& y) const
{
    if (m_pointCount <= 2 || m_fit.orientation == ORIENTATION_UNDECIDED)
        return false;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    if (m_fit.orientation == ORIENTATION_Y_OVER_X) {
        a = m_fit.model1.slope;
        b = -1.0;
        c = (m_fit.model1.intercept + m_fit.origin1Y) - m_fit.model1.slope * m_fit.origin1X;
    } else {
        a = -1.0;
        b = m_fit.model2.slope;
        c = (m_fit.model2.intercept + m_fit.origin2Y) - m_fit.model2.slope * m_fit.origin2X;
    }
    // Foot of the perpendicular on ax + by + c = 0. For the line y = x the point (0, 2) lands on
    // (1, 1). Both results are formed before x is overwritten, since each needs the two old
    // coordinates.
    const double m = a * a + b * b;
    const double projectedX = (b * (b * x - a * y) - a * c) / m;
    const double projectedY = (a * (a * y - b * x) - b * c) / m;
    x = projectedX;
    y = projectedY;
    return true;
}

void ActiveRegressionLine::ProjectEnds()
{
    // The start is projected from where the last projection left it, the end from the raw point
    // TakePoint has just stored. When Project refuses, the coordinates stay unchanged.
    Project(m_startX, m_startY);
    Project(m_endX, m_endY);
}

// The point joins both models and the stored points; the caller decides on
// the orientation and the ends.
void ActiveRegressionLine::TakePoint(double x, double y)
{
    // The index of the new point's slot; AddPoint must have checked it against kMaxPoints before
    // calling.
    const std::uint32_t n = m_pointCount;
    m_fit.model1.regressors[0] = x - m_fit.origin1X;
    m_fit.model1.responses[0] = y - m_fit.origin1Y;
    m_fit.model2.regressors[0] = y - m_fit.origin2X;
    m_fit.model2.responses[0] = x - m_fit.origin2Y;
    UpdateModel(m_fit.model1);
    UpdateModel(m_fit.model2);
    m_fit.pointX[n] = x;
    m_fit.pointY[n] = y;
    m_fit.minX = std::min(m_fit.minX, x);
    m_fit.maxX = std::max(m_fit.maxX, x);
    m_fit.minY = std::min(m_fit.minY, y);
    m_fit.maxY = std::max(m_fit.maxY, y);
    m_pointCount = n + 1;
    m_endX = x;
    m_endY = y;
}

bool ActiveRegressionLine::AddPoint(double x, double y, std::uint8_t useArc, const CurveArc& arc)
{
    if (useArc != 0)
        ArcPoint(arc, x, y);
    const std::uint32_t n = m_pointCount;

    if (n == 0) {
        m_fit.origin1X = x;
        m_fit.origin1Y = y;
        m_fit.origin2X = y;
        m_fit.origin2Y = x;
        m_fit.model1.regressors[0] = m_fit.model1.responses[0] = 0.0;
        m_fit.model2.regressors[0] = m_fit.model2.responses[0] = 0.0;
        m_fit.pointX[0] = x;
        m_fit.pointY[0] = y;
        m_fit.minX = m_fit.maxX = x;
        m_fit.minY = m_fit.maxY = y;
        m_pointCount = 1;
        m_fit.maxDeviation = 0.0;
        m_fit.lineValid = 0;
        m_startX = m_endX = x;
        m_startY = m_endY = y;
        m_fit.pathLength = 0;
        m_fit.status = STATUS_FIRST_POINT;
        return true;
    }

    if (n == 1) {
        m_fit.model1.regressors[1] = x - m_fit.origin1X;
        m_fit.model1.responses[1] = y - m_fit.origin1Y;
        m_fit.model2.regressors[1] = y - m_fit.origin2X;
        m_fit.model2.responses[1] = x - m_fit.origin2Y;
        // Two points level on a model's regressor leave it no line: a unit
        // step keeps the fit defined.
        for (Model* model : {&m_fit.model1, &m_fit.model2}) {
            // Regressor 0 is the origin, so this turns 0 into 1. Points (0, 0) and (0, 500) give
            // the first model slope 500 and the second, whose regressor is 500, slope 0.
            if (model->regressors[1] == model->regressors[0])
                model->regressors[1] += 1.0;
            FitTwoPoints(*model);
        }
        m_fit.pointX[1] = x;
        m_fit.pointY[1] = y;
        m_fit.minX = std::min(m_fit.minX, x);
        m_fit.maxX = std::max(m_fit.maxX, x);
        m_fit.minY = std::min(m_fit.minY, y);
        m_fit.maxY = std::max(m_fit.maxY, y);
        m_fit.lineValid = 1;
        m_pointCount = 2;
        m_fit.maxDeviation = 0.0;
        m_endX = x;
        m_endY = y;
        m_fit.pathLength = AddedLength(m_fit.pathLength, std::hypot(x - m_fit.pointX[0], y - m_fit.pointY[0]));
        m_fit.status = STATUS_LINE_FITTED;
        return true;
    }

    if (n >= kMaxPoints) {
        m_fit.status = STATUS_FULL;
        m_fit.lineValid = 0;
        return false;
    }
    // This looks at the length before the new step: at 18000 mm a step of 1000 mm is still taken,
    // and the point after it is refused.
    if (m_fit.pathLength >= kMaxPathLength) {
        m_fit.status = STATUS_PATH_LENGTH_REACHED;
        m_fit.lineValid = 0;
        return false;
    }

    // Measured from the stored raw point, because m_endX and m_endY may have been moved onto the
    // line.
    const double step = std::hypot(x - m_fit.pointX[n - 1], y - m_fit.pointY[n - 1]);
    if (n < kTestedPointCount || m_fit.pathLength < kTestedPathLength) {
        TakePoint(x, y);
        m_fit.maxDeviation = 0.0;
        m_fit.status = STATUS_POINT_TAKEN;
        m_fit.lineValid = 1;
        // Every segment that reaches five points passes here once, since a fifth point is never
        // tested; the tested path below can therefore rely on a chosen orientation. Extents of
        // 1200 by 300 choose y over x, and so does a tie.
        if (m_pointCount == kTestedPointCount) {
            m_fit.orientation =
                m_fit.maxX - m_fit.minX >= m_fit.maxY - m_fit.minY ? ORIENTATION_Y_OVER_X : ORIENTATION_X_OVER_Y;
            ProjectEnds();
        }
        m_fit.pathLength = AddedLength(m_fit.pathLength, step);
        return true;
    }

    const double deviation = Distance(x, y);
    if (deviation > kOffTrackLimit) {
        LogOffTrack();
        m_fit.status = STATUS_OFF_TRACK;
        m_fit.lineValid = 0;
        m_fit.maxDeviation = deviation;
        return false;
    }

    // A point that fits the old line can still tilt the new one away from an earlier point, and
    // recursive least squares has no step back, so both halves of the state are copied before the
    // refit.
    const Fit savedFit = m_fit;
    const PriorRegressionLine savedEnds = *this;
    TakePoint(x, y);
    ProjectEnds();
    m_fit.pathLength = AddedLength(m_fit.pathLength, step);
    double largest = 0.0;
    for (std::uint32_t i = 0; i < m_pointCount; ++i) {
        const double d = Distance(m_fit.pointX[i], m_fit.pointY[i]);
        largest = std::max(largest, d);
        if (d > kOffTrackLimit) {
            LogOffTrack();
            m_fit = savedFit;
            PriorRegressionLine::CopyFrom(savedEnds);
            // Written after the restore, which would otherwise overwrite it. The highest index,
            // 49, gives 193 and still fits the byte.
            m_fit.status = static_cast<std::uint8_t>(STATUS_STORED_POINT_OFF_TRACK + i);
            m_fit.lineValid = 0;
            return false;
        }
    }
    m_fit.status = STATUS_POINT_TAKEN;
    m_fit.lineValid = 1;
    m_fit.maxDeviation = largest;
    return true;
}
