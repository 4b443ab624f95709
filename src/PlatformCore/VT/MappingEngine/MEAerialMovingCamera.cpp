/*
 * Rotates map points about the point of interest so that the heading runs up the surface, then
 * scales and shifts them into pixels, and reverses those steps for the way back. Both directions
 * read values cached by Update, which must run again after the view changes.
 */
#include "MappingEngine/MEAerialMovingCamera.hpp"

#include <cmath>
#include <numbers>

bool MEAerialMovingCamera::WorldToScreen(const MEPoint& world, VTPoint& screen) const
{
    const double dx = world.x - m_view.pointOfInterest.x;
    const double dy = world.y - m_view.pointOfInterest.y;
    // Heading 0 sends east up the screen; at pi / 2 north is up and x grows with dx.
    screen.x = METruncate(m_offsetX + m_scale * (dx * m_sin - dy * m_cos));
    screen.y = METruncate(m_offsetY - m_scale * (dx * m_cos + dy * m_sin));
    return true;
}

bool MEAerialMovingCamera::ScreenToWorld(const VTPoint& screen, MEPoint& world) const
{
    const float c = (static_cast<float>(screen.x) - m_offsetX) / m_scale;
    const float e = (m_offsetY - static_cast<float>(screen.y)) / m_scale;
    // cos(2 pi - h) = cos h and -sin(2 pi - h) = sin h.
    world.x = static_cast<float>(m_view.pointOfInterest.x + e * m_cosBack - c * m_sinBack);
    world.y = static_cast<float>(m_view.pointOfInterest.y - e * m_sinBack - c * m_cosBack);
    return true;
}

bool MEAerialMovingCamera::Update()
{
    UpdateAerialTransform();
    const double h = m_view.heading;
    m_sin = std::sin(h);
    m_cos = std::cos(h);
    m_sinBack = std::sin(2.0 * std::numbers::pi - h);
    m_cosBack = std::cos(2.0 * std::numbers::pi - h);
    // Needs the new sines and cosines, since it projects the surface corners through
    // ScreenToWorld.
    return FinishAerialUpdate();
}
