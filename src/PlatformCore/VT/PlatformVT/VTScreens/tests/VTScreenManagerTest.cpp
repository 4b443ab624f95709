/*
 * Drives a VT screen against stubbed services and a recording window, and checks what each render
 * pass lays out, draws, copies and reports. A typical test adds an object pool, shows its mask,
 * runs a pass to settle the first layout, then changes one thing and runs another pass. Results
 * are read from state shared through the fixture: the dirty list and item list of the screen, the
 * pixels of the surface, the copies in window.blits and the records and messages in services.
 * Because that state accumulates, tests clear blits, records or events before the pass they want
 * to judge. Masks here start at x = 160 on an 800 x 480 screen, so a child at (10, 20) appears at
 * (170, 20).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "TestSupport/OutputCapture.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "VTGAL/VTFps.hpp"
#include "VTGALTestSupport.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTScreensTestSupport.hpp"

using namespace vtscreens_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kPool = 7;

// Gives x, y, width and height in that order, such as "(10, 20, 30, 40)", for failure messages.
std::string Describe(const VTRect& r)
{
    return "(" + std::to_string(r.GetX()) + ", " + std::to_string(r.GetY()) + ", " + std::to_string(r.GetWidth()) +
           ", " + std::to_string(r.GetHeight()) + ")";
}

// Edges may coincide, so two equal rectangles cover each other and a twin left in a list counts as
// nesting. For example (0, 0, 100, 100) covers (50, 50, 5, 5), since 50 + 5 <= 100 on both axes.
bool Covers(const VTRect& a, const VTRect& b)
{
    return a.GetX() <= b.GetX() && a.GetY() <= b.GetY() && a.GetX() + a.GetWidth() >= b.GetX() + b.GetWidth() &&
           a.GetY() + a.GetHeight() >= b.GetY() + b.GetHeight();
}

// --- Dirty rectangles ---

class DirtyRectTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The first pass is a full redraw; rectangles count from the second.
        screen.RenderPass(surface);
        // Drops the copies made by the full redraw, so that indexes into blits start at the first
        // partial pass.
        window.blits.clear();
    }
};

TEST_F(DirtyRectTest, KeepsOneOfTwinsAndMergesWhatANewRectangleCovers)
{
    EXPECT_TRUE(screen.AddDirtyRect(VTRect(10, 20, 30, 40)));
    // An exact twin is refused, and the return value tells the caller that the list did not
    // change.
    EXPECT_FALSE(screen.AddDirtyRect(VTRect(10, 20, 30, 40)));
    EXPECT_EQ(screen.GetDirtyRects(), std::vector<VTRect>{VTRect(10, 20, 30, 40)});

    screen.RenderPass(surface);
    // The first two rectangles do not touch, so both are accepted. The third contains both and
    // replaces them, leaving one entry instead of three.
    EXPECT_TRUE(screen.AddDirtyRect(VTRect(10, 10, 5, 5)));
    EXPECT_TRUE(screen.AddDirtyRect(VTRect(50, 50, 5, 5)));
    EXPECT_TRUE(screen.AddDirtyRect(VTRect(0, 0, 100, 100)));
    EXPECT_EQ(screen.GetDirtyRects(), std::vector<VTRect>{VTRect(0, 0, 100, 100)});
}

TEST_F(DirtyRectTest, AddsNothingWhileAFullRedrawIsPending)
{
    // The pending full redraw will paint the whole screen anyway, so a rectangle added now is
    // refused and the list stays empty.
    screen.RequestFullRedraw();
    EXPECT_FALSE(screen.AddDirtyRect(VTRect(1, 2, 3, 4)));
    EXPECT_TRUE(screen.GetDirtyRects().empty());
}

// Random rectangles of every size: after each one the list still covers
// every rectangle added, and no listed rectangle covers another whole.
TEST_F(DirtyRectTest, CoverEverythingAddedWithoutNestingForSeededRandomRectangles)
{
    // Fixed seeds give the same sequence in each run, so the seed and step in a failure message
    // are enough to repeat it.
    for (std::uint32_t seed : {1u, 7u, 42u, 2024u}) {
        std::mt19937 random(seed);
        std::vector<VTRect> added;
        for (int step = 0; step < 150; ++step) {
            // Most rectangles are small, up to 60 x 40, but every fifth step may be up to 400 wide
            // and every seventh up to 300 tall. The large ones swallow entries already listed, the
            // small ones often fall inside a listed one.
            const int w = 1 + static_cast<int>(random() % (step % 5 == 0 ? 400 : 60));
            const int h = 1 + static_cast<int>(random() % (step % 7 == 0 ? 300 : 40));
            // One after the other: two calls in one argument list come in
            // another order with each compiler.
            const int x = static_cast<int>(random() % 780);
            // With x up to 779 and widths up to 400, a rectangle may reach past the right edge,
            // and likewise past the bottom. The coverage check below therefore stops at 800 and
            // 480.
            const int y = static_cast<int>(random() % 460);
            const VTRect rect(x, y, w, h);
            added.push_back(rect);
            // The result is not checked, because a random rectangle may already be covered by the
            // list, and then there is nothing to add.
            screen.AddDirtyRect(rect);
            const std::vector<VTRect>& list = screen.GetDirtyRects();
            // Compares all ordered pairs, as covering works in one direction; i != j keeps a
            // rectangle from being compared with itself.
            for (std::size_t i = 0; i < list.size(); ++i)
                for (std::size_t j = 0; j < list.size(); ++j)
                    ASSERT_FALSE(i != j && Covers(list[i], list[j]))
                        << "seed " << seed << " step " << step << ": " << Describe(list[i]) << " covers "
                        << Describe(list[j]);
        }
        // One byte per screen pixel, row after row: pixel (5, 2) is at 2 * 800 + 5 = 1605. Marking
        // pixels accepts any way of merging or splitting, as long as the listed rectangles
        // together cover what was added.
        std::vector<std::uint8_t> covered(800 * 480, 0);
        for (const VTRect& r : screen.GetDirtyRects())
            for (int y = r.GetY(); y < std::min(480, r.GetY() + r.GetHeight()); ++y)
                for (int x = r.GetX(); x < std::min(800, r.GetX() + r.GetWidth()); ++x)
                    covered[static_cast<std::size_t>(y) * 800 + x] = 1;
        for (const VTRect& r : added)
            for (int y = r.GetY(); y < std::min(480, r.GetY() + r.GetHeight()); ++y)
                for (int x = r.GetX(); x < std::min(800, r.GetX() + r.GetWidth()); ++x)
                    ASSERT_EQ(covered[static_cast<std::size_t>(y) * 800 + x], 1)
                        << "seed " << seed << ": (" << x << ", " << y << ") of " << Describe(r) << " is lost";
        // Uses up the dirty list, so that the next seed starts with an empty one to match its new,
        // empty added vector.
        screen.RenderPass(surface);
    }
}

// A mask of 12 x 10 small rectangles: a dirty area over many of them cuts more
// pieces than a partial repaint takes, and the pass copies the whole screen
// once instead; a small area copies just itself.
TEST_F(DirtyRectTest, MoreThanAHundredPiecesCopyTheWholeScreenOnce)
{
    std::vector<pw::Child> children;
    std::vector<pw::Bytes> shapes;
    for (std::uint16_t i = 0; i < 120; ++i) {
        const auto id = static_cast<std::uint16_t>(100 + i);
        // Twelve columns and ten rows, 40 pixels apart: i = 25 is column 1, row 2, so it sits at
        // (40, 80) in the mask. The shapes are 20 x 20, which leaves gaps of background between
        // them.
        children.push_back({id, static_cast<std::int16_t>(40 * (i % 12)), static_cast<std::int16_t>(40 * (i / 12))});
        shapes.push_back(pw::OutputRectangle(id).LineAttributes(kLine).Size(20, 20));
    }
    AddPool(kPool, MaskPool(children, shapes));
    Show(kPool, kMask);
    // This pass brings the new mask on the screen; its copy is dropped below so that the cases see
    // partial repaints alone.
    screen.RequestFullRedraw();
    screen.RenderPass(surface);
    window.blits.clear();

    struct Case {
        VTRect dirty;
        std::vector<FrameBuffer::Rect> copied;
    };
    // The first area spans all 120 shapes, and the copy grows from 480 x 480 to the full 800 x
    // 480. The second runs from x = 170 to 200 and touches just the corner of the first shape, as
    // the next one begins at 200; it is copied exactly as given.
    const Case cases[] = {
        {VTRect(160, 0, 480, 480), {{0, 0, 800, 480}}},
        {VTRect(170, 10, 30, 20), {{170, 10, 30, 20}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(screen.AddDirtyRect(c.dirty));
        screen.RenderPass(surface);
        ASSERT_EQ(window.blits.size(), c.copied.size()) << Describe(c.dirty);
        for (std::size_t i = 0; i < c.copied.size(); ++i) {
            EXPECT_EQ(window.blits[i].x, c.copied[i].x);
            EXPECT_EQ(window.blits[i].y, c.copied[i].y);
            EXPECT_EQ(window.blits[i].width, c.copied[i].width);
            EXPECT_EQ(window.blits[i].height, c.copied[i].height);
        }
        // The next case counts its copies from index 0 again.
        window.blits.clear();
    }
}

// With the rate display on, its box is drawn and copied in every pass.
TEST_F(DirtyRectTest, TheRateDisplayIsCopiedAfterTheDirtyRectangles)
{
    VTSetFpsDisplay(true);
    ASSERT_TRUE(screen.AddDirtyRect(VTRect(300, 200, 10, 10)));
    screen.RenderPass(surface);
    // Switched off before the first assertion that could leave the test early, so that a failure
    // here does not leave the display on for later tests.
    VTSetFpsDisplay(false);
    // The order matters: the dirty rectangle comes first and the rate's box, at the top left
    // corner, last.
    ASSERT_EQ(window.blits.size(), 2u);
    EXPECT_EQ(window.blits[0].x, 300);
    EXPECT_EQ(window.blits[1].x, 0);
    EXPECT_EQ(window.blits[1].y, 0);
    EXPECT_EQ(window.blits[1].width, kVTFpsWidth);
    EXPECT_EQ(window.blits[1].height, 20);
    // Counts the pixels in the box that are not colour 0. The exact text depends on the measured
    // rate, so the test asks just that something was drawn.
    int drawn = 0;
    for (int y = 0; y < kVTFpsHeight; ++y)
        for (int x = 0; x < kVTFpsWidth; ++x)
            drawn += surface.GetPixel(x, y) != 0;
    EXPECT_GT(drawn, 0) << "the rate's text on the black screen";
}

// The message trace's mode 0x10 lists the objects each repaint draws.
TEST_F(DirtyRectTest, TheTraceListsTheObjectsARepaintDraws)
{
    AddPool(kPool, MaskPool({{100, 10, 20}, {101, 300, 300}},
                            {pw::OutputRectangle(100).LineAttributes(kLine).Size(50, 40),
                             pw::OutputRectangle(101).LineAttributes(kLine).Size(50, 40)}));
    Show(kPool, kMask);
    // The new mask is painted in full before the capture and the trace begin, so the text holds
    // the objects of one partial repaint.
    screen.RequestFullRedraw();
    screen.RenderPass(surface);
    testsupport::OutputCapture output;
    VTMetricsSetVTMsgsMode(0x10);
    ASSERT_TRUE(screen.InvalidateObject(kPool, 100));
    screen.RenderPass(surface);
    VTMetricsSetVTMsgsMode(0);
    // Objects are written as pool:object in drawing order, the mask before its child. Rectangle
    // 101 lies away from the dirty area and is not listed.
    EXPECT_EQ(output.Text(), "VT: Render - 7:1000  7:100  \n\n");
}

// The redraw requests of objects land as the rectangles of their items.
TEST_F(DirtyRectTest, InvalidateCallsMarkTheItemsOfTheirObjects)
{
    AddPool(kPool, MaskPool({{100, 10, 20}, {101, 200, 100}},
                            {pw::OutputRectangle(100).LineAttributes(kLine).Size(50, 40),
                             pw::NumberVariable(50, 3),
                             pw::OutputNumber(101).Size(60, 20).Font(kFont).Variable(50)}));
    // A second pool with a variable of the same id, 50, to show that users are looked up by pool
    // and id together.
    AddPool(kPool + 1, {pw::NumberVariable(50, 4)});
    Show(kPool, kMask);
    screen.RequestFullRedraw();
    screen.RenderPass(surface);

    // The child's place (10, 20) in the mask becomes (170, 20) on the screen. The pass after each
    // check empties the list, so each expectation holds one rectangle.
    EXPECT_TRUE(screen.InvalidateObject(kPool, 100));
    EXPECT_EQ(screen.GetDirtyRects(), std::vector<VTRect>{VTRect(170, 20, 50, 40)});
    screen.RenderPass(surface);

    // Relative to the object, clipped to its item.
    EXPECT_TRUE(screen.InvalidateObjectArea(kPool, 100, VTRect(40, 30, 30, 30)));
    // The area starts at (170 + 40, 20 + 30) = (210, 50). The item ends at x = 220 and y = 60, so
    // 10 x 10 of the requested 30 x 30 remain.
    EXPECT_EQ(screen.GetDirtyRects(), std::vector<VTRect>{VTRect(210, 50, 10, 10)});
    screen.RenderPass(surface);

    // Users of a variable of another pool are not its users.
    EXPECT_FALSE(screen.InvalidateDependants(kPool + 1, 50));
    EXPECT_TRUE(screen.InvalidateDependants(kPool, 50));
    // The output number that shows variable 50 is marked, at (160 + 200, 100) with its size 60 x
    // 20.
    EXPECT_EQ(screen.GetDirtyRects(), std::vector<VTRect>{VTRect(360, 100, 60, 20)});
    EXPECT_FALSE(screen.InvalidateObject(kPool, 999));
    screen.RenderPass(surface);

    // The second request for the same object returns false because one is already waiting. The
    // next pass serves the queue with a single copy of the object's rectangle.
    EXPECT_TRUE(screen.QueueObjectRedraw(kPool, 100));
    EXPECT_FALSE(screen.QueueObjectRedraw(kPool, 100));
    window.blits.clear();
    screen.RenderPass(surface);
    ASSERT_EQ(window.blits.size(), 1u);
    EXPECT_EQ(window.blits[0].x, 170);
    EXPECT_EQ(window.blits[0].width, 50);

    screen.RequestFullRedraw();
    // As with rectangles, a queued object would add nothing to a pending full redraw, so the
    // request is refused.
    EXPECT_FALSE(screen.QueueObjectRedraw(kPool, 100));
    EXPECT_TRUE(screen.IsLayoutPending());
}

// An object pointer given a taller target: the pass that follows is no full
// redraw, and it must still paint the new target below the old one's area,
// where only the mask's background was. The other way, the area the old
// target alone covered goes back to the background.
TEST_F(DirtyRectTest, APointerGivenATallerTargetPaintsAllOfIt)
{
    constexpr std::uint16_t kPointer = 200, kShort = 300, kTall = 400;
    constexpr std::uint8_t kShortColour = 12, kTallColour = 9, kBackground = 1;
    // Both targets are containers holding one filled rectangle, in different colours, so a pixel
    // tells which target was painted. Just the pointer is a child of the mask; the targets are
    // reached through it.
    AddPool(kPool, MaskPool({{kPointer, 10, 20}},
                            {pw::ObjectPointer(kPointer, kShort),
                             pw::FillAttributes(62).Type(2).Colour(kShortColour),
                             pw::FillAttributes(63).Type(2).Colour(kTallColour),
                             pw::Container(kShort).Size(50, 40).Children({{kShort + 1, 0, 0}}),
                             pw::OutputRectangle(kShort + 1).LineAttributes(kLine).FillAttributes(62).Size(50, 40),
                             pw::Container(kTall).Size(50, 80).Children({{kTall + 1, 0, 0}}),
                             pw::OutputRectangle(kTall + 1).LineAttributes(kLine).FillAttributes(63).Size(50, 80)}));
    VTObjectPool& pool = *services.pools[kPool];
    Show(kPool, kMask);
    screen.RequestFullRedraw();
    // Settles the layout with the short target. No full redraw is requested after this, so later
    // pixels change through the pointer's own invalidation.
    screen.RenderPass(surface);
    // Inside the frame, in the upper and the lower half of the tall target.
    const std::int32_t x = 160 + 10 + 25, upper = 20 + 20, lower = 20 + 60;
    // The sample points are (195, 40) and (195, 80). The short target covers rows 20 to 59, the
    // tall one rows 20 to 99, so the lower point belongs to the tall one alone.
    ASSERT_EQ(surface.GetPixel(x, upper), kShortColour);
    ASSERT_EQ(surface.GetPixel(x, lower), kBackground);

    ASSERT_TRUE(pool.GetObjectPointer(kPointer)->SetValue(kTall));
    // The value change itself must have reported an invalidation; without one the pass would have
    // no reason to repaint the area.
    EXPECT_FALSE(services.invalidations.empty());
    screen.RenderPass(surface);
    EXPECT_EQ(surface.GetPixel(x, upper), kTallColour);
    EXPECT_EQ(surface.GetPixel(x, lower), kTallColour);

    // The way back must also repaint rows 60 to 99, which the short target no longer covers, or
    // the tall target's colour would stay there.
    ASSERT_TRUE(pool.GetObjectPointer(kPointer)->SetValue(kShort));
    screen.RenderPass(surface);
    EXPECT_EQ(surface.GetPixel(x, upper), kShortColour);
    EXPECT_EQ(surface.GetPixel(x, lower), kBackground);
}

// --- Layout ---

TEST_F(ScreenTest, AFullSizeMaskWithoutSoftKeysGetsTheDefaultOnesBesideIt)
{
    // The user settings pool's default soft keys, as a small proprietary pool.
    VTObjectPool& settings = AddPool(VT_POOL_USER_SETTINGS,
                                     {pw::SoftKeyMask(30).Background(3).Keys({31}), pw::Key(31).Background(12).KeyCode(9)});
    services.defaultSoftKeys = settings.GetDisplayableObject(30);
    // The first mask names no soft key mask and so falls back to the defaults; the second names
    // its own, object 40.
    AddPool(kPool, {pw::WorkingSet(kWorkingSet).ActiveMask(kMask), pw::DataMask(kMask).Background(6),
                    pw::DataMask(kMask + 1).Background(6).SoftKeyMask(40), pw::SoftKeyMask(40).Keys({41}),
                    pw::Key(41).KeyCode(2)});
    Show(kPool, kMask);
    screen.RenderPass(surface);

    // The default soft key mask was created with background 3. Layout writes the background of the
    // shown mask into it, so the shared object changes with the mask it stands beside.
    EXPECT_EQ(services.defaultSoftKeys->GetBackgroundColour(), 6);  // the mask's
    const VTScreenItem* key = ItemOf(VT_POOL_USER_SETTINGS, 31);
    ASSERT_NE(key, nullptr);
    const VTRect& place = key->GetRect();
    EXPECT_GE(place.GetX(), 640);
    EXPECT_LE(place.GetY() + place.GetHeight(), 400);
    // The only thing to press, it has the focus frame.
    EXPECT_EQ(screen.GetFocusReference(), VTPoolObjRef(VT_POOL_USER_SETTINGS, 31));
    // The box around all pixels of the frame colour 9 must equal the key's rectangle, so nothing
    // else on the screen may use that colour.
    EXPECT_EQ(vtgaltest::Extent(surface, 9), place);

    // A mask with its own soft keys shows those.
    static_cast<VTWorkingSet*>(services.pools[kPool]->GetWorkingSet())->OnChangeActiveMask(kMask + 1);
    screen.RequestFullRedraw();
    screen.RenderPass(surface);
    EXPECT_EQ(ItemOf(VT_POOL_USER_SETTINGS, 31), nullptr);
    EXPECT_NE(ItemOf(kPool, 41), nullptr);
}

// Seven selectable working sets, given out of order, and two that the menu
// leaves out (not selectable, in transfer).
TEST_F(ScreenTest, TheWorkingSetMenuFillsColumnsFromTheRightWithTheLastTenLetters)
{
    for (std::uint16_t i = 0; i < 9; ++i) {
        const auto poolId = static_cast<std::uint16_t>(20 + i);
        // Pool 27 is made not selectable and pool 28 is marked as in transfer, each being the one
        // reason for its absence from the menu.
        VTObjectPool& pool = AddPool(poolId, {pw::WorkingSet(kWorkingSet).Background(i).Selectable(i == 7 ? 0 : 1)});
        if (i == 8)
            pool.SetTransferFlag(true);
        VTPoolNode node;
        node.bus = 0;
        node.name[7] = static_cast<std::uint8_t>(0x90 - i);  // later pools have smaller NAMEs
        node.address = static_cast<std::uint8_t>(0x80 + i);
        services.nodes[poolId] = node;
    }
    services.menuOpen = true;
    screen.RenderPass(surface);

    // Ordered by NAME: pool 26 first, pool 20 last.
    struct Cell {
        std::uint16_t pool;
        VTRect rect;
        char letter;
    };
    // The menu has ten cells, two columns of five rows, lettered A to J downwards from the left
    // column. Seven entries take the last seven cells: entry k, from 0, takes cell 3 + k. Pool 26
    // is entry 0, so it gets cell 3: left column, y = 3 * 80 = 240, letter D.
    const Cell cells[] = {
        {26, {480, 240, 160, 80}, 'D'}, {25, {480, 320, 160, 80}, 'E'}, {24, {640, 0, 160, 80}, 'F'},
        {23, {640, 80, 160, 80}, 'G'},  {22, {640, 160, 160, 80}, 'H'}, {21, {640, 240, 160, 80}, 'I'},
        {20, {640, 320, 160, 80}, 'J'},
    };
    for (const Cell& cell : cells) {
        const VTScreenItem* item = ItemOf(cell.pool, kWorkingSet);
        ASSERT_NE(item, nullptr) << cell.pool;
        EXPECT_EQ(item->GetRect(), cell.rect) << cell.pool;
        EXPECT_EQ(screen.GetShortCutSet().GetLetter(VTPoolObjRef(cell.pool, kWorkingSet)), cell.letter) << cell.pool;
    }
    // The three cells left empty must not reserve their letters either.
    for (char letter : {'A', 'B', 'C'})
        EXPECT_FALSE(screen.GetShortCutSet().IsShortCutUsed(letter)) << letter;
    EXPECT_EQ(ItemOf(27, kWorkingSet), nullptr);
    EXPECT_EQ(ItemOf(28, kWorkingSet), nullptr);
    // Behind the menu everything is dimmed.
    const VTScreenItem* dim = screen.GetItems().GetItem(0);
    EXPECT_EQ(dim->GetBlendColour(), 0);
    EXPECT_EQ(dim->GetRect(), VTRect(0, 0, 800, 480));
}

class FocusTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // On the screen the inputs are at (170, 10) and (170, 60) and the button at (170, 110).
        // String variable 300 is not drawn by itself; the hint test attaches it to the button as a
        // label.
        AddPool(kPool, MaskPool({{200, 10, 10}, {201, 10, 60}, {202, 10, 110}},
                                {pw::InputBoolean(200).Width(30), pw::InputBoolean(201).Width(30),
                                 pw::Button(202).Size(100, 40).Background(14).Border(4).KeyCode(5),
                                 pw::StringVariable(300, "Seed rate")}));
        Show(kPool, kMask);
    }
};

TEST_F(FocusTest, AFocusRequestDuringAPendingLayoutTakesEffectAtTheEndOfTheNextPass)
{
    screen.RenderPass(surface);
    // With no focus set before, the first pass gives it to the first input of the mask.
    EXPECT_EQ(screen.GetFocusReference(), VTPoolObjRef(kPool, 200));

    // This makes a layout pending. The request below is then held back, since the items it would
    // choose from are about to be rebuilt; the old focus stays until the pass ends.
    screen.OnInvalidate(0x04);
    screen.RequestFocus(kPool, 201);
    EXPECT_EQ(screen.GetFocusReference(), VTPoolObjRef(kPool, 200));
    screen.RenderPass(surface);
    EXPECT_EQ(screen.GetFocusReference(), VTPoolObjRef(kPool, 201));
    EXPECT_EQ(screen.GetFocusRect(), VTRect(170, 60, 30, 30));

    // Without a pending layout it moves at once.
    screen.RequestFocus(kPool, 202);
    EXPECT_EQ(screen.GetFocusReference(), VTPoolObjRef(kPool, 202));
}

// The label shows from the pass after the second tick to the pass after the
// ninth, then the area under it is repainted.
TEST_F(FocusTest, TheHintLabelShowsFromTheSecondTickUntilTheTenth)
{
    auto* button = services.pools[kPool]->GetDisplayableObject(202);
    ASSERT_EQ(button->SetLabelVariable(300), 0u);
    screen.RenderPass(surface);
    ASSERT_TRUE(screen.ForceFocus(kPool, 202));
    screen.RenderPass(surface);
    // Taken after the focus frame has been drawn, so that later differences come from the label
    // and not from the focus.
    const testsupport::PaletteImage plain = vtgaltest::ImageOf(surface);

    for (int tick = 1; tick <= 11; ++tick) {
        EXPECT_EQ(screen.HintTick(), tick);
        window.blits.clear();
        screen.RenderPass(surface);
        // Tick 1 is still too early, ticks 2 to 9 show the label, and from tick 10 it is gone.
        const bool shown = tick >= 2 && tick <= 9;
        EXPECT_EQ(!screen.GetHintRect().IsEmpty(), shown) << "tick " << tick;
        if (shown) {
            const VTRect& hint = screen.GetHintRect();
            EXPECT_EQ(hint.GetY(), 110 + 40 + 3) << "under the button";
            EXPECT_NE(vtgaltest::ImageOf(surface).pixels, plain.pixels) << "tick " << tick;
            // The label lies over the other items, so its copy has to be the last one of the pass.
            const FrameBuffer::Rect& last = window.blits.back();
            EXPECT_EQ(last.x, hint.GetX());
            EXPECT_EQ(last.width, hint.GetWidth());
        } else if (tick > 9) {
            const testsupport::PaletteImage now = vtgaltest::ImageOf(surface);
            // Gathers all differing pixels into one rectangle, so that a failure names the area
            // that was not restored instead of a single pixel.
            VTRect differs;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 800; ++x)
                    if (now.At(x, y) != plain.At(x, y))
                        differs.Union(x, y, 1, 1);
            EXPECT_TRUE(differs.IsEmpty()) << "tick " << tick << ": " << Describe(differs);
        }
    }

    // Never while a drop-down is open.
    screen.ForceFocus(kPool, 202);
    // The record being set is enough to hold the label back; object 999 is not in the list the
    // fixture adds.
    VTOpenDropDownRecord() = VTPoolObjRef(kPool, 999);
    for (int tick = 1; tick <= 4; ++tick) {
        screen.HintTick();
        screen.RenderPass(surface);
        EXPECT_TRUE(screen.GetHintRect().IsEmpty()) << "tick " << tick;
    }
}

TEST_F(FocusTest, TheFocusedItemIsBlendedAndFramedInTheHighlightColour)
{
    screen.RenderPass(surface);
    ASSERT_TRUE(screen.ForceFocus(kPool, 202));
    screen.RenderPass(surface);
    // The frame: three pixels of colour 9 inside the button's rectangle.
    EXPECT_EQ(vtgaltest::RowText(surface, 115, 168, 176, 9), "..###...");
    EXPECT_EQ(vtgaltest::Extent(surface, 9), VTRect(170, 110, 100, 40));
}

// The stub's records: the focused item in every pass; after a new layout a
// begin marker, one record per item taking input and an end marker.
TEST_F(FocusTest, TheButtonEventManagerGetsTheFocusEachPassAndTheItemsAfterALayout)
{
    services.activeMask = kMask;
    screen.RenderPass(surface);
    // Builds an expected record from a zeroed structure, so fields not set here are expected to be
    // zero as well.
    auto record = [](std::uint32_t command, std::uint32_t type, std::uint16_t object, std::uint8_t keyCode, VTRect r) {
        BEMRegion expected{};
        expected.command = command;
        expected.objectType = type;
        expected.poolAddress = kPool;
        expected.objectId = object;
        expected.parentId = kMask;
        expected.keyCode = keyCode;
        expected.x = r.GetX();
        expected.y = r.GetY();
        expected.width = r.GetWidth();
        expected.height = r.GetHeight();
        return expected;
    };
    BEMRegion begin{};
    begin.command = BEM_CMD_BEGIN_REGIONS;
    BEMRegion end{};
    end.command = BEM_CMD_END_REGIONS;
    // The focus record comes before the begin marker, outside the list of regions. The regions
    // follow in the order of the mask's children, and just the button carries a key code.
    const std::vector<BEMRegion> firstPass = {
        record(BEM_CMD_SET_FOCUSED_REGION, VT_TYPE_INPUT_BOOLEAN, 200, 0, {170, 10, 30, 30}),
        begin,
        record(BEM_CMD_ADD_REGION, VT_TYPE_INPUT_BOOLEAN, 200, 0, {170, 10, 30, 30}),
        record(BEM_CMD_ADD_REGION, VT_TYPE_INPUT_BOOLEAN, 201, 0, {170, 60, 30, 30}),
        record(BEM_CMD_ADD_REGION, VT_TYPE_BUTTON, 202, 5, {170, 110, 100, 40}),
        end,
    };
    // The sizes must agree before the loop indexes both vectors; an assertion that ends the test
    // prevents reading past the shorter one.
    ASSERT_EQ(services.records.size(), firstPass.size());
    for (std::size_t i = 0; i < firstPass.size(); ++i)
        EXPECT_EQ(std::memcmp(&services.records[i], &firstPass[i], sizeof(BEMRegion)), 0)
            << "record " << i << ": command " << services.records[i].command << ", object "
            << services.records[i].objectId;

    // Nothing has changed since the last pass, so no layout runs: the focus record is sent again,
    // the region list is not.
    services.records.clear();
    screen.RenderPass(surface);
    ASSERT_EQ(services.records.size(), 1u);
    EXPECT_EQ(std::memcmp(&services.records[0], &firstPass[0], sizeof(BEMRegion)), 0);
}

// A number edited in place after a touch gets the number pad's step buttons
// beside it, square: a tall field one column at its right, a wide one a
// button on either side.
TEST_F(ScreenTest, ANumberEditedByTouchGetsSquareStepButtonsBesideIt)
{
    // Both buttons use the same face, object 1013, but each parent keeps its own position for it.
    // The positions start at (0, 0), so the centring checked below is the layout's work.
    AddPool(VT_POOL_NUMBER_PAD, {pw::Button(1011).Size(60, 40).Children({{1013, 0, 0}}),
                                 pw::Button(1012).Size(60, 40).Children({{1013, 0, 0}}),
                                 pw::OutputRectangle(1013).LineAttributes(1014).Size(10, 6),
                                 pw::LineAttributes(1014).Colour(0).Width(1)});
    AddPool(kPool, MaskPool({{210, 10, 10}, {211, 100, 100}},
                            {pw::InputNumber(210).Size(30, 60).Font(kFont).Limits(0, 100),
                             pw::InputNumber(211).Size(80, 20).Font(kFont).Limits(0, 100)}));
    Show(kPool, kMask);
    screen.RenderPass(surface);

    struct Case {
        std::uint16_t number;
        VTRect down;
        VTRect up;
    };
    // Field 210 is at (170, 10) and 30 x 60: the buttons are half its height, 30, stacked at its
    // right edge x = 200 with up on top. Field 211 is at (260, 100) and 80 x 20: the buttons take
    // its height, 20, and stand at 260 - 20 = 240 and 260 + 80 = 340.
    const Case cases[] = {
        {210, {200, 40, 30, 30}, {200, 10, 30, 30}},
        {211, {240, 100, 20, 20}, {340, 100, 20, 20}},
    };
    for (const Case& c : cases) {
        // The edit record and its touch flag are set before the layout is requested, because the
        // layout reads them to decide whether and where the buttons appear.
        VTNumberEditRecord() = VTPoolObjRef(kPool, c.number);
        VTNumberEdit().touchStarted = true;
        screen.OnInvalidate(0x04);
        screen.RenderPass(surface);
        const VTScreenItem* down = ItemOf(VT_POOL_NUMBER_PAD, 1011);
        const VTScreenItem* up = ItemOf(VT_POOL_NUMBER_PAD, 1012);
        ASSERT_NE(down, nullptr) << c.number;
        ASSERT_NE(up, nullptr) << c.number;
        EXPECT_EQ(down->GetRect(), c.down) << c.number << ": " << Describe(down->GetRect());
        EXPECT_EQ(up->GetRect(), c.up) << c.number << ": " << Describe(up->GetRect());
        EXPECT_TRUE(up->IsSelectable());
        // The face centred in what is left of the square.
        const VTParent* button = static_cast<const VTParent*>(services.pools[VT_POOL_NUMBER_PAD]->GetDisplayableObject(1012));
        // For the 30 pixel square the 10 x 6 face goes to ((30 - 10 - 8) / 2, (30 - 6 - 8) / 2) =
        // (6, 8), for the 20 pixel one to (1, 3). The width serves for both axes as the button is
        // square.
        EXPECT_EQ(button->GetChildren().front().x, (c.up.GetWidth() - 10 - 8) / 2) << c.number;
        EXPECT_EQ(button->GetChildren().front().y, (c.up.GetWidth() - 6 - 8) / 2) << c.number;
    }

    // Not for an edit begun with the keys.
    VTNumberEdit().touchStarted = false;
    screen.OnInvalidate(0x04);
    screen.RenderPass(surface);
    EXPECT_EQ(ItemOf(VT_POOL_NUMBER_PAD, 1012), nullptr);
}

// --- Masks and pop-ups ---

TEST_F(ScreenTest, AMaskChangeHidesTheOldMaskAndShowsTheNewOneWithItsSignal)
{
    // Declared before the log that writes into it, so it also outlives the log.
    std::vector<std::uint8_t> events;
    VTObjectPool& pool = AddPool(kPool, {pw::WorkingSet(kWorkingSet).ActiveMask(kMask),
                                         pw::DataMask(kMask).Macros(vtobjects_test::EventLog::All()),
                                         pw::AlarmMask(kMask + 1).AcousticSignal(1).Macros(vtobjects_test::EventLog::All())});
    vtobjects_test::EventLog log(pool, events);
    Show(kPool, kMask);
    screen.RenderPass(surface);
    EXPECT_EQ(events, std::vector<std::uint8_t>{VT_EVENT_ON_SHOW});

    events.clear();
    static_cast<VTWorkingSet*>(pool.GetWorkingSet())->OnChangeActiveMask(kMask + 1);
    screen.RequestFullRedraw();
    screen.RenderPass(surface);
    // The old mask hears that it is hidden before the new one hears that it is shown. The signal
    // number 1 comes from the alarm mask's own setting.
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_HIDE, VT_EVENT_ON_SHOW}));
    EXPECT_EQ(services.alarmSignals, std::vector<std::uint8_t>{1});

    // A layout that shows the same mask tells nobody.
    events.clear();
    screen.RequestFullRedraw();
    screen.RenderPass(surface);
    EXPECT_TRUE(events.empty());
}

// A mask's on-show macro that asks what is shown, as a changed object does,
// gets the list being built instead of a second layout inside the first.
TEST_F(ScreenTest, AskingWhatIsShownWhileLayingOutLaysOutOnce)
{
    VTObjectPool& pool = AddPool(kPool, {pw::WorkingSet(kWorkingSet).ActiveMask(kMask),
                                         pw::DataMask(kMask).Children({{100, 0, 0}}).Macros({{VT_EVENT_ON_SHOW, 90}}),
                                         pw::LineAttributes(kLine).Colour(0).Width(1),
                                         pw::OutputRectangle(100).LineAttributes(kLine).Size(20, 20)});
    // Starts as true, so the test also fails if the macro never runs.
    bool shownDuringLayout = true;
    auto* macro = new vtobjects_test::ScriptedMacro(
        [&] { shownDuringLayout = services.IsObjectShown(VTPoolObjRef(kPool, 100)); });
    // Must equal the id 90 that the mask names for its on-show event, or the event would not find
    // the macro.
    macro->SetObjectId(90);
    pool.InsertObject(macro);
    Show(kPool, kMask);
    screen.RenderPass(surface);
    // The mask's on-show event comes before its children are listed, so the answer during the
    // layout is still no.
    EXPECT_FALSE(shownDuringLayout);
    // The rectangle must be listed once: the question asked by the macro may not leave a second
    // entry for it.
    int items = 0;
    for (std::uint32_t i = 0; i < screen.GetItems().GetCount(); ++i)
        items += screen.GetItems().GetItem(i)->GetPoolObjRef() == VTPoolObjRef(kPool, 100);
    EXPECT_EQ(items, 1);
}

TEST_F(ScreenTest, PopupContainersReportOpeningAndClosingToTheirWorkingSet)
{
    AddPool(kPool, MaskPool({{500, 0, 0}, {501, 0, 100}},
                            {pw::Container(500).Size(100, 50), pw::Container(501).Size(100, 50)}));
    screen.PushPopupContainer(kPool, 500);
    screen.PushPopupContainer(kPool, 501);
    EXPECT_TRUE(screen.IsTopPopupContainer(VTPoolObjRef(kPool, 501)));
    // The container named is closed too, not just those above it, so no pop-up remains.
    screen.ClosePopupContainersTo(kPool, 500);
    EXPECT_EQ(screen.GetTopPopupContainer(), nullptr);
    // Bytes 1 and 2 are the container's id, low byte first: 500 = 0x01F4 gives F4 01. Byte 4 is 2
    // for opening and 3 for closing. Closing runs from the top down, so 501 is reported before
    // 500.
    const std::vector<std::vector<std::uint8_t>> reports = {
        {0xAF, 0xF4, 0x01, 211, 2, 0xFF, 0xFF, 0xFF},
        {0xAF, 0xF5, 0x01, 211, 2, 0xFF, 0xFF, 0xFF},
        {0xAF, 0xF5, 0x01, 211, 3, 0xFF, 0xFF, 0xFF},
        {0xAF, 0xF4, 0x01, 211, 3, 0xFF, 0xFF, 0xFF},
    };
    EXPECT_EQ(services.sent, reports);

    // A container gone from its pool closes every pop-up.
    screen.PushPopupContainer(kPool, 500);
    // No container 502 was added. The missing one on top takes the valid 500 below it down as
    // well.
    screen.PushPopupContainer(kPool, 502);
    EXPECT_EQ(screen.GetTopPopupContainer(), nullptr);
    EXPECT_FALSE(screen.IsTopPopupContainer(VTPoolObjRef(kPool, 500)));
}

} // namespace
