#pragma once

#include <cmath>

// An arc of the curved-track data as curve recording hands it over: the
// angle (radians), the radius and the centre, in millimetres of the local
// plane. Its point is the one at the angle, measured clockwise.
struct CurveArc {
    double angle = 0.0;
    double radius = 0.0;
    double centerX = 0.0;
    double centerY = 0.0;

    double PointX() const { return centerX + radius * std::cos(angle); }
    double PointY() const { return centerY - radius * std::sin(angle); }
};
