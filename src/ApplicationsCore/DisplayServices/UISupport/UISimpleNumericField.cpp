#include "UISupport/UISimpleNumericField.hpp"

#include <climits>
#include <cmath>

UISimpleNumericField::UISimpleNumericField(std::uint16_t objectId, std::uint8_t decimals, std::int32_t offset)
    : UIAppField(objectId), m_numeric(decimals, 0.0, offset)
{
}

int UISimpleNumericField::GetRoundedValue() const
{
    const double rounded = m_value < 0 ? m_value - 0.5 : m_value + 0.5;
    if (std::isnan(rounded))
        return 0;
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

void UISimpleNumericField::Show(double value)
{
    m_value = value;
    Draw(UINumericValue(m_numeric.GetDecimals(), value, m_numeric.GetOffset()));
    m_drawn = true;
}
