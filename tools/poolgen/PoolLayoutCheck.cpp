#include "PoolLayoutCheck.hpp"

#include <charconv>
#include <map>
#include <optional>
#include <string>

namespace poolgen {
namespace {

std::optional<std::int64_t> Number(const SourceObject& object, const char* name)
{
    auto it = object.attributes.find(name);
    if (it == object.attributes.end())
        return std::nullopt;
    const std::string& text = it->second.value;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct Extent {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// A picture is as wide as its rows unless it says otherwise, and scales its
// height with its width.
std::optional<Extent> ExtentOf(const SourceObject& object)
{
    if (object.element == "PictureGraphic") {
        if (object.rows.empty() || object.rows.front().empty())
            return std::nullopt;
        const auto actual = static_cast<std::int64_t>(object.rows.front().size());
        const std::int64_t width = Number(object, "width").value_or(actual);
        return Extent{width, static_cast<std::int64_t>(object.rows.size()) * width / actual};
    }
    const std::optional<std::int64_t> width = Number(object, "width");
    if (!width)
        return std::nullopt;
    return Extent{*width, Number(object, "height").value_or(0)};
}

} // namespace

void CheckDataMaskChildrenInside(const PoolDefinition& pool, Diagnostics& diagnostics)
{
    const std::int64_t width = pool.settings ? pool.settings->dataMaskWidth : 480;
    const std::int64_t height = kDataMaskHeight;
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    std::map<std::string, const SourceObject*> byName;
    for (const SourceObject& object : pool.objects)
        if (!object.name.empty())
            byName.emplace(object.name, &object);

    for (const SourceObject& mask : pool.objects) {
        if (mask.element != "DataMask")
            continue;
        for (const SourceChild& child : mask.children) {
            const std::string where = "child " + child.name + " of data mask " + mask.name + " at (" +
                                      std::to_string(child.x) + ", " + std::to_string(child.y) + ")";
            if (child.x < 0 || child.y < 0 || child.x >= width || child.y >= height) {
                diagnostics.Error(child.place, where + " lies outside the " + size + " mask");
                continue;
            }
            auto found = byName.find(child.name);
            if (found == byName.end())
                continue;
            const std::optional<Extent> extent = ExtentOf(*found->second);
            if (extent && (child.x + extent->width > width || child.y + extent->height > height))
                diagnostics.Error(child.place, where + " reaches to (" + std::to_string(child.x + extent->width) +
                                                   ", " + std::to_string(child.y + extent->height) + "), beyond the " +
                                                   size + " mask");
        }
    }
}

} // namespace poolgen
