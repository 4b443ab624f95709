#pragma once

#include <cstdint>
#include <unordered_set>

#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "SpatialLibrary/ILayerFactory.hpp"

// The spatial library's single instance and factory. Created once before the
// application tasks start and destroyed after they have quit; several tasks
// create and delete points at once, under "semSpatialLibraryLock".
class SpatialLibraryManager : public ILayerFactory {
public:
    static void Create();
    static void Destroy();
    // Asserts that the library was created.
    static SpatialLibraryManager* GetInstance();
    static bool IsCreated();

    std::uint32_t CreatePoint(double x, double y, const IProjection* projection, IPoint*& out) override;
    std::uint32_t DeletePoint(IPoint* point) override;
    std::size_t GetPointCount();
    std::uint32_t CreateLineShapeLayer(const IProjection* projection, SpatialShapeLayer*& out) override;
    std::uint32_t CreatePolygonShapeLayer(const IProjection* projection, SpatialShapeLayer*& out) override;
    std::uint32_t CreateRasterGridLayer(const IProjection* projection, RasterGridLayer*& out) override;
    std::uint32_t DeleteLayer(ISpatialLayer* layer) override;
    std::size_t GetLayerCount();

private:
    SpatialLibraryManager();
    ~SpatialLibraryManager() override;

    MutualExclusionSemaphore m_lock;
    std::unordered_set<IPoint*> m_points;
    std::unordered_set<ISpatialLayer*> m_layers;
};
