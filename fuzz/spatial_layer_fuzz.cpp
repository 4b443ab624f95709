// A layer file of any content: the first byte picks the layer (line,
// polygon or raster grid) and which file the rest becomes (".fdShape", or
// ".fdData" beside a sound empty shape file). Whatever loads must save and
// load again to the same layer: the second save writes the same bytes.
//
// Both files end in a CRC-32 of what precedes it. This entry point writes the
// right one over the file's last four bytes, so that the search reaches the
// decoding behind the check; built with NRV_FUZZ_RAW (spatial_layer_raw) it
// leaves the file as it is.
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "OSWrapper/Crc.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string Folder()
{
    char root[kFSMaxPath] = {};
    FSGetMediaRootPath(FS_MEDIUM_APPS_FLASH, root, sizeof root, false);
    return std::string(root) + "\\SpatialFuzz\\";
}

std::unique_ptr<ISpatialLayer> MakeLayer(int kind, const IProjection* projection)
{
    if (kind == 2)
        return std::make_unique<RasterGridLayer>(projection);
    return std::make_unique<SpatialShapeLayer>(kind == 0 ? LayerGeometry::Line : LayerGeometry::Polygon, projection);
}

std::string Files(const std::string& folder, const std::string& name)
{
    return fuzzsupport::ReadFile(FSHostPath(folder + name + ".fdShape")) + "|" +
           fuzzsupport::ReadFile(FSHostPath(folder + name + ".fdData"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::Prepare();
        fuzzsupport::UseShippedContent();
        UnitSystemStartup();
        std::filesystem::create_directories(FSHostPath(Folder()));
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    static const GeographicProjection geographic;
    static const LocalProjection local(45.0, "ft");
    const int kind = data[0] % 3;
    const bool dataFile = (data[0] & 0x10) != 0;
    const IProjection* projection = (data[0] & 0x20) != 0 ? static_cast<const IProjection*>(&local) : &geographic;
    const std::string folder = Folder();
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
#ifndef NRV_FUZZ_RAW
    if (body.size() >= 4) {
        const std::uint32_t crc = ~Crc32Update(body.data(), std::uint32_t(body.size() - 4), 0xFFFFFFFFu);
        for (int i = 0; i < 4; ++i)
            body[body.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
    }
#endif

    if (dataFile) {
        LayerMoniker shapes(folder, "Input", 1);
        auto empty = MakeLayer(kind, projection);
        if (kind == 2)
            static_cast<RasterGridLayer&>(*empty).SetGrid(0.0, 0.0, 1.0, 1.0, 4, 4);
        empty->SaveLayer(shapes, 0);
        fuzzsupport::WriteFile(FSHostPath(folder + "Input.fdData"), body);
    } else {
        fuzzsupport::WriteFile(FSHostPath(folder + "Input.fdShape"), body);
        fuzzsupport::WriteFile(FSHostPath(folder + "Input.fdData"), "");
    }

    auto layer = MakeLayer(kind, projection);
    if (layer->LoadLayer(LayerMoniker(folder, "Input", dataFile ? 3 : 1)) != 0)
        return 0;
    LayerMoniker first(folder, "First", 3);
    if (layer->SaveLayer(first, 0) != 0)
        fuzzsupport::Fail("a loaded layer could not be saved");
    auto again = MakeLayer(kind, projection);
    if (again->LoadLayer(LayerMoniker(folder, "First", 3)) != 0)
        fuzzsupport::Fail("a saved layer does not load back");
    LayerMoniker second(folder, "Second", 3);
    if (again->SaveLayer(second, 0) != 0 || Files(folder, "First") != Files(folder, "Second"))
        fuzzsupport::Fail("a saved layer does not load back as it was");
    return 0;
}
