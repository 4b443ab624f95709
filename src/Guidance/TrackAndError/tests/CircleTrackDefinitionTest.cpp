/*
 * Drives CircleTrackDefinition through its states with synthetic positions and checks the
 * reference point, the fitted centre, the radius offset and the log entries it leaves. Small
 * helpers build positions and the millimetres-per-degree scales, so distances can be laid out in
 * millimetres and turned into degrees. A definition runs in a fixed order: a start request, a run
 * of fast fixes that fixes the reference, recorded positions, then an end request that is carried
 * out by the next Update. The expected centre comes from a separate circle fit written out here,
 * so the two calculations check each other. Log checks read one history shared by the tests.
 */
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPositions.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/CircleTrackDefinition.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;
// This speed counts as fast and the next one does not. They differ by about 1e-13, roughly the
// spacing of doubles at this size, so the pair pins the threshold tightly.
constexpr double kFast = 894.08;
constexpr double kNotFast = 894.0799999999999;

GPSPosition At(double latitude, double longitude, float heading = 0.0f)
{
    GPSPosition p = MillimetrePosition(latitude, longitude);
    p.SetHeading(heading);
    return p;
}

// Millimetres per degree along each axis. Dividing a distance by one gives degrees, and
// multiplying a difference in degrees gives millimetres.
struct Scales {
    double longitude = 0.0;
    double latitude = 0.0;
};

Scales ScalesAt(double latitude)
{
    Scales s;
    // The longitude scale is the first output and the latitude scale the second; swapping them
    // would still compile.
    GPSPosition(GPSPosition::UNITS_MILLIMETRES).ComputeDistancePerDegree(latitude, s.longitude, s.latitude);
    return s;
}

// Searches the whole history, so text left by an earlier test also matches unless the log is
// cleared first.
bool CircleLogged(const std::string& text)
{
    return testsupport::HistoryText(TrackAndErrorCircleTrackLog()).find(text) != std::string::npos;
}

// Starts a definition and takes the reference at the given position.
void TakeReference(CircleTrackDefinition& circle, const GPSPosition& reference)
{
    circle.SetState(CircleTrackDefinition::StartRequested);
    // This update only moves the state on to WaitingForMotion. Its fast speed is not counted,
    // which is why eleven more follow.
    ASSERT_FALSE(circle.Update(reference, kFast, 9144.0));
    ASSERT_EQ(circle.GetState(), CircleTrackDefinition::WaitingForMotion);
    // A failed ASSERT leaves only this helper, not the test that called it.
    for (int i = 0; i < 11; ++i)
        ASSERT_FALSE(circle.Update(reference, kFast, 9144.0));
    ASSERT_EQ(circle.GetState(), CircleTrackDefinition::Recording);
}

TEST(CircleTrackDefinitionTest, TheEleventhConsecutiveFastFixIsTheReference)
{
    CircleTrackDefinition circle;
    circle.SetState(CircleTrackDefinition::StartRequested);
    circle.Update(At(45.0, -93.0), 0.0, 9144.0);
    // Ten fast fixes, one short of a reference.
    for (int i = 0; i < 10; ++i)
        circle.Update(At(45.0, -93.0 + i * 1e-6), kFast, 9144.0);
    // Exactly the start speed is not fast: the count starts again.
    circle.Update(At(45.0, -93.1), kNotFast, 9144.0);
    ASSERT_EQ(circle.GetState(), CircleTrackDefinition::WaitingForMotion);
    // Ten again after the restart. Had the slow fix not reset the count, the first of these would
    // already have started the recording.
    for (int i = 1; i <= 10; ++i)
        circle.Update(At(45.0, -93.2 + i * 1e-6), kFast, 9144.0);
    ASSERT_EQ(circle.GetState(), CircleTrackDefinition::WaitingForMotion);
    // The position differs from all earlier ones, so the exact comparisons below show that the
    // reference is this fix itself and not an average or the first of the run.
    circle.Update(At(45.1, -93.3, 12.5f), kFast, 9144.0);
    EXPECT_EQ(circle.GetState(), CircleTrackDefinition::Recording);
    double latitude = 0.0;
    double longitude = 0.0;
    ASSERT_TRUE(circle.GetReferencePosition().GetLatitude(latitude));
    ASSERT_TRUE(circle.GetReferencePosition().GetLongitude(longitude));
    EXPECT_EQ(latitude, 45.1);
    EXPECT_EQ(longitude, -93.3);
    EXPECT_TRUE(CircleLogged("DSGTE031 11"));
    EXPECT_TRUE(CircleLogged("DSGTE032 45.1000000"));
    EXPECT_TRUE(CircleLogged("DSGTE033 -93.3000000"));
}

