#pragma once

#include <cstdint>
#include <string>

// How a working set is turned into an implement, from its NAME: what the
// implement is called and how often it is logged and controlled, the product
// form its functions start with, the values its rate elements are created
// with, and whether the description is built into sections and meters at
// all (a tractor is only recorded) and checked for section control.
struct IsoImplementProfile {
    std::string name = "ISO-Implement";
    std::int32_t typeCode = 0;
    std::uint32_t logFrequency = 1;
    std::uint32_t controlFrequency = 1;
    std::int32_t productForm = 0;
    double elementMaximum = 32000.0;
    double elementResolution = 1.0;
    double rateLatencyMs = 0.0;
    bool build = true;
    bool sectionControl = false;
};
