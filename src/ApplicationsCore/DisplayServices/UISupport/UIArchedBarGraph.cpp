#include "UISupport/UIArchedBarGraph.hpp"

#include <algorithm>

#include "UISupport/UIManager.hpp"

namespace {

using BarGraph = kx3::PoolObject<kx3::VTType::ArchedBarGraph>;

}  // namespace

UIArchedBarGraph::UIArchedBarGraph(UIHandlerRouter& router, std::uint16_t objectId, std::uint16_t firstLimit,
                                   std::uint16_t secondLimit, std::uint16_t value, std::uint16_t targetValue)
    : UIAppField(objectId),
      m_router(router),
      m_minimum(std::min(firstLimit, secondLimit)),
      m_maximum(std::max(firstLimit, secondLimit))
{
    const auto middleIfOutside = [this](std::uint16_t v) {
        return v < m_minimum || v > m_maximum ? static_cast<std::uint16_t>((m_minimum + m_maximum) / 2) : v;
    };
    m_value = middleIfOutside(value);
    m_target = middleIfOutside(targetValue);
    const BarGraph graph{objectId};
    UIManager::ChangeArchedBarGraphMinValue(graph, m_minimum);
    UIManager::ChangeArchedBarGraphMaxValue(graph, m_maximum);
    UIManager::ChangeArchedBarGraphValue(objectId, m_value);
    UIManager::ChangeArchedBarGraphTargetValue(graph, m_target);
}

std::uint16_t UIArchedBarGraph::Limited(std::uint16_t value) const
{
    return std::clamp(value, m_minimum, m_maximum);
}

void UIArchedBarGraph::SetValue(std::uint16_t value)
{
    if (value == m_value)
        return;
    m_value = Limited(value);
    UIManager::ChangeArchedBarGraphValue(GetObjectId(), m_value);
}

void UIArchedBarGraph::SetTargetValue(std::uint16_t value)
{
    if (value == m_target)
        return;
    m_target = Limited(value);
    UIManager::ChangeArchedBarGraphTargetValue(BarGraph{GetObjectId()}, m_target);
}
