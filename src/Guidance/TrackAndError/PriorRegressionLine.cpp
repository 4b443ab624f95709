#include "TrackAndError/PriorRegressionLine.hpp"

void PriorRegressionLine::Clear()
{
    m_pointCount = 0;
    m_startX = 0.0;
    m_endX = 0.0;
    m_startY = 0.0;
    m_endY = 0.0;
}

void PriorRegressionLine::CopyFrom(const PriorRegressionLine& other)
{
    m_pointCount = other.m_pointCount;
    m_startX = other.m_startX;
    m_endX = other.m_endX;
    m_startY = other.m_startY;
    m_endY = other.m_endY;
}
