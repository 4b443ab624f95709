#include "UISupport/UINumericValue.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Written out rather than computed: every scale is the value nearest the
// decimal fraction, whatever rounding mode the calling thread runs in (the
// program's threads round toward zero, which would make 0.1 a float just
// below it and the terminal show 15.0 as 14.9).
constexpr double kScales[UINumericValue::kMaxDecimals + 1] = {1.0,    0.1,     0.01,     0.001,
                                                              0.0001, 0.00001, 0.000001, 0.0000001};
constexpr float kFloatScales[UINumericValue::kMaxDecimals + 1] = {1.0f,    0.1f,     0.01f,     0.001f,
                                                                  0.0001f, 0.00001f, 0.000001f, 0.0000001f};

}  // namespace

UINumericValue::UINumericValue() { SetValue(0.0); }

UINumericValue::UINumericValue(std::uint8_t decimals, double value, std::int32_t offset)
    : m_decimals(std::min(decimals, kMaxDecimals)), m_offset(offset)
{
    SetValue(value);
}

void UINumericValue::SetScale()
{
    m_scaleDouble = kScales[std::min(m_decimals, kMaxDecimals)];
    m_scale = kFloatScales[std::min(m_decimals, kMaxDecimals)];
}

std::uint32_t UINumericValue::SetValue(double value)
{
    SetScale();
    m_raw = ToRawValue(value);
    return m_raw;
}

std::uint32_t UINumericValue::ToRawValue(double value) const
{
    const double raw = value / m_scaleDouble + 0.5 - static_cast<double>(m_offset);
    // Converting a negative, NaN or too large double to an unsigned integer
    // is undefined: the terminal would show whatever the conversion gave.
    if (std::isnan(raw) || raw <= 0.0)
        return 0;
    if (raw >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(raw);
}

double UINumericValue::FromRawValue(std::uint32_t raw) const
{
    return (static_cast<double>(m_offset) + static_cast<double>(raw)) * m_scaleDouble;
}

void UINumericValue::SetDecimals(std::uint8_t decimals) { m_decimals = std::min(decimals, kMaxDecimals); }

bool UINumericValue::operator==(const UINumericValue& other) const
{
    return m_decimals == other.m_decimals && m_offset == other.m_offset && m_raw == other.m_raw &&
           m_scale == other.m_scale && m_scaleDouble == other.m_scaleDouble;
}
