#pragma once

#include <memory>

#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace spatialtest {

// A library point that goes back to the library when the test is done with it.
struct PointDeleter {
    void operator()(IPoint* point) const { SpatialLibraryManager::GetInstance()->DeletePoint(point); }
};
using Point = std::unique_ptr<IPoint, PointDeleter>;

inline Point MakePoint(double x, double y, const IProjection* projection)
{
    IPoint* point = nullptr;
    SpatialLibraryManager::GetInstance()->CreatePoint(x, y, projection, point);
    return Point(point);
}

// Millimetres at 45 degrees: the projection of the planar tests.
inline const LocalProjection& Mm()
{
    static const LocalProjection mm(45.0, "mm");
    return mm;
}

// A segment with its own two points in Mm().
struct Segment {
    Point p1;
    Point p2;
    LineSegment line;
    Segment(double x1, double y1, double x2, double y2)
        : p1(MakePoint(x1, y1, &Mm())), p2(MakePoint(x2, y2, &Mm())), line(p1.get(), p2.get())
    {
    }
};

}  // namespace spatialtest
