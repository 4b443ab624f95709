#pragma once

#include <cstdint>

#include "BoomSectionControl/BscPoint.hpp"

// One boom section as section control sees it: the implement's state of it,
// what section control commands, and its line across the ground at three
// moments. The previous and current ends bound the ground swept since the
// last position update; the look-ahead ends are the line that is judged.
class BscSection {
public:
    BscSection() = default;
    BscSection(const BscSection&) = default;
    BscSection& operator=(const BscSection&) = default;
    virtual ~BscSection() = default;

    std::uint32_t sectionId = 0;
    std::uint8_t armed = 0;
    std::uint8_t applying = 0;
    // 0 while map-based rate control prescribes no product for the section.
    std::uint8_t enabled = 1;
    std::uint8_t commanded = 0;
    // Lateral position of the section's centre, positive to the right, and
    // its width, both in inches.
    double location = 0.0;
    double width = 0.0;
    BscPoint previousLeft;
    BscPoint previousRight;
    BscPoint currentLeft;
    BscPoint currentRight;
    BscPoint lookAheadLeft;
    BscPoint lookAheadRight;
};
