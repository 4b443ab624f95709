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

    std::uint32_t CreatePoint(double x, double y, const IProjection* projection, IPoint*& out) override;
    std::uint32_t DeletePoint(IPoint* point) override;
    std::size_t GetPointCount();

private:
    SpatialLibraryManager();
    ~SpatialLibraryManager() override;

    MutualExclusionSemaphore m_lock;
    std::unordered_set<IPoint*> m_points;
};
