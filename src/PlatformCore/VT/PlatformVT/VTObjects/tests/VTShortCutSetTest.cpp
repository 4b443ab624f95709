#include <gtest/gtest.h>

#include "Fonts/Font.hpp"
#include "VTGALTestSupport.hpp"
#include "VTObjects/VTShortCutSet.hpp"
#include "VTObjectsTestSupport.hpp"

namespace {

using namespace vtobjects_test;

constexpr std::uint16_t kPool = 40;
constexpr std::uint8_t kScreen = 7;  // neither the letters' ink nor their paper

class ShortcutLettersTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        VTGALWin32::SetFontFactory(MakeFakeFontFactory());
        Add(pool, 5000, new TestDisplayable(VT_TYPE_KEY));
        Add(pool, 300, new TestDisplayable(VT_TYPE_OUTPUT_STRING));
        Add(pool, 301, new TestDisplayable(VT_TYPE_INPUT_NUMBER));
        services.pools[kPool] = &pool;
        services.itemRects[VTPoolObjRef(kPool, 5000)] = VTRect(100, 100, 80, 80);
        services.itemRects[VTPoolObjRef(kPool, 300)] = VTRect(200, 120, 50, 20);

        set.SetShortCut('A', VTPoolObjRef(kPool, 5000), 720, 0);  // a key: its stored place
        set.SetShortCut('B', VTPoolObjRef(kPool, 300), 10, 300);  // where the screen shows it
        set.SetShortCut('C', VTPoolObjRef(kPool, 301), 30, 300);  // not on the screen
        set.SetShortCut('D', VTPoolObjRef(kPool, 302), 50, 300);  // no such object
        set.SetShortCut('E', VTPoolObjRef(kPool + 1, 300), 70, 300);  // no such pool
    }
    void TearDown() override
    {
        VTGALWin32::SetFontFactory(nullptr);
        ObjectsTest::TearDown();
    }

    // The surface after drawing, each letter's box checked and then blanked,
    // so that what is left shows anything drawn elsewhere.
    void ExpectLettersAt(std::vector<VTRect> boxes)
    {
        VTGALWin32 surface = vtgaltest::Surface(800, 480, kScreen);
        surface.SetClipRect(0, 0, 1, 1);  // a clip left over from the pass
        set.DrawLetters(surface);
        for (const VTRect& box : boxes) {
            SCOPED_TRACE(::testing::Message() << "box at " << box.GetX() << ", " << box.GetY());
            int ink = 0;
            int paper = 0;
            for (int y = box.GetY(); y < box.GetBottom(); ++y)
                for (int x = box.GetX(); x < box.GetRight(); ++x) {
                    const std::uint8_t pixel = surface.GetPixel(x, y);
                    ink += pixel == 1;
                    paper += pixel == 0;
                }
            EXPECT_GT(ink, 0);
            EXPECT_EQ(ink + paper, 19 * 16) << "the whole box is the letter's";
            surface.FillRect(kScreen, box.GetX(), box.GetY(), box.GetWidth(), box.GetHeight());
        }
        EXPECT_EQ(vtgaltest::Count(surface, kScreen), 800 * 480) << "nothing drawn outside the boxes";
    }

    VTObjectPool pool{kPool};
    VTShortCutSet set;
};

TEST_F(ShortcutLettersTest, LettersStandOverTheirObjectsOnTheScreen)
{
    ExpectLettersAt({VTRect(720, 0, 19, 16), VTRect(200, 120, 19, 16)});
}

TEST_F(ShortcutLettersTest, TheWorkingSetMenuUsesTheStoredPlaces)
{
    services.menuOpen = true;
    ExpectLettersAt({VTRect(720, 0, 19, 16), VTRect(10, 300, 19, 16), VTRect(30, 300, 19, 16)});
}

TEST_F(ShortcutLettersTest, TheLetterIsTheEntrysAndCentred)
{
    // The fake font draws a character as a box one pixel short of its
    // advance and height; only 'J' is 5 pixels wide, so a 4-pixel box
    // centred in the 19 x 16 paper shows that 'J' was drawn there.
    FakeFontMetrics metrics;
    metrics.widths[static_cast<unsigned char>('J')] = 5;
    VTGALWin32::SetFontFactory(MakeFakeFontFactory(metrics));
    VTShortCutSet one;
    one.SetShortCut('J', VTPoolObjRef(kPool, 5000), 400, 200);
    VTGALWin32 surface = vtgaltest::Surface(800, 480, kScreen);
    one.DrawLetters(surface);
    EXPECT_EQ(vtgaltest::Extent(surface, 1), VTRect(407, 200, 4, 15));
    EXPECT_EQ(vtgaltest::Extent(surface, 0), VTRect(400, 200, 19, 16));
}

} // namespace
