#include "UISupport/UIAllocateObjectId.hpp"

#include "UISupport/UITerminalEpoch.hpp"

std::uint16_t UIObjectIdCounter::Allocate()
{
    if (m_exhausted)
        return 0xFFFF;
    ++m_counter;
    if (m_counter >= kFirst && m_counter <= kLast)
        return m_counter;
    m_exhausted = true;
    return 0xFFFF;
}

std::uint16_t UIAllocateObjectId()
{
    static UITerminalKept<UIObjectIdCounter> s_counter;
    return s_counter.Get().Allocate();
}
