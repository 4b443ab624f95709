/*
 * Checks how LocalProjection turns degrees into plane lengths around a reference latitude, and how
 * points use it for distances, projection and movement. The factors per degree are compared with
 * GPSPosition and with GeographicLib's ellipsoid; distances are compared with geodesics of known
 * length. The point tests then convert between projections and units. The projection passed to a
 * distance call decides the unit of the result, whatever projection the points themselves have.
 */
#include <cmath>
#include <random>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include "GPSDataObject/GPSPosition.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/Vector.hpp"
#include "SpatialTestSupport.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using spatialtest::MakePoint;

TEST(LocalProjectionTest, FactorsAreTheDistancePerDegreeInTheUnit)
{
    // The system's positions at 45 degrees: 11,113,177.7 and 7,884,683.5 cm
    // per degree of latitude and of longitude.
    const LocalProjection mm(45.0, "mm");
    EXPECT_NEAR(mm.GetLatitudeFactor(), 111131777.0, 1.0);
    EXPECT_NEAR(mm.GetLongitudeFactor(), 78846835.0, 1.0);
    // Equality is exact here, with no tolerance: both classes have to arrive at the same double
    // for a latitude, including one close to the equator and one in the south.
    for (double latitude : {-60.0, 0.004, 45.0, 71.5}) {
        GPSPosition position(GPSPosition::UNITS_MILLIMETRES);
        position.SetLatitude(latitude);
        position.SetLongitude(10.0);
        double perLatitude = 0.0, perLongitude = 0.0;
        position.GetDistancePerDegreeLatitude(perLatitude);
        position.GetDistancePerDegreeLongitude(perLongitude);
        const LocalProjection local(latitude, "mm");
        EXPECT_EQ(local.GetLatitudeFactor(), perLatitude) << latitude;
        EXPECT_EQ(local.GetLongitudeFactor(), perLongitude) << latitude;
    }
    const LocalProjection ft(45.0, "ft");
    EXPECT_NEAR(ft.GetLatitudeFactor() * 0.3048 * 1000.0, mm.GetLatitudeFactor(), 1e-3);

    // Against GeographicLib's radii of curvature (meridional and transverse)
    // on WGS-84, pi/180 of them per degree.
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    for (double latitude : {0.0, 0.003, 12.5, 45.0, 60.0, 89.0}) {
        // Starts at latitude 0 and then moves, which shows that the setter recalculates both
        // factors.
        LocalProjection m(0.0, "m");
        m.SetReferenceLatitude(latitude);
        const double phi = latitude * M_PI / 180.0;
        const double f = wgs84.Flattening();
        // Squared eccentricity from the flattening. At the equator w is 1, so the radii reduce to
        // a(1 - e2) along the meridian and a across it; the cosine further down shrinks a degree
        // of longitude towards the pole.
        const double e2 = f * (2.0 - f);
        const double w = std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
        const double meridional = wgs84.EquatorialRadius() * (1.0 - e2) / (w * w * w);
        const double transverse = wgs84.EquatorialRadius() / w;
        EXPECT_NEAR(m.GetLatitudeFactor() / (meridional * M_PI / 180.0), 1.0, 1e-9) << latitude;
        EXPECT_NEAR(m.GetLongitudeFactor() / (transverse * std::cos(phi) * M_PI / 180.0), 1.0, 1e-9) << latitude;
    }
    EXPECT_TRUE(mm.HasKnownUnit());
    // An unknown unit does not stop construction, so the caller has to ask.
    EXPECT_FALSE(LocalProjection(45.0, "furlong-ish").HasKnownUnit());
}

