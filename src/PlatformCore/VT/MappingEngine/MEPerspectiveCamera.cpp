#include "MappingEngine/MEPerspectiveCamera.hpp"

#include <cmath>

MEPerspectiveCamera::Ground MEPerspectiveCamera::ToGround(const MEPoint& world) const
{
    const double dx = static_cast<double>(world.x) - m_eyeX;
    const double dy = static_cast<double>(world.y) - m_eyeY;
    return {m_cos * dx + m_sin * dy, m_sin * dx - m_cos * dy};
}

VTPoint MEPerspectiveCamera::Project(const Ground& ground) const
{
    return {METruncate(m_offsetX + m_scale * m_depthScale * ground.lateral / ground.depth),
            METruncate(m_offsetY + m_scale * m_heightTerm / ground.depth)};
}

VTPoint MEPerspectiveCamera::Crossing(const Ground& a, const Ground& b) const
{
    const double lateral = a.lateral + (b.lateral - a.lateral) / (b.depth - a.depth) * (m_near - a.depth);
    return Project({m_near, lateral});
}

bool MEPerspectiveCamera::WorldToScreen(const MEPoint& world, VTPoint& screen) const
{
    const Ground ground = ToGround(world);
    if (ground.depth <= 0.0)
        return false;
    screen = Project(ground);
    return true;
}

bool MEPerspectiveCamera::ScreenToWorld(const VTPoint& screen, MEPoint& world) const
{
    const double c = (static_cast<double>(screen.x) - m_offsetX) / m_scale;
    double e = (static_cast<double>(screen.y) - m_offsetY) / m_scale;
    if (e <= 0.0)
        e = m_near;
    const double depth = m_heightTerm / e;
    const double lateral = c * depth / m_depthScale;
    world.x = static_cast<float>(m_eyeX + m_cos * depth + m_sin * lateral);
    world.y = static_cast<float>(m_eyeY + m_sin * depth - m_cos * lateral);
    return true;
}

float MEPerspectiveCamera::GetScaleAt(const MEPoint& world) const
{
    const double depth = ToGround(world).depth;
    if (depth <= 0.0)
        return 0.0f;
    return static_cast<float>(m_scale * m_depthScale / depth);
}

bool MEPerspectiveCamera::SegmentToScreen(const MEPoint world[2], VTPoint screen[2]) const
{
    Ground a = ToGround(world[0]);
    Ground b = ToGround(world[1]);
    const bool aBehind = a.depth < m_near;
    const bool bBehind = b.depth < m_near;
    if (aBehind && bBehind)
        return false;
    if (aBehind)
        a = {m_near, a.lateral + (b.lateral - a.lateral) / (b.depth - a.depth) * (m_near - a.depth)};
    else if (bBehind)
        b = {m_near, b.lateral + (a.lateral - b.lateral) / (a.depth - b.depth) * (m_near - b.depth)};
    screen[0] = Project(a);
    screen[1] = Project(b);
    return true;
}

int MEPerspectiveCamera::QuadToScreen(const MEPoint world[4], VTPoint screen[5]) const
{
    Ground g[4];
    unsigned behind = 0;
    for (int i = 0; i < 4; ++i) {
        g[i] = ToGround(world[i]);
        if (g[i].depth < m_near)
            behind |= 1u << i;
    }
    auto P = [&](int i) { return Project(g[i]); };
    auto I = [&](int a, int b) { return Crossing(g[a], g[b]); };
    auto Out = [&](std::initializer_list<VTPoint> points) {
        int n = 0;
        for (const VTPoint& p : points)
            screen[n++] = p;
        return n;
    };
    switch (behind) {
    case 0x0: return Out({P(0), P(1), P(2), P(3)});
    case 0x1: return Out({I(0, 1), P(1), I(0, 2), P(3), P(2)});
    case 0x2: return Out({P(0), I(0, 1), P(2), I(1, 3), P(3)});
    case 0x4: return Out({P(0), P(1), I(0, 2), P(3), I(2, 3)});
    case 0x8: return Out({P(0), P(1), P(2), I(1, 3), I(2, 3)});
    case 0x3: return Out({I(0, 2), I(1, 3), P(2), P(3)});
    case 0x5: return Out({I(0, 1), P(1), I(2, 3), P(3)});
    case 0xA: return Out({P(0), I(0, 1), P(2), I(2, 3)});
    case 0xC: return Out({P(0), P(1), I(0, 2), I(1, 3)});
    // Three behind: the visible corner and the crossings on its two edges.
    case 0xE: return Out({P(0), I(0, 1), I(0, 2)});
    case 0xD: return Out({P(1), I(1, 0), I(1, 3)});
    case 0xB: return Out({P(2), I(2, 0), I(2, 3)});
    case 0x7: return Out({P(3), I(3, 1), I(3, 2)});
    default: return 0;  // all four, or two opposite corners
    }
}

