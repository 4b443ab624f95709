#pragma once

#include <cstdint>
#include <optional>

// The harvest monitor controller and the display number crops differently.
// The controller's codes 0 to 57 each have a display crop; of the display's
// ids 0 to 149 only some have a controller code, the rest (and anything
// beyond) go out as 0. A forage harvester calls the display's crop 48 by
// another id: its machine substitutes that itself.
namespace HarvestCropCodes {

inline constexpr std::uint16_t CONTROLLER_CODES = 58;
inline constexpr std::uint16_t DISPLAY_IDS = 150;

// No value for a code the controller should not have sent.
std::optional<std::uint16_t> ControllerToDisplay(std::uint16_t controllerCode);
std::uint16_t DisplayToController(std::uint16_t displayId);

} // namespace HarvestCropCodes
