#pragma once

#include <cstdint>

class IPoint;
class IProjection;
class ISpatialLayer;
class RasterGridLayer;
class SpatialShapeLayer;

// What the library makes for its users. Points created here belong to the
// library until they are deleted through it.
class ILayerFactory {
public:
    virtual ~ILayerFactory() = default;

    // 0 with the new point, non-zero (and no point) on failure.
    virtual std::uint32_t CreatePoint(double x, double y, const IProjection* projection, IPoint*& out) = 0;
    // 0 when deleted; non-zero for null or a point this library did not make
    // (which is left alone).
    virtual std::uint32_t DeletePoint(IPoint* point) = 0;
    // Empty layers whose points are in the projection (kept, not owned; it
    // must outlive the layer). Non-zero without a projection.
    virtual std::uint32_t CreateLineShapeLayer(const IProjection* projection, SpatialShapeLayer*& out) = 0;
    virtual std::uint32_t CreatePolygonShapeLayer(const IProjection* projection, SpatialShapeLayer*& out) = 0;
    virtual std::uint32_t CreateRasterGridLayer(const IProjection* projection, RasterGridLayer*& out) = 0;
    // 0 when deleted; non-zero for null or a layer this library did not make.
    virtual std::uint32_t DeleteLayer(ISpatialLayer* layer) = 0;
};