TEST(LocalProjectionTest, ShortDistancesAgreeWithTheGeodesic)
{
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    const GeographicProjection geographic;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitudes(-70.0, 70.0);
    std::uniform_real_distribution<double> azimuths(0.0, 360.0);
    // Lengths stay at 100 m or less because one pair of factors is used for the whole line; the
    // relative error allowed is 1e-4.
    std::uniform_real_distribution<double> lengths(0.5, 100.0);
    for (int i = 0; i < 200; ++i) {
        const double lat1 = latitudes(random);
        const double lon1 = -100.0 + i * 0.5;
        double lat2 = 0.0, lon2 = 0.0;
        const double metres = lengths(random);
        // GeographicLib takes latitude before longitude, while MakePoint takes longitude first.
        wgs84.Direct(lat1, lon1, azimuths(random), metres, lat2, lon2);
        auto a = MakePoint(lon1, lat1, &geographic);
        auto b = MakePoint(lon2, lat2, &geographic);
        // The reference latitude is that of the first point, so the factors fit each random
        // location.
        const LocalProjection mm(lat1, "mm");
        BaseNumber distance;
        ASSERT_EQ(a->GetDistance(b.get(), &mm, distance), SC_SUCCESS);
        EXPECT_EQ(distance.GetSourceUnitOfMeasure()->GetDomainId(), "mm");
        EXPECT_NEAR(distance.GetSourceValue() / (metres * 1000.0), 1.0, 1e-4) << lat1 << " " << metres;
    }
}

TEST(LocalProjectionTest, ProjectingThereAndBackReturnsThePoint)
{
    const GeographicProjection geographic;
    const LocalProjection local(48.1173, "mm");
    auto source = MakePoint(11.5166667, 48.1173, &geographic);
    auto there = MakePoint(0.0, 0.0, &local);
    auto back = MakePoint(0.0, 0.0, &geographic);
    // The target's own projection decides the conversion; its starting coordinates are
    // overwritten.
    ASSERT_EQ(source->ProjectTo(there.get()), SC_SUCCESS);
    // Y counts from the equator, not from the reference latitude: it is the full latitude times
    // the factor.
    EXPECT_NEAR(there->GetY(), 48.1173 * local.GetLatitudeFactor(), 1e-3);
    ASSERT_EQ(there->ProjectTo(back.get()), SC_SUCCESS);
    EXPECT_NEAR(back->GetX(), 11.5166667, 1e-9);
    EXPECT_NEAR(back->GetY(), 48.1173, 1e-9);
    EXPECT_EQ(back->GetSourceProjection(), &geographic);
}

TEST(SpatialPointTest, MovingAlongAndVectorsStayInThePointsProjection)
{
    const LocalProjection mm(45.0, "mm");
    const LocalProjection ft(45.0, "ft");
    auto basis = MakePoint(1000.0, 2000.0, &mm);
    auto moved = MakePoint(0.0, 0.0, &mm);
    // Only the direction of the vector counts. (3, 4) has length 5, so 500 along it adds 0.6 x 500
    // = 300 and 0.8 x 500 = 400 to the basis point; the old position of the moved point plays no
    // part.
    moved->MoveAlong(basis.get(), Vector(3.0, 4.0), 500.0);
    EXPECT_NEAR(moved->GetX(), 1300.0, 1e-9);
    EXPECT_NEAR(moved->GetY(), 2400.0, 1e-9);

    Vector toward;
    // The result has length 1 even though the points are 500 mm apart, so the distance must be
    // asked for separately.
    ASSERT_EQ(basis->GetVectorTo(moved.get(), &ft, toward), SC_SUCCESS);
    EXPECT_NEAR(toward.GetLength(), 1.0, 1e-12);
    EXPECT_NEAR(toward.GetX(), 0.6, 1e-9);

    BaseNumber distance;
    ASSERT_EQ(basis->GetDistance(moved.get(), &ft, distance), SC_SUCCESS);
    EXPECT_NEAR(distance.GetSourceValue(), 500.0 / 304.8, 1e-9);
    // A missing point is reported through the status.
    EXPECT_NE(basis->GetDistance(nullptr, &ft, distance), SC_SUCCESS);

    moved->SetValue(-7);
    EXPECT_EQ(moved->GetValue(), -7);
}

}  // namespace
