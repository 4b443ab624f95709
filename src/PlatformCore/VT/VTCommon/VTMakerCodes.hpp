#pragma once

#include <array>
#include <cstdint>

// ISO 11783 manufacturer codes that the terminal treats as its own maker's.
// The first is the code the network settings give the display's own NAMEs;
// the second and the implement family's two codes are values of ours, kept
// here so the terminal and the object pools agree on them.
constexpr std::array<std::uint32_t, 2> kVTMakerManufacturerCodes{33, 2046};
constexpr std::array<std::uint32_t, 2> kVTImplementFamilyManufacturerCodes{2044, 2045};
// NAME function of the implement family's nodes the pools treat specially.
constexpr std::uint32_t kVTImplementFamilyFunction = 16;  // steering controller
