#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "Cabshell/Palette.hpp"
#include "VTGAL/VTGALTables.hpp"

namespace {

// The tables as tools/vtgal_colour_tables.py computes them with exact
// fractions from its own copy of the palette.
std::map<std::string, std::vector<int>> ExactTables()
{
    std::map<std::string, std::vector<int>> tables;
    std::ifstream in(std::string(VTGAL_DATA_DIR) + "/colour_tables.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        int v;
        while (words >> v)
            tables[name].push_back(v);
    }
    return tables;
}

TEST(VTGALTables, PaletteIsTheOneTheExactTablesUse)
{
    const auto tables = ExactTables();
    ASSERT_EQ(tables.at("palette").size(), 768u);
    const auto& palette = DisplayPalette();
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(palette[i].red, tables.at("palette")[3 * i]);
        EXPECT_EQ(palette[i].green, tables.at("palette")[3 * i + 1]);
        EXPECT_EQ(palette[i].blue, tables.at("palette")[3 * i + 2]);
    }
}

TEST(VTGALTables, BlendAndShadeTablesDifferFromExactOnlyAtTheirExceptions)
{
    const auto tables = ExactTables();
    struct Case {
        const char* name;
        const VTGALColourTable& table;
        std::map<int, int> exceptions;
    };
    const Case cases[] = {
        {"black", VTGALBlendTable(VTBlend::Black),
         {{35, 239}, {70, 239}, {125, 239}, {130, 239}, {74, 240}, {79, 240}, {134, 240}, {149, 240}, {169, 240},
          {177, 240}, {179, 240}}},
        {"red", VTGALBlendTable(VTBlend::Red), {}},
        {"lime", VTGALBlendTable(VTBlend::Lime), {}},
        {"blue", VTGALBlendTable(VTBlend::Blue), {}},
        {"white", VTGALBlendTable(VTBlend::White), {}},
        {"shade", VTGALShadeTable(), {{181, 138}}},
    };
    const auto& palette = DisplayPalette();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int>& exact = tables.at(c.name);
        ASSERT_EQ(exact.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            SCOPED_TRACE(i);
            auto it = c.exceptions.find(i);
            if (it == c.exceptions.end()) {
                EXPECT_EQ(c.table[i], exact[i]);
                continue;
            }
            EXPECT_EQ(c.table[i], it->second);
            EXPECT_NE(exact[i], it->second);  // an exception that changes nothing is not one
        }
    }
    // The black table's exceptions are ties: both indexes are equally near 20 %
    // of the colour (the same distance on the 5x scale).
    for (int i : {35, 70, 125, 130, 74, 79, 134, 149, 169, 177, 179}) {
        SCOPED_TRACE(i);
        const std::vector<int> target5 = {palette[i].red, palette[i].green, palette[i].blue};
        auto d5 = [&](int p) {
            long d = 0;
            const int c[3] = {palette[p].red, palette[p].green, palette[p].blue};
            for (int k = 0; k < 3; ++k)
                d += static_cast<long>(5 * c[k] - target5[k]) * (5 * c[k] - target5[k]);
            return d;
        };
        EXPECT_EQ(d5(VTGALBlendTable(VTBlend::Black)[i]), d5(tables.at("black")[i]));
    }
}

TEST(VTGALTables, SlateAndPinkAndTheRectChoice)
{
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const bool special = i == 61 || i == 104 || i == 214;
        EXPECT_EQ(VTGALBlendTable(VTBlend::Slate)[i], special ? 61 : 104);
        EXPECT_EQ(VTGALBlendTable(VTBlend::Pink)[i], special ? 61 : 214);
    }
    const std::pair<int, VTBlend> choices[] = {{0, VTBlend::Black}, {12, VTBlend::Red}, {2, VTBlend::Lime},
                                               {9, VTBlend::Blue},  {10, VTBlend::White}, {255, VTBlend::White}};
    for (const auto& [colour, blend] : choices)
        EXPECT_EQ(VTGALBlendForRect(static_cast<std::uint8_t>(colour)), blend) << colour;
}

}  // namespace
