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

    std::uint32_t GetPointCount() const { return m_pointCount; }
    double GetStartX() const { return m_startX; }
    double GetEndX() const { return m_endX; }
    double GetStartY() const { return m_startY; }
    double GetEndY() const { return m_endY; }
    void SetStartX(double value) { m_startX = value; }
    void SetEndX(double value) { m_endX = value; }
    void SetStartY(double value) { m_startY = value; }
    void SetEndY(double value) { m_endY = value; }

protected:
    std::uint32_t m_pointCount = 0;
    double m_startX = 0.0;
    double m_endX = 0.0;
    double m_startY = 0.0;
    double m_endY = 0.0;
};
