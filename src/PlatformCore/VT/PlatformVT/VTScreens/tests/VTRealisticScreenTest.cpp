#include <gtest/gtest.h>

#include <cstring>

#include "VTGALTestSupport.hpp"
#include "VTRealisticScreen.hpp"
#include "VTScreensTestSupport.hpp"

using namespace vtscreens_test;

namespace {

constexpr std::uint16_t kPool = 7;

// The whole working screen through one render pass with the real fonts,
// focus frame included, as the window receives it.
TEST_F(ScreenTest, ASprayersWorkingScreenMatchesItsGoldenImage)
{
    AddPool(kPool, vtrealistic::Records());
    Show(kPool, vtrealistic::kMask);
    screen.RenderPass(surface);
    EXPECT_EQ(screen.GetFocusReference(), VTPoolObjRef(kPool, vtrealistic::kStart));
    vtgaltest::ExpectMatchesGolden(surface, "vt-screen.png");
    for (int y = 0; y < VTScreenManager::kScreenHeight; ++y)
        ASSERT_EQ(std::memcmp(window.Frame().Pixels() + y * FrameBuffer::kStride,
                              surface.GetPixels() + y * surface.GetStride(), FrameBuffer::kWidth),
                  0)
            << "row " << y << " of the window";
}

} // namespace
