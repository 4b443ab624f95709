#include <cmath>

#include <gtest/gtest.h>

#include "GPSDataObject/GPSPosition.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

namespace {

GPSPosition At(double latitude, double longitude, float heading = 0.0f)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    p.SetLatitude(latitude);
    p.SetLongitude(longitude);
    p.SetHeading(heading);
    return p;
}

const GPSPosition kA = At(45.0, -93.0);

// A line through A with the given heading (B 100 m along it).
ABLine LineFromA(float heading)
{
    ABLine line;
    GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
    kA.OffsetAlongHeading(b, 100000.0, heading);
    line.SetAPoint(kA);
    line.SetBPoint(b);
    line.SetHeading(heading);
    return line;
}

// A fix north and east of A (mm) with the vehicle heading.
GPSPosition Fix(double north, double east, float heading)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    kA.OffsetBy(p, north, east);
    p.SetHeading(heading);
    return p;
}

TrackAndErrorData Calculated(float lineHeading, const GPSPosition& fix, double spacing = 3000.0)
{
    TrackAndErrorData data;
    data.SetLine(LineFromA(lineHeading));
    data.SetTrackSpacing(spacing);
    EXPECT_TRUE(data.SetCurrentPosition(fix));
    EXPECT_TRUE(data.CalculateTrackData());
    return data;
}

TEST(TrackAndErrorDataTest, TheWorkedExample)
{
    struct Case {
        double east;
        float vehicleHeading;
        std::int32_t reverse;
        std::int32_t track;
        double crossTrackError;
        float trackPointHeading;
    } cases[] = {
        {1000.0, 0.0f, 0, 0, -1000.0, 0.0f},
        {1500.0, 0.0f, 0, -1, 1500.0, 0.0f},
        {1000.0, 180.0f, 1, 0, 1000.0, 180.0f},
        {1500.0, 180.0f, 1, -1, -1500.0, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.east << " east, heading " << c.vehicleHeading);
        const TrackAndErrorData data = Calculated(0.0f, Fix(0.0, c.east, c.vehicleHeading));
        EXPECT_NEAR(data.GetNorthOffset(), 0.0, 1e-6);
        EXPECT_NEAR(data.GetEastOffset(), c.east, 1e-6);
        EXPECT_NEAR(data.GetAlongTrackDistance(), 0.0, 1e-6);
        EXPECT_NEAR(data.GetCrossDistance(), -c.east, 1e-6);
        EXPECT_EQ(data.GetReverse(), c.reverse);
        EXPECT_EQ(data.GetTrackNumber(), c.track);
        EXPECT_NEAR(data.GetCrossTrackError(), c.crossTrackError, 1e-6);
        EXPECT_NEAR(data.GetHeadingError(), 0.0, 1e-9);
        GPSPosition trackPoint;
        data.GetTrackPoint(trackPoint);
        double north = 0.0, east = 0.0;
        ASSERT_TRUE(kA.GetNorthEastOffsetTo(trackPoint, north, east));
        EXPECT_NEAR(east, -c.track * 3000.0, 1e-3) << "on the current track";
        EXPECT_NEAR(north, 0.0, 1e-3);
        float heading = -1.0f;
        ASSERT_TRUE(trackPoint.GetHeading(heading));
        EXPECT_EQ(heading, c.trackPointHeading);
        EXPECT_EQ(data.GetSignedCrossTrackError(1), -data.GetCrossTrackError());
        EXPECT_EQ(data.GetSignedCrossTrackError(0), data.GetCrossTrackError());
    }
}

TEST(TrackAndErrorDataTest, ReverseAndHeadingError)
{
    struct Case {
        float line;
        float vehicle;
        std::int32_t reverse;
        double headingError;
    } cases[] = {
        {0.0f, 90.0f, 0, -90.0},    {0.0f, 90.5f, 1, 89.5},    {0.0f, 270.0f, 0, 90.0},
        {0.0f, 269.5f, 1, -89.5},   {350.0f, 10.0f, 0, -20.0}, {10.0f, 350.0f, 0, 20.0},
        {0.0f, 180.0f, 1, 0.0},
    };
    for (const Case& c : cases) {
        const TrackAndErrorData data = Calculated(c.line, Fix(0.0, 100.0, c.vehicle));
        EXPECT_EQ(data.GetReverse(), c.reverse) << c.line << " " << c.vehicle;
        EXPECT_NEAR(data.GetHeadingError(), c.headingError, 1e-4) << c.line << " " << c.vehicle;
    }
}