TEST(CircleTrackDefinitionTest, PositionsNearTheReferenceAreNotSummed)
{
    CircleTrackDefinition circle;
    const GPSPosition reference = At(45.0, -93.0);
    TakeReference(circle, reference);
    const Scales s = ScalesAt(45.0);
    // Exactly 3048 mm from the reference is still too near. The later step of 0.01 mm is about
    // 9e-11 degrees, far above the spacing of doubles near 45, so rounding does not blur the
    // limit.
    circle.Update(At(45.0 + 3048.0 / s.latitude, -93.0), kFast, 9144.0);
    circle.Update(At(45.0, -93.0 - 3000.0 / s.longitude), kFast, 9144.0);
    EXPECT_EQ(circle.GetPointCount(), 0);
    circle.Update(At(45.0 + 3048.01 / s.latitude, -93.0), kFast, 9144.0);
    EXPECT_EQ(circle.GetPointCount(), 1);
}

// Positions on a circle about (latitude, longitude), laid out in the plane
// of the centre's own scales; the drive starts south-west of the centre, so
// that the centre lies both north and east of the reference point.
std::vector<GPSPosition> Drive(double latitude, double longitude, double radius, double noise, int count)
{
    const Scales s = ScalesAt(latitude);
    std::vector<GPSPosition> points;
    for (int i = 0; i < count; ++i) {
        // Angles run counterclockwise from east, starting at 225 degrees. Each fix advances 2000
        // mm of arc: with a radius of 100000 that is 0.02 rad, so 80 fixes cover 1.58 rad, about
        // 90 degrees.
        const double theta = 1.25 * kPi + i * 2000.0 / radius;
        // A deterministic wobble so the fit has something to do.
        const double r = radius + noise * std::sin(7.0 * i + 1.0);
        const float heading = static_cast<float>(std::fmod(360.0 + 180.0 - theta * 180.0 / kPi, 360.0));
        points.push_back(At(latitude + r * std::sin(theta) / s.latitude, longitude + r * std::cos(theta) / s.longitude,
                            heading));
    }
    return points;
}

void Define(CircleTrackDefinition& circle, const std::vector<GPSPosition>& points, double spacing)
{
    // The first point is used up as the reference, so the loop starts at the second.
    TakeReference(circle, points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        ASSERT_FALSE(circle.Update(points[i], kFast, spacing));
    circle.SetState(CircleTrackDefinition::EndRequested);
    // The end request takes effect in this call. Repeating the last point does not count it twice,
    // as the point count in the fit test confirms.
    ASSERT_TRUE(circle.Update(points.back(), kFast, spacing));
    EXPECT_EQ(circle.GetState(), CircleTrackDefinition::StartRequested);
}

// The algebraic (Kasa) circle fit: least squares of x^2 + y^2 + D x + E y + F
// over the points, solved here by Gaussian elimination.
std::array<double, 2> KasaCentre(const std::vector<std::array<double, 2>>& points)
{
    // Normal equations as a 3 by 4 augmented matrix, with the right-hand side in the last column.
    double m[3][4] = {};
    for (const auto& p : points) {
        const double row[3] = {p[0], p[1], 1.0};
        const double rhs = -(p[0] * p[0] + p[1] * p[1]);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] += row[i] * row[j];
            m[i][3] += row[i] * rhs;
        }
    }
    // There is no pivoting, so the points must not all lie on one line; otherwise a diagonal entry
    // can reach zero and the division fails.
    for (int c = 0; c < 3; ++c) {
        for (int r = c + 1; r < 3; ++r) {
            const double factor = m[r][c] / m[c][c];
            for (int k = c; k < 4; ++k)
                m[r][k] -= factor * m[c][k];
        }
    }
    double x[3] = {};
    for (int r = 2; r >= 0; --r) {
        double sum = m[r][3];
        for (int k = r + 1; k < 3; ++k)
            sum -= m[r][k] * x[k];
        x[r] = sum / m[r][r];
    }
    // Completing the square puts the centre at (-D/2, -E/2). For a centre at (3, 0) and radius 5,
    // D is -6 and E is 0, which gives 3 and 0 back.
    return {-x[0] / 2.0, -x[1] / 2.0};
}

