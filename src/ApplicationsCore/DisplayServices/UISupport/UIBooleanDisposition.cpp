#include "UISupport/UIBooleanDisposition.hpp"

void UIBooleanDisposition::SetValue(bool value)
{
    if (m_applied && value == m_lastValue)
        return;
    m_applied = true;
    m_lastValue = value;
    List(value).Apply();
}
