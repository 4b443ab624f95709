/*
 * Sends a Meter's limits, value and needle colour to the terminal through UIManager and keeps a
 * copy of each. The constructor sends all four; after that a setter sends a value or colour only
 * when it differs from the copy kept.
 */
#include "UISupport/UIMeter.hpp"

#include <algorithm>

#include "UISupport/UIManager.hpp"

namespace {

using Meter = kx3::PoolObject<kx3::VTType::Meter>;

}  // namespace

// m_value is derived from m_minimum and m_maximum, so those must stay declared before it. Limits
// 100 and 20 with value 150 give 20 to 100 and a start at (20 + 100) / 2 = 60.
UIMeter::UIMeter(UIHandlerRouter& router, std::uint16_t objectId, std::uint16_t firstLimit, std::uint16_t secondLimit,
                 std::uint16_t value, std::uint16_t needleColour)
    : UIAppField(objectId),
      m_router(router),
      m_minimum(std::min(firstLimit, secondLimit)),
      m_maximum(std::max(firstLimit, secondLimit)),
      m_value(value < m_minimum || value > m_maximum ? static_cast<std::uint16_t>((m_minimum + m_maximum) / 2) : value),
      m_needleColour(needleColour)
{
    const Meter meter{objectId};
    UIManager::ChangeMeterMinValue(meter, m_minimum);
    UIManager::ChangeMeterMaxValue(meter, m_maximum);
    UIManager::ChangeMeterValue(objectId, m_value);
    UIManager::ChangeMeterNeedleColour(meter, m_needleColour);
}

void UIMeter::SetValue(std::uint16_t value)
{
    if (value == m_value)
        return;
    m_value = value;
    UIManager::ChangeMeterValue(GetObjectId(), value);
}

void UIMeter::SetNeedleColour(std::uint16_t colour)
{
    if (colour == m_needleColour)
        return;
    m_needleColour = colour;
    UIManager::ChangeMeterNeedleColour(Meter{GetObjectId()}, colour & 0xFF);
}
