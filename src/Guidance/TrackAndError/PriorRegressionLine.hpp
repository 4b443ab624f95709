#pragma once

#include <cstdint>

// The ends and point count of the straight segment of a recorded curve that
// was closed last, so that the next segment can be joined to it midway.
class PriorRegressionLine {
public:
    PriorRegressionLine() = default;
    virtual ~PriorRegressionLine() = default;
    PriorRegressionLine(const PriorRegressionLine&) = default;
    PriorRegressionLine& operator=(const PriorRegressionLine&) = default;

    virtual void Clear();
    // The count and both ends of another line (the active line as it closes).
    void CopyFrom(const PriorRegressionLine& other);

    std::uint32_t GetPointCount() const { return pointCount; }
    double GetStartX() const { return startX; }
    double GetEndX() const { return endX; }
    double GetStartY() const { return startY; }
    double GetEndY() const { return endY; }
    void SetStartX(double value) { startX = value; }
    void SetEndX(double value) { endX = value; }
    void SetStartY(double value) { startY = value; }
    void SetEndY(double value) { endY = value; }

protected:
    std::uint32_t pointCount = 0;
    double startX = 0.0;
    double endX = 0.0;
    double startY = 0.0;
    double endY = 0.0;
};