TEST(CircleTrackDefinitionTest, CentreAgreesWithAnAlgebraicFitAtAnyLatitude)
{
    for (double latitude : {0.0, 45.0, 70.0}) {
        SCOPED_TRACE(latitude);
        const double longitude = -93.0;
        const std::vector<GPSPosition> points = Drive(latitude, longitude, 100000.0, 40.0, 80);
        CircleTrackDefinition circle;
        Define(circle, points, 9144.0);

        // The reference's plane at the centre's scales; positions within the
        // minimum distance of the reference point are not part of the fit.
        const Scales s = ScalesAt(latitude);
        double refLatitude = 0.0;
        double refLongitude = 0.0;
        points[0].GetLatitude(refLatitude);
        points[0].GetLongitude(refLongitude);
        std::vector<std::array<double, 2>> plane;
        for (std::size_t i = 1; i < points.size(); ++i) {
            double lat = 0.0;
            double lon = 0.0;
            points[i].GetLatitude(lat);
            points[i].GetLongitude(lon);
            const std::array<double, 2> p = {(lon - refLongitude) * s.longitude, (lat - refLatitude) * s.latitude};
            // 3100 can stand in for the 3048 limit because no fix falls between them: the second
            // point is about 2000 mm from the reference and the third about 4000, with a wobble of
            // at most 40. That leaves 78 of the 80 points.
            if (std::hypot(p[0], p[1]) >= 3100.0)
                plane.push_back(p);
        }
        ASSERT_EQ(circle.GetPointCount(), plane.size());
        const std::array<double, 2> centre = KasaCentre(plane);
        const double expectedLatitude = refLatitude + centre[1] / s.latitude;
        const double expectedLongitude = refLongitude + centre[0] / s.longitude;
        // The two fits must agree within 1 mm, while the true centre below gets 100 mm because the
        // wobble itself shifts the fit.
        EXPECT_NEAR((circle.GetCenterLatitude() - expectedLatitude) * s.latitude, 0.0, 1.0);
        EXPECT_NEAR((circle.GetCenterLongitude() - expectedLongitude) * s.longitude, 0.0, 1.0);
        // And the centre the drive went round.
        EXPECT_NEAR((circle.GetCenterLatitude() - latitude) * s.latitude, 0.0, 100.0);
        EXPECT_NEAR((circle.GetCenterLongitude() - longitude) * s.longitude, 0.0, 100.0);
    }
}

TEST(CircleTrackDefinitionTest, RadiusComesDownToWholeSpacings)
{
    TrackAndErrorCircleTrackLog().Clear();
    CircleTrackDefinition circle;
    Define(circle, Drive(45.0, -93.0, 100000.0, 0.0, 60), 9144.0);
    // 100000 / 9144 is 10.9, which comes down to 10 spacings or 91440 mm, so the offset is -8560.
    EXPECT_NEAR(circle.GetRadiusOffset(), 91440.0 - 100000.0, 0.5);
    EXPECT_TRUE(CircleLogged("DSGTE019, 10"));
    EXPECT_TRUE(CircleLogged("DSGTE020, 9144.0000000"));
    EXPECT_TRUE(CircleLogged("DSGTE026"));
    EXPECT_TRUE(CircleLogged("CircleTrackDefinition: CenterLatitude = "));
}

