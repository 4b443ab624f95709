#include "MappingEngine/MEFixedAerialCamera.hpp"

bool MEFixedAerialCamera::WorldToScreen(const MEPoint& world, VTPoint& screen) const
{
    // Whole pixels of distance first, then the offset: points a whole number
    // of pixels apart stay exactly that far apart on the screen.
    const float dx = static_cast<float>(METruncate((world.x - m_reference.x) * m_scale));
    const float dy = static_cast<float>(METruncate((world.y - m_reference.y) * m_scale));
    screen.x = METruncate(dx + m_offsetX);
    screen.y = METruncate(m_offsetY - dy);
    return true;
}

bool MEFixedAerialCamera::ScreenToWorld(const VTPoint& screen, MEPoint& world) const
{
    world.x = (static_cast<float>(screen.x) - m_offsetX) / m_scale + m_reference.x;
    world.y = (m_offsetY - static_cast<float>(screen.y)) / m_scale + m_reference.y;
    return true;
}

bool MEFixedAerialCamera::Update()
{
    UpdateAerialTransform();
    return FinishAerialUpdate();
}
