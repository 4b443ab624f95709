#pragma once

class BaseNumber;
class LineSegment;
struct PlanarPoint;

// A planar vector: x east, y north.
class Vector {
public:
    Vector() = default;
    Vector(double x, double y) : m_x(x), m_y(y) {}
    // End minus start.
    Vector(const PlanarPoint& start, const PlanarPoint& end);
    // From the segment's first point to its second, in their coordinates.
    explicit Vector(const LineSegment& segment);

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetLength() const;
    // Compass heading in degrees, [0, 360); 0 for the zero vector.
    double GetHeading() const;
    // Becomes the unit vector whose compass heading is the old heading plus
    // the angle (degrees; an angle outside [0, 360) is a programming error).
    void Rotate(const BaseNumber& angle);
    void Rotate(double degrees);
    // Multiplies both components: on a unit vector this sets the length.
    void SetLength(double length);
    // A unit vector in the same direction; the zero vector stays zero.
    Vector Unit() const;

    Vector operator*(double factor) const { return Vector(m_x * factor, m_y * factor); }
    // The zero vector for a divisor of 0.
    Vector operator/(double divisor) const;
    Vector operator+(const Vector& other) const { return Vector(m_x + other.m_x, m_y + other.m_y); }
    Vector operator-(const Vector& other) const { return Vector(m_x - other.m_x, m_y - other.m_y); }

private:
    double m_x = 0.0;
    double m_y = 0.0;
};
