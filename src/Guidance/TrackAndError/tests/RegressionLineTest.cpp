/*
 * Feeds points one at a time to a running line fit and compares the result with a least-squares
 * fit worked out here from the whole set at once. Points are mostly built by Along and pushed
 * through AddAll, and the line is then read back through its fit, status, ends and path length. A
 * refused point must leave the line as it was, which ExpectSameLine checks against a copy taken
 * before the attempt. The remaining tests cover where a segment ends, how the fifth point picks
 * the model, and how a line is joined to the one before it. Distances are in millimetres.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/ActiveRegressionLine.hpp"
#include "TrackAndError/PriorRegressionLine.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// Filler for calls whose third argument is 0, where the given x and y are used and not the arc.
const CurveArc kNoArc{};

struct Point {
    double x;
    double y;
};

// Ordinary least squares of y over x, in long double, measured from an
// origin: y - oy = intercept + slope (x - ox).
struct BatchFit {
    double slope;
    double intercept;
};

// Solves the normal equations from five running sums. The points need at least two different x
// values, or the divisor of the slope is zero. For (0,0) and (2,4) from origin 0,0 the slope is
// (2*8 - 2*4) / (2*4 - 2*2) = 2 and the intercept (4 - 2*2) / 2 = 0.
BatchFit LeastSquares(const std::vector<Point>& points, double ox, double oy)
{
    long double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Point& p : points) {
        const long double x = p.x - ox;
        const long double y = p.y - oy;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const long double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {static_cast<double>(slope), static_cast<double>((sy - slope * sx) / n)};
}

// Perpendicular distance: the offset along y divided by sqrt(slope² + 1). With slope 0.75,
// intercept 0 and the point (4,0) from origin 0,0 it is 3 / 1.25 = 2.4. The origin must be the one
// the fit was measured from.
double DistanceFrom(const BatchFit& fit, double ox, double oy, const Point& p)
{
    return std::fabs((p.x - ox) * fit.slope + (oy - p.y) + fit.intercept) / std::sqrt(fit.slope * fit.slope + 1.0);
}

// Expects every point to be taken. A failed ASSERT leaves this helper but not the calling test,
// which runs on with a shorter line.
void AddAll(ActiveRegressionLine& line, const std::vector<Point>& points)
{
    for (const Point& p : points)
        ASSERT_TRUE(line.AddPoint(p.x, p.y, 0, kNoArc)) << p.x << " " << p.y << " status " << int(line.GetStatus());
}

// Points along x every `step`, y by the function.
template <typename F>
std::vector<Point> Along(int count, double step, F y)
{
    // The first x is 1000, so the last is 1000 + (count - 1) * step; tests that add a further
    // point by literal coordinates rely on this.
    std::vector<Point> points;
    for (int i = 0; i < count; ++i)
        points.push_back({1000.0 + i * step, y(i, 1000.0 + i * step)});
    return points;
}

// Everything but what a refusal may change: status, validity and (for an
// off-track point) the deviation.
void ExpectSameLine(const ActiveRegressionLine& a, const ActiveRegressionLine& b)
{
    // Works on copies so that blanking the fields leaves the compared lines alone. What remains
    // must match bit for bit, not just within a tolerance.
    ActiveRegressionLine::Fit left = a.GetFit();
    ActiveRegressionLine::Fit right = b.GetFit();
    left.status = right.status = 0;
    left.lineValid = right.lineValid = 0;
    left.maxDeviation = right.maxDeviation = 0.0;
    EXPECT_EQ(std::memcmp(&left, &right, sizeof left), 0);
    EXPECT_EQ(a.GetPointCount(), b.GetPointCount());
    EXPECT_EQ(a.GetStartX(), b.GetStartX());
    EXPECT_EQ(a.GetStartY(), b.GetStartY());
    EXPECT_EQ(a.GetEndX(), b.GetEndX());
    EXPECT_EQ(a.GetEndY(), b.GetEndY());
}

TEST(RegressionLineTest, RecursiveFitEqualsBatchLeastSquares)
{
    struct Case {
        const char* name;
        double noise;
    };
    for (const Case& c : {Case{"collinear", 0.0}, Case{"within the limit", 30.0}}) {
        SCOPED_TRACE(c.name);
        // The noise peaks at 30 mm, inside the 76.2 mm limit, and 40 points over roughly 6 m reach
        // neither the point limit nor the length limit, so no point is refused.
        const auto points = Along(40, 150.0, [&](int i, double x) { return 0.3 * x - 250.0 + c.noise * std::sin(3.0 * i); });
        ActiveRegressionLine line;
        AddAll(line, points);
        const ActiveRegressionLine::Fit& fit = line.GetFit();
        ASSERT_EQ(fit.orientation, ActiveRegressionLine::ORIENTATION_Y_OVER_X);
        // An intercept has meaning only relative to its origin, so the batch fit is measured from
        // the origin the line itself uses.
        const BatchFit batch = LeastSquares(points, fit.origin1X, fit.origin1Y);
        EXPECT_NEAR(fit.model1.slope, batch.slope, 1e-9);
        EXPECT_NEAR(fit.model1.intercept, batch.intercept, 1e-9 * 100.0);
        // The ends lie on the fitted line.
        EXPECT_NEAR(DistanceFrom(batch, fit.origin1X, fit.origin1Y, {line.GetStartX(), line.GetStartY()}), 0.0, 1e-6);
        EXPECT_NEAR(DistanceFrom(batch, fit.origin1X, fit.origin1Y, {line.GetEndX(), line.GetEndY()}), 0.0, 1e-6);
        EXPECT_EQ(line.GetPointCount(), 40u);
    }
}

// A new point is tested against the length reached before it is added: 16 points make 1500 mm, so
// the 17th goes in even at 80 mm off, while after 17 points the 18th is refused at the same
// offset.
TEST(RegressionLineTest, PointsAreTestedFromFiveAndFifteenHundredMillimetres)
{
    // 100 mm apart: 17 points make 1600 mm, the first length at or above 1524.
    const auto onLine = Along(17, 100.0, [](int, double) { return 0.0; });
    {
        ActiveRegressionLine line;
        AddAll(line, std::vector<Point>(onLine.begin(), onLine.begin() + 16));
        EXPECT_TRUE(line.AddPoint(2600.0, 80.0, 0, kNoArc));  // the 17th: taken untested
        EXPECT_EQ(line.GetStatus(), ActiveRegressionLine::STATUS_POINT_TAKEN);
    }
    ActiveRegressionLine line;
    AddAll(line, onLine);
    EXPECT_EQ(line.GetPathLength(), 1600);
    EXPECT_FALSE(line.AddPoint(2700.0, 80.0, 0, kNoArc));  // the 18th: tested
    EXPECT_EQ(line.GetStatus(), ActiveRegressionLine::STATUS_OFF_TRACK);
    // Same x, now within 76.2 mm: the refusal just before does not stop the line from taking
    // further points.
    EXPECT_TRUE(line.AddPoint(2700.0, 70.0, 0, kNoArc));
}

TEST(RegressionLineTest, AnOffTrackPointLeavesTheLineAsItWas)
{
    // The search at the end covers the whole history, so a message left by an earlier test would
    // satisfy it.
    TrackAndErrorCurvedTrackLog().Clear();
    ActiveRegressionLine line;
    // Ten points 200 mm apart make at least 1800 mm, enough for the next point to be tested.
    AddAll(line, Along(10, 200.0, [](int i, double) { return 10.0 * std::sin(i); }));
    const ActiveRegressionLine before = line;
    EXPECT_FALSE(line.AddPoint(3000.0, 80.0, 0, kNoArc));
    EXPECT_EQ(line.GetStatus(), 143);
    EXPECT_EQ(line.GetFit().lineValid, 0);
    EXPECT_GT(line.GetFit().maxDeviation, 76.2);
    ExpectSameLine(line, before);
    EXPECT_NE(testsupport::HistoryText(TrackAndErrorCurvedTrackLog()).find("offtrack exceeded, 76.2000000"),
              std::string::npos);
}

TEST(RegressionLineTest, ARefitThatPushesAStoredPointOffIsUndone)
{
    // The first point sits 110 mm above the others (taken untested; the
    // fit through all ten keeps it within the limit); a new point just ahead,
    // itself 75 mm above the line, tilts the refit away from it.
    std::vector<Point> points = Along(10, 200.0, [](int i, double) { return i == 0 ? 110.0 : 0.0; });
    ActiveRegressionLine line;
    AddAll(line, points);
    const ActiveRegressionLine before = line;
    const ActiveRegressionLine::Fit& fit = line.GetFit();
    // Copied out before the new point is tried, since the test builds that point from the line as
    // it stands now.
    const BatchFit current{fit.model1.slope, fit.model1.intercept};
    const double ahead = 3000.0;
    // The ten-point fit falls 6 mm per 200 mm step and stands at about -22 mm at x = 3000, so the
    // added point has y of about 53 mm. Being 75 mm off, it passes its own test, and the refusal
    // must come from the refit.
    const Point added{ahead, fit.origin1Y + current.intercept + current.slope * (ahead - fit.origin1X) + 75.0};
    ASSERT_LE(DistanceFrom(current, fit.origin1X, fit.origin1Y, added), 76.2);

    // Which stored point the refit pushes off, from a batch fit of all.
    points.push_back(added);
    // Before the refit the first point is about 72 mm off the line. With the eleventh point the
    // line passes it at about 28 mm, leaving it about 82 mm off, so the search below finds index
    // 0.
    const BatchFit refit = LeastSquares(points, fit.origin1X, fit.origin1Y);
    int first = -1;
    for (std::size_t i = 0; i < points.size() && first < 0; ++i)
        if (DistanceFrom(refit, fit.origin1X, fit.origin1Y, points[i]) > 76.2)
            first = static_cast<int>(i);
    ASSERT_GE(first, 0);

    EXPECT_FALSE(line.AddPoint(added.x, added.y, 0, kNoArc));
    // The status carries the index of the first stored point pushed off, counted from 144; 143
    // stands for the new point itself.
    EXPECT_EQ(line.GetStatus(), 144 + first);
    EXPECT_EQ(line.GetFit().lineValid, 0);
    ExpectSameLine(line, before);
    // Unlike after an off-track point, the deviation is also back at its old value; ExpectSameLine
    // blanks it, so it is compared here.
    EXPECT_EQ(line.GetFit().maxDeviation, before.GetFit().maxDeviation);
}

TEST(RegressionLineTest, SegmentsEndAtFiftyPointsOrSixtyFeet)
{
    {
        ActiveRegressionLine line;
        // 50 points make just 4900 mm, so the count closes this segment and not the length.
        AddAll(line, Along(50, 100.0, [](int, double) { return 0.0; }));
        EXPECT_FALSE(line.AddPoint(6000.0, 0.0, 0, kNoArc));
        EXPECT_EQ(line.GetStatus(), ActiveRegressionLine::STATUS_FULL);
        EXPECT_EQ(line.GetPointCount(), 50u);
    }
    {
        // 400 mm apart: 47 points make 18400 mm.
        ActiveRegressionLine line;
        // 46 points make 18000 mm, short of 60 ft (18288 mm), so the 47th is still taken; the 48th
        // finds 18400 mm and is refused.
        AddAll(line, Along(47, 400.0, [](int, double) { return 0.0; }));
        EXPECT_EQ(line.GetPathLength(), 18400);
        EXPECT_FALSE(line.AddPoint(1000.0 + 47 * 400.0, 0.0, 0, kNoArc));
        EXPECT_EQ(line.GetStatus(), ActiveRegressionLine::STATUS_PATH_LENGTH_REACHED);
    }
    {
        // A jump beyond what whole millimetres in 16 bits hold ends the segment.
        ActiveRegressionLine line;
        AddAll(line, {{0.0, 0.0}, {70000.0, 0.0}});
        // The length stops at the 16-bit maximum; wrapping round would give 4464 and leave the
        // segment open.
        EXPECT_EQ(line.GetPathLength(), 65535);
        EXPECT_FALSE(line.AddPoint(70100.0, 0.0, 0, kNoArc));
        EXPECT_EQ(line.GetStatus(), ActiveRegressionLine::STATUS_PATH_LENGTH_REACHED);
    }
}

TEST(RegressionLineTest, TheFifthPointChoosesTheModelByExtent)
{
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::uint16_t orientation;
    };
    // The larger extent decides: 10 wide by 400 tall gives 2 (x over y), and a tie gives 1 (y over
    // x).
    const Case cases[] = {
        {"taller than wide", {{0, 0}, {10, 100}, {0, 200}, {10, 300}, {0, 400}}, 2},
        {"equal extents", {{0, 0}, {100, 100}, {200, 200}, {300, 300}, {400, 400}}, 1},
        {"wider than tall", {{0, 0}, {100, 10}, {200, 0}, {300, 10}, {400, 0}}, 1},
        {"equal x", {{0, 0}, {0, 500}, {0, 1000}, {0, 1500}, {0, 2000}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveRegressionLine line;
        AddAll(line, std::vector<Point>(c.points.begin(), c.points.begin() + 4));
        EXPECT_EQ(line.GetFit().orientation, ActiveRegressionLine::ORIENTATION_UNDECIDED);
        AddAll(line, {c.points[4]});
        EXPECT_EQ(line.GetFit().orientation, c.orientation);
        // Both slopes are checked whichever model was chosen, because with equal x the y-over-x
        // slope has a zero divisor.
        for (double v : {line.GetStartX(), line.GetStartY(), line.GetEndX(), line.GetEndY(), line.GetFit().model1.slope,
                         line.GetFit().model2.slope})
            EXPECT_TRUE(std::isfinite(v));
    }

    // Vertical points: the x-over-y line is x = 0 and later points are
    // tested against it.
    ActiveRegressionLine line;
    // 2000 mm of path, so the sixth point is tested, here by its offset in x.
    AddAll(line, {{0, 0}, {0, 500}, {0, 1000}, {0, 1500}, {0, 2000}});
    EXPECT_NEAR(line.GetStartX(), 0.0, 1e-9);
    EXPECT_NEAR(line.GetEndY(), 2000.0, 1e-9);
    EXPECT_FALSE(line.AddPoint(80.0, 2500.0, 0, kNoArc));
    EXPECT_EQ(line.GetStatus(), 143);
    EXPECT_TRUE(line.AddPoint(70.0, 2500.0, 0, kNoArc));
}

TEST(RegressionLineTest, JoinPointArcPointAndResets)
{
    ActiveRegressionLine active;
    PriorRegressionLine prior;
    // Values other than zero, so that the zeros expected after a refusal prove the outputs were
    // written.
    double x = 5.0;
    double y = 5.0;
    AddAll(active, {{1000.0, 2000.0}, {1100.0, 2000.0}});
    // An end alone is not enough: the join is refused by point count, until the prior line has two
    // points.
    prior.SetEndX(900.0);
    prior.SetEndY(1990.0);
    EXPECT_FALSE(ActiveRegressionLine::JoinPoint(active, prior, x, y));  // a prior line of no points
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    ActiveRegressionLine closed;
    AddAll(closed, {{0.0, 1990.0}});
    prior.CopyFrom(closed);
    EXPECT_FALSE(ActiveRegressionLine::JoinPoint(active, prior, x, y));  // one point
    AddAll(closed, {{900.0, 1990.0}});
    prior.CopyFrom(closed);
    ASSERT_TRUE(ActiveRegressionLine::JoinPoint(active, prior, x, y));
    // Midway between the prior end (900, 1990) and the active start (1000, 2000).
    EXPECT_EQ(x, 950.0);
    EXPECT_EQ(y, 1995.0);

    // The arc's point replaces the given one: angle counted clockwise.
    ActiveRegressionLine arcLine;
    // A quarter turn at radius 1000 about (5000, 7000): clockwise from the x axis gives y = 7000 -
    // 1000 = 6000, where counterclockwise would give 8000.
    const CurveArc arc{3.14159265358979323846 / 2.0, 1000.0, 5000.0, 7000.0};
    ASSERT_TRUE(arcLine.AddPoint(1.0, 2.0, 1, arc));
    EXPECT_NEAR(arcLine.GetStartX(), 5000.0, 1e-9);
    EXPECT_NEAR(arcLine.GetStartY(), 6000.0, 1e-9);

    // Set to 0 first to tell the two apart: Reset drops the points but keeps this flag, while
    // Clear puts it back to 1.
    active.SetFirstLine(0);
    active.Reset();
    EXPECT_EQ(active.IsFirstLine(), 0);
    EXPECT_EQ(active.GetPointCount(), 0u);
    EXPECT_EQ(active.GetStatus(), 0);
    active.Clear();
    EXPECT_EQ(active.IsFirstLine(), 1);
    EXPECT_TRUE(active.AddPoint(1.0, 1.0, 0, kNoArc));
    EXPECT_EQ(active.GetStatus(), ActiveRegressionLine::STATUS_FIRST_POINT);
    prior.Clear();
    EXPECT_EQ(prior.GetPointCount(), 0u);
    EXPECT_EQ(prior.GetEndX(), 0.0);
}

}  // namespace
