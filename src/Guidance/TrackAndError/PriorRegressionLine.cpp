#include "TrackAndError/PriorRegressionLine.hpp"

void PriorRegressionLine::Clear()
{
    pointCount = 0;
    startX = 0.0;
    endX = 0.0;
    startY = 0.0;
    endY = 0.0;
}

void PriorRegressionLine::CopyFrom(const PriorRegressionLine& other)
{
    pointCount = other.pointCount;
    startX = other.startX;
    endX = other.endX;
    startY = other.startY;
    endY = other.endY;
}
