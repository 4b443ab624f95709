#include "NRVUtilities/MovingAverage.hpp"

#include <cmath>
#include <numbers>

int MovingAverage::Add(double sample)
{
    if (m_storage != nullptr && m_capacity > 0 && m_count >= m_capacity)
        m_sum -= m_storage[m_oldest];
    int stored = CircularBuffer::Add(sample);
    if (stored)
        m_sum += sample;
    return stored;
}

int MovingAverage::RemoveAt(std::uint32_t index)
{
    if (m_storage == nullptr || index >= m_count)
        return 0;
    m_sum -= m_storage[index];
    return CircularBuffer::RemoveAt(index);
}

int MovingAverage::Clear()
{
    m_sum = 0.0;
    return CircularBuffer::Clear();
}

int MovingAverage::Replace(std::uint32_t index, double sample)
{
    double old = 0.0;
    if (!GetAt(index, old))
        return 0;
    m_sum += sample - old;
    return CircularBuffer::SetAt(index, sample);
}

double MovingAverage::Average() const
{
    if (m_count == 0)
        return 0.0;
    return m_sum / m_count;
}

float MovingAverage::AverageAngle() const
{
    constexpr double kToRadians = std::numbers::pi / 180.0;
    double sumSin = 0.0;
    double sumCos = 0.0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        double v = 0.0;
        if (GetAt(i, v)) {
            sumSin += std::sin(v * kToRadians);
            sumCos += std::cos(v * kToRadians);
        }
    }
    float angle = static_cast<float>(std::atan2(sumSin, sumCos) / kToRadians);
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

double MovingAverage::Minimum() const
{
    double result = 0.0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        double v = 0.0;
        if (GetAt(i, v) && (i == 0 || v < result))
            result = v;
    }
    return result;
}

double MovingAverage::Maximum() const
{
    double result = 0.0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        double v = 0.0;
        if (GetAt(i, v) && (i == 0 || v > result))
            result = v;
    }
    return result;
}
