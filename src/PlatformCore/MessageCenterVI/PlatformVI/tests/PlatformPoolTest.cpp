// The message center's pool as the terminal loads and draws it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputGraphics.hpp"
#include "VTObjectsTestSupport.hpp"

namespace {

constexpr std::uint16_t kUpdateProgress = 5024;

std::vector<std::uint8_t> PoolBytes()
{
    const std::string file =
        std::string(NRV_GENERATED_CONTENT_DIR) + "/NAND Flash/sys/V_VERSION/PlatformVI/KX3MessageCenter/KX3PlatformVIPool.iop";
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Columns of one row of the surface drawn in the colour.
std::vector<int> ColumnsIn(const VTGALWin32& surface, int y, std::uint8_t colour)
{
    std::vector<int> columns;
    for (int x = 0; x < surface.GetWidth(); ++x)
        if (surface.GetPixel(x, y) == colour)
            columns.push_back(x);
    return columns;
}

}  // namespace

// The update's progress bar fills from its left end, the filled part
// growing with the percent, as the operator reads a progress.
TEST(PlatformPool, TheUpdateProgressBarFillsFromTheLeft)
{
    vtobjects_test::FakeServices services;
    const std::vector<std::uint8_t> bytes = PoolBytes();
    ASSERT_FALSE(bytes.empty());
    VTObjectPool pool(40);
    ASSERT_EQ(pool.ParseObjects(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0u);
    auto* bar = dynamic_cast<VTLinearBarGraph*>(pool.FindObject(kUpdateProgress));
    ASSERT_NE(bar, nullptr);
    const int width = bar->GetWidth();
    constexpr std::uint8_t kBlue = 9;
    for (const std::uint16_t percent : {0, 25, 60, 100}) {
        SCOPED_TRACE(percent);
        bar->SetValue(percent, false);
        VTGALWin32 surface;
        ASSERT_TRUE(surface.Create(width, bar->GetHeight()));
        surface.FillRect(0, 0, 0, width, bar->GetHeight());
        bar->Draw(surface, 0, 0);
        // A middle row: the border's top and bottom lines aside.
        const std::vector<int> filled = ColumnsIn(surface, bar->GetHeight() / 2, kBlue);
        const int expected = width * percent / 100;
        // The border's two edges are drawn in the bar's colour too.
        std::vector<int> fromLeft = {0};
        for (int x = 1; x < expected; ++x)
            fromLeft.push_back(x);
        if (expected < width)
            fromLeft.push_back(width - 1);
        EXPECT_EQ(filled, fromLeft);
    }
}
