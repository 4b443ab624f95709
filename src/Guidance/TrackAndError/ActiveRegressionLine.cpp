#include "TrackAndError/ActiveRegressionLine.hpp"

#include <algorithm>
#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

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
    const double e = q - (model.intercept + model.slope * r);
    model.intercept += k0 * e;
    model.slope += k1 * e;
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
    isFirstLine = 1;
    Reset();
}

void ActiveRegressionLine::Reset()
{
    PriorRegressionLine::Clear();
    fit = Fit{};
}

void ActiveRegressionLine::Clear()
{
    PriorRegressionLine::Clear();
    Reset();
    isFirstLine = 1;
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

double ActiveRegressionLine::Distance(double px, double py) const
{
    if (fit.orientation == ORIENTATION_X_OVER_Y) {
        const Model& m = fit.model2;
        return std::fabs((py - fit.origin2X) * m.slope + (fit.origin2Y - px) + m.intercept) /
               std::sqrt(m.slope * m.slope + 1.0);
    }
    const Model& m = fit.model1;
    return std::fabs((px - fit.origin1X) * m.slope + (fit.origin1Y - py) + m.intercept) /
           std::sqrt(m.slope * m.slope + 1.0);
}

bool ActiveRegressionLine::Project(double& x, double& y) const
{
    if (pointCount <= 2 || fit.orientation == ORIENTATION_UNDECIDED)
        return false;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    if (fit.orientation == ORIENTATION_Y_OVER_X) {
        a = fit.model1.slope;
        b = -1.0;
        c = (fit.model1.intercept + fit.origin1Y) - fit.model1.slope * fit.origin1X;
    } else {
        a = -1.0;
        b = fit.model2.slope;
        c = (fit.model2.intercept + fit.origin2Y) - fit.model2.slope * fit.origin2X;
    }
    const double m = a * a + b * b;
    const double projectedX = (b * (b * x - a * y) - a * c) / m;
    const double projectedY = (a * (a * y - b * x) - b * c) / m;
    x = projectedX;
    y = projectedY;
    return true;
}

void ActiveRegressionLine::ProjectEnds()
{
    Project(startX, startY);
    Project(endX, endY);
}

// The point joins both models and the stored points; the caller decides on
// the orientation and the ends.
void ActiveRegressionLine::TakePoint(double x, double y)
{
    const std::uint32_t n = pointCount;
    fit.model1.regressors[0] = x - fit.origin1X;
    fit.model1.responses[0] = y - fit.origin1Y;
    fit.model2.regressors[0] = y - fit.origin2X;
    fit.model2.responses[0] = x - fit.origin2Y;
    UpdateModel(fit.model1);
    UpdateModel(fit.model2);
    fit.pointX[n] = x;
    fit.pointY[n] = y;
    fit.minX = std::min(fit.minX, x);
    fit.maxX = std::max(fit.maxX, x);
    fit.minY = std::min(fit.minY, y);
    fit.maxY = std::max(fit.maxY, y);
    pointCount = n + 1;
    endX = x;
    endY = y;
}

bool ActiveRegressionLine::AddPoint(double x, double y, std::uint8_t useArc, const CurveArc& arc)
{
    if (useArc != 0)
        ArcPoint(arc, x, y);
    const std::uint32_t n = pointCount;

    if (n == 0) {
        fit.origin1X = x;
        fit.origin1Y = y;
        fit.origin2X = y;
        fit.origin2Y = x;
        fit.model1.regressors[0] = fit.model1.responses[0] = 0.0;
        fit.model2.regressors[0] = fit.model2.responses[0] = 0.0;
        fit.pointX[0] = x;
        fit.pointY[0] = y;
        fit.minX = fit.maxX = x;
        fit.minY = fit.maxY = y;
        pointCount = 1;
        fit.maxDeviation = 0.0;
        fit.lineValid = 0;
        startX = endX = x;
        startY = endY = y;
        fit.pathLength = 0;
        fit.status = STATUS_FIRST_POINT;
        return true;
    }

    if (n == 1) {
        fit.model1.regressors[1] = x - fit.origin1X;
        fit.model1.responses[1] = y - fit.origin1Y;
        fit.model2.regressors[1] = y - fit.origin2X;
        fit.model2.responses[1] = x - fit.origin2Y;
        // Two points level on a model's regressor leave it no line: a unit
        // step keeps the fit defined.
        for (Model* model : {&fit.model1, &fit.model2}) {
            if (model->regressors[1] == model->regressors[0])
                model->regressors[1] += 1.0;
            FitTwoPoints(*model);
        }
        fit.pointX[1] = x;
        fit.pointY[1] = y;
        fit.minX = std::min(fit.minX, x);
        fit.maxX = std::max(fit.maxX, x);
        fit.minY = std::min(fit.minY, y);
        fit.maxY = std::max(fit.maxY, y);
        fit.lineValid = 1;
        pointCount = 2;
        fit.maxDeviation = 0.0;
        endX = x;
        endY = y;
        fit.pathLength = AddedLength(fit.pathLength, std::hypot(x - fit.pointX[0], y - fit.pointY[0]));
        fit.status = STATUS_LINE_FITTED;
        return true;
    }

    if (n >= kMaxPoints) {
        fit.status = STATUS_FULL;
        fit.lineValid = 0;
        return false;
    }
    if (fit.pathLength >= kMaxPathLength) {
        fit.status = STATUS_PATH_LENGTH_REACHED;
        fit.lineValid = 0;
        return false;
    }

    const double step = std::hypot(x - fit.pointX[n - 1], y - fit.pointY[n - 1]);
    if (n < kTestedPointCount || fit.pathLength < kTestedPathLength) {
        TakePoint(x, y);
        fit.maxDeviation = 0.0;
        fit.status = STATUS_POINT_TAKEN;
        fit.lineValid = 1;
        if (pointCount == kTestedPointCount) {
            fit.orientation =
                fit.maxX - fit.minX >= fit.maxY - fit.minY ? ORIENTATION_Y_OVER_X : ORIENTATION_X_OVER_Y;
            ProjectEnds();
        }
        fit.pathLength = AddedLength(fit.pathLength, step);
        return true;
    }

    const double deviation = Distance(x, y);
    if (deviation > kOffTrackLimit) {
        LogOffTrack();
        fit.status = STATUS_OFF_TRACK;
        fit.lineValid = 0;
        fit.maxDeviation = deviation;
        return false;
    }

    const Fit savedFit = fit;
    const PriorRegressionLine savedEnds = *this;
    TakePoint(x, y);
    ProjectEnds();
    fit.pathLength = AddedLength(fit.pathLength, step);
    double largest = 0.0;
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        const double d = Distance(fit.pointX[i], fit.pointY[i]);
        largest = std::max(largest, d);
        if (d > kOffTrackLimit) {
            LogOffTrack();
            fit = savedFit;
            PriorRegressionLine::CopyFrom(savedEnds);
            fit.status = static_cast<std::uint8_t>(STATUS_STORED_POINT_OFF_TRACK + i);
            fit.lineValid = 0;
            return false;
        }
    }
    fit.status = STATUS_POINT_TAKEN;
    fit.lineValid = 1;
    fit.maxDeviation = largest;
    return true;
}
