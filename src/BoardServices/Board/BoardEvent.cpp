#include "Board/BoardEvent.hpp"

#include <cstring>

#include "Board/SimDevice.hpp"

bool BoardEvent::Create(const char* name)
{
    Close();
    if (name == nullptr || name[0] == '\0')
        return false;
    m_name = name;
    m_open = true;
    return true;
}

bool BoardEvent::Set()
{
    if (!m_open)
        return false;
    // The backlight driver is the one listener among the board's drivers.
    if (m_name == "BackLightLevelChangeEvent")
        BoardBacklightLevelChangeEvent();
    return true;
}

void BoardEvent::Close()
{
    m_open = false;
    m_name.clear();
}
