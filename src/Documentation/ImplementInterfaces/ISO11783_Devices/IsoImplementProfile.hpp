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

// ISO 11783-1 device classes the display tells apart, and the function of a
// tractor among the non-specific systems.
enum IsoDeviceClass : std::uint8_t {
    ISO_CLASS_NON_SPECIFIC = 0,
    ISO_CLASS_PLANTERS_SEEDERS = 4,
    ISO_CLASS_FERTILIZERS = 5,
    ISO_CLASS_SPRAYERS = 6,
};
constexpr std::uint8_t ISO_FUNCTION_TRACTOR = 134;

// The profile a working set gets from its NAME's device class and function;
// false for a non-specific system that is not a tractor, which is not taken.
bool ClassifyWorkingSet(std::uint8_t deviceClass, std::uint8_t function, IsoImplementProfile& profile);
// Planters, sprayers and fertilizers: at most one of them is in use.
bool IsControllableImplementType(std::int32_t typeCode);
