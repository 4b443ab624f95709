#include "MappingEngine/MERasterImageLayer.hpp"

#include "MappingEngine/MEView.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/SharedMemory.hpp"

#include <cstring>

namespace {

// The pixels a request points at, held attached while they are read. The
// address must be the start of the shared region and the image must fit in
// it: an address from a request is never followed anywhere else.
class SharedPixels {
public:
    SharedPixels(std::uintptr_t address, std::uint64_t bytes)
        : m_region(SharedData_RegionFind(MERasterImageLayer::kSharedRegion))
    {
        if (m_region == NULL_REGION_ID)
            return;
        void* start = SharedData_RegionAttach(SELF_DOMAIN_ID, m_region);
        if (start == nullptr) {
            m_region = NULL_REGION_ID;
            return;
        }
        if (reinterpret_cast<std::uintptr_t>(start) == address && bytes <= SharedData_RegionSize(m_region))
            m_pixels = static_cast<const std::uint8_t*>(start);
    }
    ~SharedPixels()
    {
        if (m_region != NULL_REGION_ID)
            SharedData_RegionDetach(SELF_DOMAIN_ID, m_region);
    }
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    const std::uint8_t* Get() const { return m_pixels; }

private:
    std::uint32_t m_region;
    const std::uint8_t* m_pixels = nullptr;
};

}  // namespace

void MERasterImageLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (request.command == ME_CMD_CREATE_RASTER_IMAGE_LAYER)
        OnCreate(request, reply);
    else
        MELayer::HandleMessage(request, reply);
}

void MERasterImageLayer::OnCreate(const MapEngineRequest& request, MapEngineReply& reply)
{
    const std::uintptr_t address = request.Address(44);
    if (address == 0) {
        reply.status |= MEP_EC_NO_IMAGE_DATA;
        return;
    }
    const std::int32_t width = request.I16(22);
    const std::int32_t height = request.I16(24);
    if (width <= 0 || height <= 0) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    const SharedPixels shared(address, static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height));
    if (shared.Get() == nullptr || !m_image.Create(width, height)) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    m_replacementColour = request.U8(20);
    for (std::int32_t row = 0; row < height; ++row) {
        std::uint8_t* line = m_image.GetPixels() + static_cast<std::size_t>(row) * m_image.GetStride();
        std::memcpy(line, shared.Get() + static_cast<std::size_t>(row) * width, static_cast<std::size_t>(width));
        for (std::int32_t x = 0; x < width; ++x)
            if (line[x] == kTransparent)
                line[x] = m_replacementColour;
    }
    m_west = request.F32(28);
    m_south = request.F32(32);
    m_east = request.F32(36);
    m_north = request.F32(40);
    m_pixelsPerUnitX = static_cast<float>(width) / (m_east - m_west);
    m_pixelsPerUnitY = static_cast<float>(height) / (m_north - m_south);
}

void MERasterImageLayer::Draw(MEView& view, VTGALWin32& surface)
{
    if (!m_image.IsValid() || !surface.IsValid())
        return;
    const std::int32_t first = view.GetActivePathLayer() != 0 ? view.GetScreenYonY() : view.GetSkyHeight();
    const std::int32_t right = surface.GetWidth() - 1;
    for (std::int32_t row = first < 0 ? 0 : first; row < surface.GetHeight(); ++row) {
        MEPoint a, b;
        if (!view.ScreenToWorld(VTPoint{0, row}, a) || !view.ScreenToWorld(VTPoint{right, row}, b))
            continue;
        surface.SampleLine(m_image, (a.x - m_west) * m_pixelsPerUnitX, -(a.y - m_north) * m_pixelsPerUnitY,
                           (b.x - m_west) * m_pixelsPerUnitX, -(b.y - m_north) * m_pixelsPerUnitY, row);
    }
}

void MERasterImageLayer::Dump() const
{
    MELayer::Dump();
    DebugPrintf("NorthWest(%0.2f,%0.2f)\n", static_cast<double>(m_west), static_cast<double>(m_north));
    DebugPrintf("SouthEast(%0.2f,%0.2f)\n", static_cast<double>(m_east), static_cast<double>(m_south));
}
