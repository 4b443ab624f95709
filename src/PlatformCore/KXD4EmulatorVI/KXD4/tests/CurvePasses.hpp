#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "KXD4/FwPathStore.hpp"
#include "PathStoreLoader.hpp"

// Synthetic recorded passes in inches (north, east) and their double
// precision geometry, for preloading the path store.
namespace curvepasses {

struct Point {
    double north = 0.0;
    double east = 0.0;
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcRadius = 400.0 / 0.0254;

// 1/128 degree, 0 north, clockwise, 0..46080.
inline double Heading128(double dNorth, double dEast)
{
    double h = std::atan2(dEast, dNorth) * 180.0 / kPi * 128.0;
    return h < 0.0 ? h + 46080.0 : h;
}

// From one heading to the next, wrapped into half a turn either way.
inline double Change128(double from, double to)
{
    double d = std::fmod(to - from, 46080.0);
    if (d > 23040.0)
        d -= 46080.0;
    if (d < -23040.0)
        d += 46080.0;
    return d;
}

// Every segment the same integer step, so that all headings are equal.
inline std::vector<Point> Straight(int points, double north0 = 1000.0, double east0 = 2000.0)
{
    std::vector<Point> out;
    for (int i = 0; i < points; ++i)
        out.push_back({north0 + 520.0 * i, east0 + 300.0 * i});
    return out;
}

// Starts at the origin heading north and turns right on a circle of the
// radius: the exact curve at arc length s.
inline Point OnArc(double s, double radius = kArcRadius)
{
    const double theta = s / radius;
    return {radius * std::sin(theta), radius * (1.0 - std::cos(theta))};
}

inline std::vector<Point> Arc(int points, double step = 600.0)
{
    std::vector<Point> out;
    for (int i = 0; i < points; ++i) {
        const Point p = OnArc(step * i);
        out.push_back({std::round(p.north), std::round(p.east)});
    }
    return out;
}

// Right for `turn` radians on radius r, then left for the same: the exact
// curve at arc length s, and its heading in 1/128 degree.
struct SCurve {
    double radius = 2400.0;
    double turn = 50.0 * kPi / 180.0;
    double north0 = 3000.0;
    double east0 = -1500.0;

    double Length() const { return 2.0 * radius * turn; }
    Point At(double s) const
    {
        const double half = radius * turn;
        if (s <= half) {
            const double t = s / radius;
            return {north0 + radius * std::sin(t), east0 + radius * (1.0 - std::cos(t))};
        }
        const Point m = At(half);
        const double t = (s - half) / radius;
        // The left arc's centre lies left of the tangent at the inflection.
        const double cN = m.north + radius * std::sin(turn);
        const double cE = m.east - radius * std::cos(turn);
        const double phi = turn - t;
        return {cN - radius * std::sin(phi), cE + radius * std::cos(phi)};
    }
    double HeadingAt(double s) const
    {
        const double half = radius * turn;
        const double rad = s <= half ? s / radius : turn - (s - half) / radius;
        return std::fmod(rad * 180.0 / kPi * 128.0 + 46080.0, 46080.0);
    }
    std::vector<Point> Points(double step = 200.0) const
    {
        std::vector<Point> out;
        const int n = static_cast<int>(Length() / step);
        for (int i = 0; i <= n; ++i) {
            const Point p = At(step * i);
            out.push_back({std::round(p.north), std::round(p.east)});
        }
        return out;
    }
};

// The points from record `first` on, a separator after them; the store's
// count as its scan finds it.
inline void Load(const std::vector<Point>& points, std::uint32_t first = 1)
{
    std::uint32_t at = first;
    for (const Point& p : points)
        PathStoreLoadPoint(at++, static_cast<std::int32_t>(p.north), static_cast<std::int32_t>(p.east));
    PathStoreLoadSeparator(at++);
    Path().count = static_cast<std::uint16_t>(at);
}

}  // namespace curvepasses