TEST(CircleTrackDefinitionTest, EndingWithoutAReferenceOrAnythingToFitComputesNothing)
{
    TrackAndErrorCircleTrackLog().Clear();
    CircleTrackDefinition circle;
    EXPECT_FALSE(circle.Update(At(45.0, -93.0), kFast, 9144.0));
    EXPECT_TRUE(CircleLogged("DSGTE027"));

    circle.SetState(CircleTrackDefinition::StartRequested);
    circle.Update(At(45.0, -93.0), kFast, 9144.0);
    // Only one fast fix has been counted by now, so the end request finds no reference. It returns
    // false and the state stays at EndRequested.
    circle.Update(At(45.0, -93.0), kFast, 9144.0);
    circle.SetState(CircleTrackDefinition::EndRequested);
    EXPECT_FALSE(circle.Update(At(45.0, -93.0), kFast, 9144.0));
    EXPECT_TRUE(CircleLogged("DSGTE028"));
    EXPECT_EQ(circle.GetState(), CircleTrackDefinition::EndRequested);
    EXPECT_EQ(circle.GetCenterLatitude(), 0.0);
    EXPECT_EQ(circle.GetRadiusOffset(), 0.0);

    // A reference but no position far enough from it: the centre stays on
    // the reference and there is no radius to round.
    CircleTrackDefinition near;
    TakeReference(near, At(45.0, -93.0));
    near.SetState(CircleTrackDefinition::EndRequested);
    EXPECT_TRUE(near.Update(At(45.0, -93.0), kFast, 9144.0));
    EXPECT_EQ(near.GetRadiusOffset(), 0.0);
    EXPECT_EQ(near.GetCenterLatitude(), 45.0);
    EXPECT_EQ(near.GetCenterLongitude(), -93.0);
    EXPECT_TRUE(CircleLogged("no radius offset (points 0"));

    // No spacing to divide by.
    for (double spacing : {0.0, -9144.0}) {
        CircleTrackDefinition unspaced;
        const std::vector<GPSPosition> points = Drive(45.0, -93.0, 100000.0, 0.0, 30);
        Define(unspaced, points, spacing);
        EXPECT_EQ(unspaced.GetRadiusOffset(), 0.0);
        EXPECT_NE(unspaced.GetCenterLatitude(), 0.0);
    }
}

TEST(CircleTrackDefinitionTest, ArcIsSufficientAfterFortyDegreesAndFourPositions)
{
    CircleTrackDefinition circle;
    EXPECT_FALSE(circle.IsArcSufficient(At(45.0, -93.0, 90.0f)));  // no reference

    const Scales s = ScalesAt(45.0);
    TakeReference(circle, At(45.0, -93.0, 350.0f));
    // Steps of 4 m put each position beyond the 3048 mm limit, so every one is counted.
    for (int i = 1; i <= 3; ++i)
        circle.Update(At(45.0 + i * 4000.0 / s.latitude, -93.0), kFast, 9144.0);
    ASSERT_EQ(circle.GetPointCount(), 3);
    // The heading differs from the reference's 350 by 150 degrees, so the count alone holds this
    // back.
    EXPECT_FALSE(circle.IsArcSufficient(At(45.0, -93.0, 200.0f)));  // three positions never do
    circle.Update(At(45.0 + 16000.0 / s.latitude, -93.0), kFast, 9144.0);
    ASSERT_EQ(circle.GetPointCount(), 4);
    EXPECT_FALSE(circle.IsArcSufficient(At(45.0, -93.0, 310.0f)));  // exactly 40
    // 350 - 309 is 41, just past the limit. The query sits on the reference point itself, so
    // distance from it is not required.
    EXPECT_TRUE(circle.IsArcSufficient(At(45.0, -93.0, 309.0f)));
    // Not wrapped: 350 and 10 differ by 340.
    EXPECT_TRUE(circle.IsArcSufficient(At(45.0, -93.0, 10.0f)));
    EXPECT_TRUE(CircleLogged("DSGTE029 4"));
    EXPECT_TRUE(CircleLogged("DSGTE030 1"));
}

}  // namespace
