#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LayerMoniker;
class RasterGridLayer;
class SpatialColumn;
class SpatialShapeLayer;

// The ".fdShape" and ".fdData" files. Both are little-endian: a header
// (magic, format version, geometry, projection and unit, a count, the extent
// in "arcdeg"), the body, and a CRC-32 of everything before it. Files are
// replaced whole through a temporary file, so a power loss leaves the old or
// the new one.
class LayerFileCodec {
public:
    // ReadColumnFile's answer for a missing or zero-length file.
    static constexpr std::uint32_t kMissing = 0xFFFF0001u;

    static std::uint32_t Load(SpatialShapeLayer& layer, const LayerMoniker& moniker);
    static std::uint32_t Load(RasterGridLayer& layer, const LayerMoniker& moniker);
    static std::uint32_t Save(SpatialShapeLayer& layer, LayerMoniker& moniker, std::uint32_t flag);
    static std::uint32_t Save(RasterGridLayer& layer, LayerMoniker& moniker, std::uint32_t flag);

    // The moniker names the shape file, and its names stay inside their medium.
    static bool Accepts(const LayerMoniker& moniker);
    // A device path whose every part is a plain name and that resolves inside
    // its medium.
    static bool CheckPath(const std::string& path);
    static std::uint32_t ReadColumnFile(const std::string& path, std::vector<std::unique_ptr<SpatialColumn>>& out);
    static std::uint32_t WriteColumnFile(const std::string& path,
                                         const std::vector<std::unique_ptr<SpatialColumn>>& columns);
};
