#include "UISupport/UIIntegerDisposition.hpp"

bool UIIntegerDisposition::SetValue(std::int32_t value)
{
    if (m_applied && value == m_lastValue)
        return true;
    const auto it = m_lists.find(value);
    if (it != m_lists.end()) {
        m_applied = true;
        m_lastValue = value;
        it->second.Apply();
        return true;
    }
    if (m_hasDefault && m_defaultValue != value)
        return SetValue(m_defaultValue);
    m_applied = false;
    return false;
}

bool UIIntegerDisposition::GetValue(std::int32_t& value) const
{
    value = m_lastValue;
    return m_applied;
}
