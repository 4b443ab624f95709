/*
 * Keeps one process-wide registry of the points and layers it hands out. Create publishes the
 * instance, callers reach it through GetInstance, and Destroy withdraws it and frees what is still
 * registered. Objects are constructed before the lock is taken and deleted after it is given back,
 * so the lock covers just the work on the two sets. Callers hold plain pointers but the registry
 * owns the objects, so they must go back through DeletePoint or DeleteLayer.
 */
#include "SpatialLibrary/SpatialLibraryManager.hpp"

#include <atomic>
#include <memory>

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialPoint.hpp"

namespace {

constexpr const char* kSource = "ApplicationsCore\\SpatialLibrary\\SpatialLibraryManager";

std::atomic<bool> LibraryCreated{false};
std::atomic<SpatialLibraryManager*> SpatialLibraryInstance{nullptr};

// Holds the library's lock for one operation.
class LibraryLock {
public:
    // Taking in the constructor and giving in the destructor means that early returns and
    // exceptions release the lock too.
    explicit LibraryLock(MutualExclusionSemaphore& lock) : m_lock(lock) { m_lock.Take(); }
    ~LibraryLock() { m_lock.Give(); }
    // A copy would give the semaphore a second time for a single take.
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

private:
    MutualExclusionSemaphore& m_lock;
};

}  // namespace

SpatialLibraryManager::SpatialLibraryManager() : m_lock("semSpatialLibraryLock") {}

SpatialLibraryManager::~SpatialLibraryManager()
{
    // Whatever was not handed back is freed here, so pointers still held by callers dangle
    // afterwards. No lock is taken.
    for (IPoint* point : m_points)
        delete point;
    for (ISpatialLayer* layer : m_layers)
        delete layer;
}

void SpatialLibraryManager::Create()
{
    // A repeated call keeps the existing instance and everything registered in it.
    if (SpatialLibraryInstance.load() != nullptr)
        return;
    SpatialLibraryInstance.store(new SpatialLibraryManager());
    // Raised after the instance is stored, so a raised flag has an instance behind it.
    LibraryCreated.store(true);
}

void SpatialLibraryManager::Destroy()
{
    // Lowered first, so IsCreated already answers false while the objects are being deleted.
    LibraryCreated.store(false);
    // The pointer is swapped for null before the delete runs; a second call then deletes null,
    // which does nothing.
    delete SpatialLibraryInstance.exchange(nullptr);
}

bool SpatialLibraryManager::IsCreated() { return LibraryCreated.load() && SpatialLibraryInstance.load() != nullptr; }

SpatialLibraryManager* SpatialLibraryManager::GetInstance()
{
    SpatialLibraryManager* instance = SpatialLibraryInstance.load();
    NRV_ASSERT(LibraryCreated && (NULL != SpatialLibraryInstance), kSource);
    return instance;
}

std::uint32_t SpatialLibraryManager::CreatePoint(double x, double y, const IProjection* projection, IPoint*& out)
{
    out = nullptr;
    IPoint* point = new SpatialPoint(x, y, projection);
    LibraryLock lock(m_lock);
    // Registration is what later entitles DeletePoint to free this address.
    m_points.insert(point);
    out = point;
    return SC_SUCCESS;
}

std::uint32_t SpatialLibraryManager::DeletePoint(IPoint* point)
{
    if (point == nullptr)
        return SC_PARAMETER_ERROR;
    {
        LibraryLock lock(m_lock);
        // Erasing decides who may delete: if two tasks pass the same point, one erases 1 entry and
        // goes on, the other erases 0 and gets SC_OBJECT_NOT_FOUND. The address is looked up
        // without being dereferenced, so an unregistered pointer is not touched.
        if (m_points.erase(point) == 0)
            return SC_OBJECT_NOT_FOUND;
    }
    delete point;
    return SC_SUCCESS;
}

std::size_t SpatialLibraryManager::GetPointCount()
{
    LibraryLock lock(m_lock);
    // A snapshot: other tasks may change the set as soon as the lock is given back.
    return m_points.size();
}

std::size_t SpatialLibraryManager::GetLayerCount()
{
    LibraryLock lock(m_lock);
    return m_layers.size();
}

namespace {

// Shared tail of the layer factories: registers a finished layer and passes its address out.
template <typename Layer>
std::uint32_t Track(MutualExclusionSemaphore& lock, std::unordered_set<ISpatialLayer*>& layers,
                    std::unique_ptr<Layer> layer, Layer*& out)
{
    LibraryLock held(lock);
    // Inserted while the unique_ptr still owns the layer, so a throwing insert frees it; release
    // comes after that.
    layers.insert(layer.get());
    out = layer.release();
    return SC_SUCCESS;
}

}  // namespace

std::uint32_t SpatialLibraryManager::CreateLineShapeLayer(const IProjection* projection, SpatialShapeLayer*& out)
{
    out = nullptr;
    // Layers need a projection, whereas CreatePoint takes a null one without complaint.
    if (projection == nullptr)
        return SC_PARAMETER_ERROR;
    return Track(m_lock, m_layers, std::make_unique<SpatialShapeLayer>(LayerGeometry::Line, projection), out);
}

std::uint32_t SpatialLibraryManager::CreatePolygonShapeLayer(const IProjection* projection, SpatialShapeLayer*& out)
{
    out = nullptr;
    if (projection == nullptr)
        return SC_PARAMETER_ERROR;
    return Track(m_lock, m_layers, std::make_unique<SpatialShapeLayer>(LayerGeometry::Polygon, projection), out);
}

std::uint32_t SpatialLibraryManager::CreateRasterGridLayer(const IProjection* projection, RasterGridLayer*& out)
{
    out = nullptr;
    if (projection == nullptr)
        return SC_PARAMETER_ERROR;
    return Track(m_lock, m_layers, std::make_unique<RasterGridLayer>(projection), out);
}

std::uint32_t SpatialLibraryManager::DeleteLayer(ISpatialLayer* layer)
{
    if (layer == nullptr)
        return SC_PARAMETER_ERROR;
    {
        LibraryLock lock(m_lock);
        // Same rule as in DeletePoint: the caller that removes the entry is the one that deletes.
        if (m_layers.erase(layer) == 0)
            return SC_OBJECT_NOT_FOUND;
    }
    delete layer;
    return SC_SUCCESS;
}
