#pragma once

#include <array>
#include <cstdint>

#include "TrackAndError/CurveArc.hpp"
#include "TrackAndError/PriorRegressionLine.hpp"

// The straight segment of a recorded curve being fitted: a line through
// consecutive points for as long as every point stays within 76.2 mm (3 in)
// of it, at most 50 points and 18288 mm (60 ft) of path. Two models are
// fitted at once by recursive least squares, y over x and x over y; the
// extent of the first five points chooses the one that keeps a finite slope.
// Millimetres of the local plane. Curve recording's thread only; the one log
// line goes to "T&E CurvedTrack".
class ActiveRegressionLine : public PriorRegressionLine {
public:
    enum Status : std::uint8_t {
        STATUS_FIRST_POINT = 1,
        STATUS_LINE_FITTED = 2,
        STATUS_POINT_TAKEN = 3,
        STATUS_FULL = 15,
        STATUS_PATH_LENGTH_REACHED = 23,
        STATUS_OFF_TRACK = 143,
        // Plus the index of the stored point that the refit pushed off.
        STATUS_STORED_POINT_OFF_TRACK = 144,
    };
    enum Orientation : std::uint16_t {
        ORIENTATION_UNDECIDED = 0,
        ORIENTATION_Y_OVER_X = 1,
        ORIENTATION_X_OVER_Y = 2,
    };
    static constexpr std::size_t kMaxPoints = 50;

    // regressor and response measured from the model's origin:
    // response = intercept + slope x regressor.
    struct Model {
        std::array<double, 2> regressors;
        std::array<double, 2> responses;
        double slope;
        double intercept;
        std::array<std::array<double, 2>, 2> covariance;
    };
    // Everything Reset clears, as one block so that a refused refit can put
    // it back whole.
    struct Fit {
        double origin1X;
        double origin1Y;
        // The first point with the axes swapped: (y, x).
        double origin2X;
        double origin2Y;
        Model model1;  // y over x
        Model model2;  // x over y
        std::array<double, kMaxPoints> pointX;
        std::array<double, kMaxPoints> pointY;
        double minX;
        double maxX;
        double minY;
        double maxY;
        double maxDeviation;
        std::uint16_t orientation;
        std::uint16_t pathLength;  // whole millimetres
        std::uint8_t lineValid;
        std::uint8_t status;
        std::uint8_t spare[2];
    };

    ActiveRegressionLine();

    void Reset();
    void Clear() override;
    // True when the point was taken; GetStatus tells why not. With the arc
    // flag set the point is the arc's instead.
    bool AddPoint(double x, double y, std::uint8_t useArc, const CurveArc& arc);

    std::uint8_t GetStatus() const { return m_fit.status; }
    std::uint16_t GetPathLength() const { return m_fit.pathLength; }
    std::uint8_t IsFirstLine() const { return m_isFirstLine; }
    void SetFirstLine(std::uint8_t value) { m_isFirstLine = value; }
    const Fit& GetFit() const { return m_fit; }

    // The midpoint between the prior line's end and the active line's start,
    // when both hold more than one point; else zeros and false.
    static bool JoinPoint(const ActiveRegressionLine& active, const PriorRegressionLine& prior, double& x,
                          double& y);
    static bool ArcPoint(const CurveArc& arc, double& x, double& y);

private:
    void TakePoint(double x, double y);
    double Distance(double x, double y) const;
    void ProjectEnds();
    bool Project(double& x, double& y) const;

    Fit m_fit{};
    std::uint8_t m_isFirstLine = 1;
};
