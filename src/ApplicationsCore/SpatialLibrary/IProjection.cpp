/*
 * Reprojects a point in place through a geographic intermediate, skipping both conversions when
 * the projections match so coordinates stay bit-exact.
 */
#include "SpatialLibrary/IProjection.hpp"

void ProjectCoordinates(const IProjection* from, const IProjection* to, double& x, double& y)
{
    if (from == nullptr || to == nullptr || from == to || from->IsSameAs(*to))
        return;
    double longitude = 0.0;
    double latitude = 0.0;
    from->ToGeographic(x, y, longitude, latitude);
    to->FromGeographic(longitude, latitude, x, y);
}
