// The area a synthetic drive marks, against the area of the same swept
// quadrilaterals joined by Boost.Geometry.
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "BscTestSupport.hpp"

namespace {

namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>;
using MultiPolygon = bg::model::multi_polygon<Polygon>;

constexpr double kInchesPerMetre = 39.37007874015748;
constexpr int kSections = 64;
constexpr double kBoom = 24.0 * kInchesPerMetre;

// One position of the boom's centre with its direction of travel
// (mathematical radians), and whether the sections apply there.
struct Pose {
    double x;
    double y;
    double heading;
    bool applying;
};

// Two 300 m passes 18 m apart (so the return overlaps the first by 6 m of
// the boom), joined by a U-turn that reaches 15 m past their ends with the
// sections off, then a 200 m arc of 100 m radius, every half metre.
std::vector<Pose> Drive()
{
    const double step = 0.5 * kInchesPerMetre;
    const double length = 300.0 * kInchesPerMetre;
    const double spacing = 18.0 * kInchesPerMetre;
    const double x0 = 316416.0 - 150.0 * kInchesPerMetre;
    const double y0 = 316416.0 - 150.0 * kInchesPerMetre;
    const double pi = std::acos(-1.0);
    std::vector<Pose> drive;
    for (double s = 0.0; s <= length; s += step)
        drive.push_back({x0, y0 + s, pi / 2, true});
    // A half ellipse, 9 m across and 15 m deep, to the east.
    for (int i = 1; i < 60; ++i) {
        const double t = pi * i / 60.0;
        const double x = x0 + spacing / 2 - spacing / 2 * std::cos(t);
        const double y = y0 + length + 15.0 * kInchesPerMetre * std::sin(t);
        const double heading = std::atan2(15.0 * kInchesPerMetre * std::cos(t), spacing / 2 * std::sin(t));
        drive.push_back({x, y, heading, false});
    }
    for (double s = 0.0; s <= length; s += step)
        drive.push_back({x0 + spacing, y0 + length - s, -pi / 2, true});
    // Southward, turning east (left) about a centre 100 m east.
    const double radius = 100.0 * kInchesPerMetre;
    const double cx = x0 + spacing + radius;
    const double cy = y0;
    for (double s = step; s <= 200.0 * kInchesPerMetre; s += step) {
        const double a = pi + s / radius;  // angle of the position about the centre
        drive.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), a + pi / 2, true});
    }
    return drive;
}

Polygon Quad(const BscSection& s)
{
    Polygon p;
    for (const BscPoint* c : {&s.previousLeft, &s.previousRight, &s.currentRight, &s.currentLeft, &s.previousLeft})
        bg::append(p.outer(), Point(c->x, c->y));
    bg::correct(p);
    return p;
}

// Points on a grid of 1/1024 in, so that the reference sees the edges that
// neighbouring quadrilaterals share as the same edge.
BscPoint Snapped(double x, double y) { return BscPoint(std::round(x * 1024.0) / 1024.0, std::round(y * 1024.0) / 1024.0); }

// Joins many polygons pairwise, level by level, so that each union works on
// neighbours of similar size.
MultiPolygon UnionOf(std::vector<MultiPolygon> parts)
{
    while (parts.size() > 1) {
        std::vector<MultiPolygon> joined;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            MultiPolygon out;
            bg::union_(parts[i], parts[i + 1], out);
            // The points that joining left in the middle of straight edges
            // would only slow the next level down.
            MultiPolygon simpler;
            bg::simplify(out, simpler, 1e-9);
            joined.push_back(std::move(simpler));
        }
        if (parts.size() % 2 != 0)
            joined.push_back(std::move(parts.back()));
        parts = std::move(joined);
    }
    return parts.empty() ? MultiPolygon{} : parts.front();
}

TEST(CoverageArea, ADriveMarksTheAreaItSwept)
{
    // Neighbouring sections share their edge points exactly.
    double edges[kSections + 1];
    for (int j = 0; j <= kSections; ++j)
        edges[j] = -kBoom / 2 + kBoom * j / kSections;

    BSCBitMap bitmap;
    std::vector<BscSection> sections(kSections);
    // Each section's swept strip is joined on its own first: its quadrilaterals
    // share whole edges.
    std::vector<std::vector<MultiPolygon>> strips(kSections);
    bool first = true;
    double minX = 1e12, minY = 1e12, maxX = -1e12, maxY = -1e12;
    for (const Pose& pose : Drive()) {
        const double rightX = std::sin(pose.heading);
        const double rightY = -std::cos(pose.heading);
        for (int i = 0; i < kSections; ++i) {
            BscSection& s = sections[std::size_t(i)];
            s.previousLeft = s.currentLeft;
            s.previousRight = s.currentRight;
            s.currentLeft = Snapped(pose.x + edges[i] * rightX, pose.y + edges[i] * rightY);
            s.currentRight = Snapped(pose.x + edges[i + 1] * rightX, pose.y + edges[i + 1] * rightY);
            if (first || !pose.applying || s.applying == 0) {
                s.previousLeft = s.currentLeft;
                s.previousRight = s.currentRight;
            }
            s.applying = pose.applying ? 1 : 0;
            if (s.applying == 0)
                continue;
            bitmap.MarkSectionCoverage(s);
            if (s.previousLeft.x == s.currentLeft.x && s.previousLeft.y == s.currentLeft.y)
                continue;
            strips[std::size_t(i)].push_back(MultiPolygon{Quad(s)});
            for (const BscPoint& c : {s.currentLeft, s.currentRight}) {
                minX = std::min(minX, c.x);
                minY = std::min(minY, c.y);
                maxX = std::max(maxX, c.x);
                maxY = std::max(maxY, c.y);
            }
        }
        first = false;
    }

    std::vector<MultiPolygon> joinedStrips;
    for (auto& strip : strips)
        joinedStrips.push_back(UnionOf(std::move(strip)));
    const double unionArea = bg::area(UnionOf(std::move(joinedStrips)));

    std::uint64_t cells = 0;
    for (std::uint32_t y = std::uint32_t(minY / 12.0) - 2; y <= std::uint32_t(maxY / 12.0) + 2; ++y)
        for (std::uint32_t x = std::uint32_t(minX / 12.0) - 2; x <= std::uint32_t(maxX / 12.0) + 2; ++x)
            cells += bitmap.IsCellCovered(x, y) ? 1 : 0;
    const double markedArea = double(cells) * 144.0;
    const double error = (markedArea - unionArea) / unionArea;
    std::printf("marked %.0f in2, union %.0f in2, error %+.3f %%\n", markedArea, unionArea, error * 100.0);
    RecordProperty("AreaErrorPercent", std::to_string(error * 100.0));
    EXPECT_LT(std::fabs(error), 0.01);
}

} // namespace
