#pragma once

#include <cstdint>
#include <string>

// One run-time string variable per unit label text, showing it in round
// brackets; every numeric field with that label points its label output
// string at it. User interface task only.
class UIUnitLabelPool {
public:
    // 0 for an empty label (nothing is created); the variable of the label,
    // created on first use. 0xFFFF when no variable could be had, which
    // stays the label's id.
    static std::uint16_t GetLabelObjectId(const std::string& label);
    // Gives every label's variable back to the string-variable pool.
    static void ReleaseAll();
};
