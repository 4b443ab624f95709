#pragma once

#include "MappingEngine/MESectionCellGrid.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Coverage grids and records shared by the grid's tests and the record's
// fuzz entry point: one implement shape, one drive with a gap.
namespace metest {

constexpr float kSwathWidth = 12.0f;
constexpr float kCellSize = 5.0f;

inline MESectionCellGrid::Sections Sections(std::int32_t count)
{
    MESectionCellGrid::Sections s;
    s.count = count;
    s.swathWidth = kSwathWidth;
    for (std::int32_t j = 0; j < count && j < MESectionCellGrid::kMaxSections; ++j) {
        s.left[j] = static_cast<float>(j) / static_cast<float>(count);
        s.right[j] = static_cast<float>(j + 1) / static_cast<float>(count);
    }
    return s;
}

inline std::unique_ptr<MESectionCellGrid> MakeGrid(std::int32_t sections = 4, std::int32_t points = 1000)
{
    return std::make_unique<MESectionCellGrid>(Sections(sections), 9, kCellSize, 2000, 8000, points);
}

// Two legend classes: above 0 green, above 3 yellow.
inline void SetTwoClassLegend(MESectionCellGrid& grid)
{
    const MESectionCellGrid::LegendEntry legend[2] = {{0.0f, 3.0f, 2}, {3.0f, 10.0f, 14}};
    grid.SetLegend(legend, 2);
}

// North from y = 0 to 24 with the sections at {1, 1, 5, 0}, off from 26 to
// 32, on again from 34 to 60 (the second half of it marked 2: unmarked);
// then the machine stands at y = 62 without a new point.
inline void DriveWithGap(MESectionCellGrid& grid)
{
    const float on[4] = {1.0f, 1.0f, 5.0f, 0.0f};
    const float off[4] = {};
    for (int y = 0; y <= 60; y += 2) {
        const bool working = y <= 24 || y >= 34;
        grid.AddPoint(0.0f, static_cast<float>(y), 4, working ? on : off, false, 0.0f, 0.0f, y >= 48 ? 2u : 0u);
    }
    grid.SetLivePosition(0.0f, 62.0f, false, 0.0f, 0.0f);
}

inline std::vector<std::uint8_t> StoreBytes(const MESectionCellGrid& grid)
{
    MEMemorySink sink;
    grid.Store(sink);
    return sink.Bytes();
}

// Where the fields of a version 2 record begin.
struct RecordLayout {
    std::size_t legend, points, sections, values, colours, cells;
};

inline RecordLayout LayoutOf(std::int32_t legend, std::int32_t steps, std::int32_t sections)
{
    RecordLayout l{};
    l.legend = 9;
    l.points = l.legend + 4 + 9 * static_cast<std::size_t>(legend);
    l.sections = l.points + 16 * (static_cast<std::size_t>(steps) + 1) + 8;
    l.values = l.sections + 8 + 8 * static_cast<std::size_t>(sections);
    l.colours = l.values + 4 * static_cast<std::size_t>(steps) * sections;
    l.cells = l.colours + static_cast<std::size_t>(steps) * sections;
    return l;
}

// The same record as the first version wrote it: two dummy bytes after the
// number of points and no colour bytes.
inline std::vector<std::uint8_t> ToVersion1(const std::vector<std::uint8_t>& v2, const RecordLayout& l)
{
    std::vector<std::uint8_t> v1(v2.begin(), v2.begin() + 9);
    v1[0] = 1;
    v1.push_back(0);
    v1.push_back(1);
    v1.insert(v1.end(), v2.begin() + 9, v2.begin() + static_cast<std::ptrdiff_t>(l.colours));
    v1.insert(v1.end(), v2.begin() + static_cast<std::ptrdiff_t>(l.cells), v2.end());
    return v1;
}

}  // namespace metest