int MEPerspectiveCamera::PolygonToScreen(const MEPoint* world, int count, VTPoint* screen) const
{
    if (count < 3)
        return 0;
    bool anyInFront = false;
    for (int i = 0; i < count && !anyInFront; ++i)
        anyInFront = ToGround(world[i]).depth >= m_near;
    if (!anyInFront)
        return 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Ground current = ToGround(world[i]);
        const Ground next = ToGround(world[(i + 1) % count]);
        const bool currentBehind = current.depth < m_near;
        if (!currentBehind)
            screen[n++] = Project(current);
        if (currentBehind != (next.depth < m_near))
            screen[n++] = Crossing(current, next);
    }
    return n;
}

float MEPerspectiveCamera::DepthOffset(float d) const
{
    const double f = m_depthScale;
    return static_cast<float>(f * (std::sqrt(d / (m_view.screenWidth * f) + 1.0) - 1.0));
}

std::int32_t MEPerspectiveCamera::ComputeYonRow() const
{
    const double distance = m_near + kShapeDepth;
    const MEPoint far{static_cast<float>(m_eyeX + distance * m_cos), static_cast<float>(m_eyeY + distance * m_sin)};
    VTPoint screen{0, m_view.surfaceHeight};
    WorldToScreen(far, screen);
    if (screen.y < kSkyRows)
        return kSkyRows;
    if (screen.y > m_view.surfaceHeight)
        return m_view.surfaceHeight;
    return screen.y;
}

bool MEPerspectiveCamera::Update()
{
    m_near = 0.5;
    const std::int32_t w = m_view.surfaceWidth;
    const std::int32_t h = m_view.surfaceHeight;
    m_scale = static_cast<float>(w) * m_view.zoom / m_view.screenWidth;
    m_sin = std::sin(m_view.heading);
    m_cos = std::cos(m_view.heading);
    m_sinBack = std::sin(-m_view.heading);
    m_cosBack = std::cos(-m_view.heading);
    m_depthScale = (m_view.screenWidth / m_view.zoom) * static_cast<float>(h) / static_cast<float>(w);
    m_eyeX = m_view.pointOfInterest.x + m_view.rightPercent * 0.01 * m_view.screenWidth - m_depthScale * m_cos;
    m_eyeY = m_view.pointOfInterest.y + m_view.upPercent * 0.01 * m_view.screenWidth - m_depthScale * m_sin;
    m_heightFactor = static_cast<float>(h) * 0.6666667f / m_scale;
    m_heightTerm = m_heightFactor * m_depthScale;
    m_offsetX = static_cast<float>((w + 1) * 0.5);
    m_offsetY = 0.5f;

    MEPoint bottom;
    ScreenToWorld({w / 2, h}, bottom);
    m_near = std::hypot(bottom.x - m_eyeX, bottom.y - m_eyeY);

    const VTPoint corners[4] = {{0, kSkyRows}, {w, kSkyRows}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i)
        ScreenToWorld(corners[i], m_view.visibleCorners[i]);
    const std::int32_t yon = ComputeYonRow();
    const VTPoint clip[4] = {{0, yon}, {w, yon}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i)
        ScreenToWorld(clip[i], m_view.clipQuad[i]);
    m_view.screenYonY = yon;
    m_view.doPolygonRender = true;
    return true;
}
