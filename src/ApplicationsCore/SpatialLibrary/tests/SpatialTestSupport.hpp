#pragma once

#include <memory>

#include "SpatialLibrary/IPoint.hpp"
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

}  // namespace spatialtest
