#pragma once

#include <cstdint>

// Text numbers of the language files that the firmware's code draws. The
// build refuses a language 1 source that lacks one of them.
constexpr std::uint16_t kTxtSecondaryDisplay = 8;
constexpr std::uint16_t kTxtSecondaryDisplay130 = 9;
constexpr std::uint16_t kTxtSecondaryDisplay131 = 10;
constexpr std::uint16_t kTxtCalibrationFailed = 203;
constexpr std::uint16_t kTxtCalibrationDone = 204;