TEST(TrackAndErrorDataTest, TrackNumbersAndCorrections)
{
    struct Case {
        const char* what;
        double lateral;
        float vehicle;
        std::int32_t fixed;
        double spacing;
        std::int32_t track;
        double error;
    } cases[] = {
        {"half a spacing left", 1500.0, 0.0f, TrackAndErrorData::NO_TRACK, 3000.0, 1, -1500.0},
        {"half a spacing right", -1500.0, 0.0f, TrackAndErrorData::NO_TRACK, 3000.0, -1, 1500.0},
        {"reverse subtracts the correction", 1500.0, 180.0f, TrackAndErrorData::NO_TRACK, 3000.0, -1, -1500.0},
        {"fixed track 5", 0.0, 0.0f, 5, 3000.0, 5, -15000.0},
        {"spacing 0: track 0, error the cross distance", 700.0, 0.0f, TrackAndErrorData::NO_TRACK, 0.0, 0, 700.0},
    };
    for (const Case& c : cases) {
        TrackAndErrorData data;
        data.SetLine(LineFromA(0.0f));
        data.SetTrackSpacing(c.spacing);
        ASSERT_TRUE(data.SetCurrentPosition(Fix(0.0, 0.0, c.vehicle)));
        data.SetLateralCorrection(c.lateral);
        data.SetFixedTrackNumber(c.fixed);
        ASSERT_TRUE(data.CalculateTrackData()) << c.what;
        EXPECT_EQ(data.GetTrackNumber(), c.track) << c.what;
        EXPECT_NEAR(data.GetCrossTrackError(), c.error, 1e-6) << c.what;
    }
}

TEST(TrackAndErrorDataTest, OnLineIsStrictlyInsideTheBand)
{
    struct Case {
        double error;
        double factor;
        double spacing;
        std::uint8_t onLine;
    } cases[] = {
        {1199.0, 0.4, 3000.0, 1},
        {-1199.0, 0.4, 3000.0, 1},
        {1200.0, 0.4, 3000.0, 0},
        {1201.0, 0.4, 3000.0, 0},
        {1200.0, double(0.4f), 3000.0, 1},
        {1201.0, double(0.4f), 3000.0, 0},
        {0.0, 0.4, 0.0, 0},
    };
    for (const Case& c : cases) {
        TrackAndErrorData data;
        data.SetTrackSpacing(c.spacing);
        data.SetCrossTrackError(c.error);
        data.UpdateOnLine(c.factor);
        EXPECT_EQ(data.GetOnLine(), c.onLine) << c.error << " " << c.factor;
    }
}

TEST(TrackAndErrorDataTest, RefusalsResetAndTheCircleVariant)
{
    TrackAndErrorData data;
    EXPECT_FALSE(data.SetTrackSpacing(-1.0));
    EXPECT_TRUE(data.SetTrackSpacing(3000.0));
    EXPECT_FALSE(data.SetCurrentPosition(At(45.0, 0.0)));
    EXPECT_FALSE(data.CalculateTrackData()) << "no line";
    data.SetLine(LineFromA(0.0f));
    EXPECT_FALSE(data.CalculateTrackData()) << "no position";
    ASSERT_TRUE(data.SetCurrentPosition(Fix(0.0, 4000.0, 0.0f)));
    ASSERT_TRUE(data.CalculateTrackData());
    GPSPosition before;
    data.GetTrackPoint(before);

    data.Reset();
    EXPECT_EQ(data.GetTrackSpacing(), 3000.0);
    EXPECT_EQ(data.GetTrackNumber(), TrackAndErrorData::NO_TRACK);
    EXPECT_EQ(data.GetTrackingMode(), TrackAndErrorData::NO_TRACKING_MODE);
    EXPECT_FALSE(data.IsLineValid());
    GPSPosition after;
    data.GetTrackPoint(after);
    EXPECT_EQ(after.GetDistanceTo(before), 0.0) << "the track point survives a reset";
    EXPECT_FALSE(data.CalculateTrackData());

    // Circle: the centre in A, the tangent heading in the line heading.
    ABLine circle = LineFromA(30.0f);
    data.SetLine(circle);
    data.SetTrackSpacing(3000.0);
    data.SetCurrentPosition(Fix(0.0, 10000.0, 120.0f));
    ASSERT_TRUE(data.CalculateCircleTrackData(500.0));
    EXPECT_EQ(data.GetAlongTrackDistance(), 30.0);
    EXPECT_NEAR(data.GetCrossDistance(), 10500.0, 1e-5);
    EXPECT_EQ(data.GetTrackNumber(), 4);
}

TEST(TrackAndErrorDataTest, TheSystemWideObjectIsShared)
{
    TrackAndErrorData& shared = GetSystemTrackAndErrorData();
    EXPECT_EQ(&shared, &GetSystemTrackAndErrorData());
    shared.SetLine(LineFromA(0.0f));
    shared.SetTrackNumber(3);
    EXPECT_TRUE(IsSystemTrackLineValid());
    EXPECT_EQ(GetSystemTrackNumber(), 3);
    shared.Reset();
    EXPECT_FALSE(IsSystemTrackLineValid());
}

}  // namespace
