#pragma once

// A position in the field grid: inches east (x) and north (y) of the grid
// origin.
class BscPoint {
public:
    BscPoint() = default;
    BscPoint(double x, double y) : x(x), y(y) {}
    BscPoint(const BscPoint&) = default;
    BscPoint& operator=(const BscPoint&) = default;
    virtual ~BscPoint() = default;

    BscPoint& operator+=(const BscPoint& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    BscPoint& operator-=(const BscPoint& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }

    double x = 0.0;
    double y = 0.0;
};
