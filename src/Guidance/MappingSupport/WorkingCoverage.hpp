#pragma once

#include <cstdint>
#include <vector>

// Thins the coverage points of one pass: a repeated point is skipped, and
// while the machine goes straight with unchanged sections the last point is
// moved instead of a new one being added. Driving in reverse adds every point.
class WorkingCoverage {
public:
    enum Decision : std::int32_t { Add = 0, Skip = 1, Extend = 2 };

    virtual ~WorkingCoverage() = default;

    Decision Decide(float x, float y, const std::vector<float>& sectionValues);
    void SetReversing(bool reversing);
    void Reset();

private:
    std::int32_t m_state = 0;  // 0 no point, 1 anchor only, 2 anchor and direction
    std::uint32_t m_sectionMask = 0;
    float m_anchorX = 0.0f;
    float m_anchorY = 0.0f;
    float m_directionX = 0.0f;
    float m_directionY = 0.0f;
    bool m_reversing = false;
};
