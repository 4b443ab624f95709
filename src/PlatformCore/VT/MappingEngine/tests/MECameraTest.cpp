/*
 * Checks the three cameras against screen positions worked out by hand, and the way a view
 * rescales its pan offsets. Most camera tests fill an MEViewParams, build a camera on it, call
 * Update and then project. The camera keeps working on that same object and writes its results,
 * such as screenYonY and doPolygonRender, back into it, so the tests read them from there. The
 * perspective tests add geometry behind the near line, where points vanish and outlines gain
 * crossings.
 */
#include <gtest/gtest.h>

#include "MappingEngine/MEView.hpp"

#include <cmath>

namespace {

// Everything not passed in keeps its default. The result has to be a named variable that outlives
// the camera built on it.
MEViewParams Params(std::int32_t width, std::int32_t height, float screenWidth, float zoom = 1.0f)
{
    MEViewParams p;
    p.surfaceWidth = width;
    p.surfaceHeight = height;
    p.screenWidth = screenWidth;
    p.zoom = zoom;
    return p;
}

TEST(MECameraTest, FixedAerialScaleAndOffset)
{
    MEViewParams p = Params(800, 480, 400.0f);
    p.anchor = {100.0f, 50.0f};
    MEFixedAerialCamera camera(p, true);
    camera.Update();
    // 800 pixels over 400 m give 2 pixels per metre, and the offset is half the width plus 0.5.
    // These values are exact in a float, so they are compared for equality.
    EXPECT_EQ(camera.GetScale(), 2.0f);
    EXPECT_EQ(camera.GetOffsetX(), 400.5f);
    struct Case {
        MEPoint world;
        VTPoint screen;
    };
    // The last case fixes the order of rounding: adding 400.5 to -0.6 first would give 399.9 and
    // thus column 399.
    const Case cases[] = {
        {{100.0f, 50.0f}, {400, 240}},  // the reference point
        {{110.0f, 50.0f}, {420, 240}},  // 10 m east
        {{100.0f, 60.0f}, {400, 220}},  // 10 m north: up the screen
        {{99.7f, 50.0f}, {400, 240}},   // -0.6 px truncates to 0 before the offset
    };
    for (const Case& c : cases) {
        VTPoint s{};
        EXPECT_TRUE(camera.WorldToScreen(c.world, s));
        EXPECT_EQ(s.x, c.screen.x) << c.world.x;
        EXPECT_EQ(s.y, c.screen.y) << c.world.y;
    }
    MEPoint w;
    camera.ScreenToWorld({420, 220}, w);
    // The way back does not undo the truncation: (420 - 400.5) / 2 + 100 is 109.75, although 110
    // was what projected to column 420.
    EXPECT_NEAR(w.x, 109.75f, 1e-4);
    EXPECT_NEAR(w.y, 60.25f, 1e-4);
}

// The two areas lie on either side of the limit without pinning its value. A large area gives all
// 480 rows to the thumbnail; a small one gives it none, and METhumbnail::Draw then copies nothing.
TEST(MECameraTest, VisibleAreaChoosesShapesOrThumbnail)
{
    struct Case {
        float zoom;
        bool shapes;
        std::int32_t yon;
    };
    // 400 m across 800 x 480 pixels is 96000 m2; at zoom 2 it is 24000.
    const Case cases[] = {{1.0f, false, 480}, {2.0f, true, 0}};
    for (const Case& c : cases) {
        MEViewParams p = Params(800, 480, 400.0f, c.zoom);
        MEFixedAerialCamera fixed(p, true);
        EXPECT_EQ(fixed.Update(), c.shapes);
        EXPECT_EQ(p.doPolygonRender, c.shapes);
        EXPECT_EQ(p.screenYonY, c.yon);
        // A second set of parameters, because the first already carries the fixed camera's results
        // and could hide a camera that wrote none.
        MEViewParams q = Params(800, 480, 400.0f, c.zoom);
        MEAerialMovingCamera moving(q);
        EXPECT_EQ(moving.Update(), c.shapes);
        EXPECT_EQ(q.screenYonY, c.yon);
    }
}

TEST(MECameraTest, MovingCameraHeadingNorthEqualsNorthUp)
{
    MEViewParams p = Params(800, 480, 200.0f);
    p.pointOfInterest = {30.0f, -20.0f};
    p.heading = 1.57079632675;
    MEAerialMovingCamera moving(p);
    // Built with false, this camera is centred on the point of interest like the moving one, not
    // on the anchor, so the two can be compared.
    MEFixedAerialCamera northUp(p, false);
    moving.Update();
    northUp.Update();
    for (int i = -60; i <= 60; i += 7) {
        for (int j = -40; j <= 40; j += 9) {
            // Whole pixels from the point of interest: 0.25 m steps at 4 px/m.
            const MEPoint world{30.0f + i * 0.25f, -20.0f + j * 0.25f};
            VTPoint a{}, b{};
            moving.WorldToScreen(world, a);
            northUp.WorldToScreen(world, b);
            EXPECT_EQ(a.x, b.x) << i << "," << j;
            EXPECT_EQ(a.y, b.y) << i << "," << j;
        }
    }
    MEPoint a, b;
    moving.ScreenToWorld({123, 321}, a);
    northUp.ScreenToWorld({123, 321}, b);
    // The rotation goes through an inexact quarter turn, so the ground positions are compared
    // within a millimetre, far below the 0.25 m of a pixel.
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST(MECameraTest, MovingCameraTurnsTheHeadingUp)
{
    MEViewParams p = Params(800, 480, 400.0f);
    p.heading = 0.0;  // east
    MEAerialMovingCamera camera(p);
    camera.Update();
    VTPoint ahead{}, right{};
    camera.WorldToScreen({10.0f, 0.0f}, ahead);
    camera.WorldToScreen({0.0f, -10.0f}, right);
    // At 2 pixels per metre, 10 m ahead is 20 rows above the centre row 240. Facing east, south is
    // on the right, so (0, -10) lands 20 columns right of 400.
    EXPECT_EQ(ahead.x, 400);
    EXPECT_EQ(ahead.y, 220);
    EXPECT_EQ(right.x, 420);
    EXPECT_EQ(right.y, 240);
}

TEST(MECameraTest, PerspectivePointOfInterestAndYonRow)
{
    struct Case {
        float screenWidth;
        float zoom;
    };
    // The visible width runs from 5 m to 2000 m. The point of interest must stay on row 320, two
    // thirds down the surface, at every one of these scales.
    const Case cases[] = {{400.0f, 1.0f}, {100.0f, 1.0f}, {2000.0f, 1.0f}, {400.0f, 8.0f}, {5.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        MEViewParams p = Params(800, 480, c.screenWidth, c.zoom);
        p.pointOfInterest = {12.0f, 34.0f};
        p.heading = 0.7;
        MEPerspectiveCamera camera(p);
        EXPECT_TRUE(camera.Update());
        VTPoint s{};
        // Asserted rather than expected, since the coordinates mean nothing when the projection
        // fails.
        ASSERT_TRUE(camera.WorldToScreen(p.pointOfInterest, s));
        EXPECT_EQ(s.x, 400);
        EXPECT_EQ(s.y, 320);
        // The thumbnail's part ends no higher than the 32 sky rows and no lower than the surface.
        EXPECT_GE(p.screenYonY, 32);
        EXPECT_LE(p.screenYonY, 480);
        EXPECT_TRUE(p.doPolygonRender);
        // The ground under the bottom centre lies on the near line.
        MEPoint bottom;
        camera.ScreenToWorld({400, 480}, bottom);
        VTPoint back{};
        ASSERT_TRUE(camera.WorldToScreen(bottom, back));
        // Row 480 is the lower edge, one past the last row. Going to the ground and back rounds to
        // whole pixels, hence the tolerance of one.
        EXPECT_NEAR(back.y, 480, 1);
    }
}

TEST(MECameraTest, PerspectivePointsBehindTheEyeAreNotVisible)
{
    MEViewParams p = Params(800, 480, 400.0f);
    p.heading = M_PI / 2;  // north
    MEPerspectiveCamera camera(p);
    camera.Update();
    VTPoint s{};
    EXPECT_FALSE(camera.WorldToScreen({0.0f, -1000.0f}, s));
    EXPECT_EQ(camera.GetScaleAt({0.0f, -1000.0f}), 0.0f);
    // Both ends lie behind the eye, so no part of the segment is left to draw.
    const MEPoint behind[2] = {{-5.0f, -1000.0f}, {5.0f, -900.0f}};
    VTPoint segment[2];
    EXPECT_FALSE(camera.SegmentToScreen(behind, segment));
}

TEST(MECameraTest, PerspectiveQuadClipsAgainstTheNearLine)
{
    MEViewParams p = Params(800, 480, 400.0f);
    p.heading = M_PI / 2;  // north: depth grows with y
    MEPerspectiveCamera camera(p);
    camera.Update();
    // The near distance is measured from the eye, which stands 240 m south of the point of
    // interest at y = 0; this turns it into a world y.
    const double nearY = camera.GetNearDistance() + (0.0 - 240.0);  // eye at y = -240
    const float front = static_cast<float>(nearY + 50.0);
    const float back = static_cast<float>(nearY - 50.0);
    struct Case {
        const char* what;
        float y[4];  // P0, P1, P2, P3 (x is -10, 10, -10, 10)
        int points;
    };
    // The points are in strip order, so the outline runs P0, P1, P3, P2. One corner behind leaves
    // three plus two crossings, which makes 5, the size of the output array. Two neighbours behind
    // leave 4 points and three corners behind leave 3. P0 and P3, or P1 and P2, are opposite
    // corners, and for those the quad yields nothing.
    const Case cases[] = {
        {"all in front", {front, front, front + 20, front + 20}, 4},
        {"P0 behind", {back, front, front, front}, 5},
        {"P3 behind", {front, front, front, back}, 5},
        {"P0 and P1 behind", {back, back, front, front}, 4},
        {"three behind", {front, back, back, back}, 3},
        {"P0 and P3 behind", {back, front, front, back}, 0},
        {"P1 and P2 behind", {front, back, back, front}, 0},
        {"all behind", {back, back, back, back}, 0},
    };
    const float xs[4] = {-10.0f, 10.0f, -10.0f, 10.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MEPoint quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = {xs[i], c.y[i]};
        VTPoint screen[5];
        const int n = camera.QuadToScreen(quad, screen);
        EXPECT_EQ(n, c.points);
        for (int i = 0; i < n; ++i)
            EXPECT_LE(screen[i].y, 481) << i;  // no point of the strip lies below the near line
    }
}

TEST(MECameraTest, PerspectivePolygonInsertsCrossings)
{
    MEViewParams p = Params(800, 480, 400.0f);
    p.heading = M_PI / 2;
    MEPerspectiveCamera camera(p);
    camera.Update();
    const float nearY = static_cast<float>(camera.GetNearDistance() - 240.0);
    // Unlike the quad, the ring is given in outline order. Its first two points lie 20 m behind
    // the near line and the other two 20 m in front.
    const MEPoint ring[4] = {{-10.0f, nearY - 20}, {10.0f, nearY - 20}, {10.0f, nearY + 20}, {-10.0f, nearY + 20}};
    VTPoint screen[8];
    EXPECT_EQ(camera.PolygonToScreen(ring, 4, screen), 4);  // two in front, two crossings
    // With a count of 2 only the two points behind the line are passed, so nothing remains.
    EXPECT_EQ(camera.PolygonToScreen(ring, 2, screen), 0);
}

TEST(MEViewTest, ZoomAndScreenWidthRescaleThePan)
{
    MEView view;
    // A new view has screen width 1 and zoom 1, so doubling the zoom doubles both offsets.
    view.SetOffsets(10.0f, -4.0f);
    view.SetZoom(2.0f);
    EXPECT_EQ(view.GetParams().rightPercent, 20.0f);
    EXPECT_EQ(view.GetParams().upPercent, -8.0f);
    view.SetScreenWidth(100.0f);  // from 1 to 100 m
    // 20 * 1 / 100; the factor 1 / 100 is not exact in a float, hence the tolerance.
    EXPECT_NEAR(view.GetParams().rightPercent, 0.2f, 1e-6);
    view.SetZoom(0.0f);
    // Going to zoom 0 multiplied the offsets by 0, so they are set again to show that leaving zoom
    // 0 does not change them.
    view.SetOffsets(5.0f, 5.0f);
    view.SetZoom(3.0f);  // from zoom 0: only stored
    EXPECT_EQ(view.GetParams().rightPercent, 5.0f);
    EXPECT_EQ(view.GetParams().zoom, 3.0f);
    view.SetViewMode(2);
    EXPECT_EQ(view.GetSkyHeight(), 32);
    view.SetViewMode(0);
    EXPECT_EQ(view.GetViewMode(), MEView::VIEW_AERIAL_FIXED_SET);
    // An unknown mode has to leave both the camera and the stored mode alone.
    view.SetViewMode(7);
    EXPECT_EQ(view.GetViewMode(), MEView::VIEW_AERIAL_FIXED_SET);
}

}  // namespace
