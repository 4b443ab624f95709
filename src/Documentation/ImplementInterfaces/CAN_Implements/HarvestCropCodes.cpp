/*
 * Translates crop numbers in both directions by table lookup; the tables are constants, so calls
 * share no changing state. The controller's direction indexes a full table and gives no value for
 * a code past its end. The display's direction indexes a table merged at compile time from a dense
 * run of ids and a list of scattered ones.
 */
#include "CAN_Implements/HarvestCropCodes.hpp"

#include <array>

namespace HarvestCropCodes {
namespace {

constexpr std::array<std::uint8_t, CONTROLLER_CODES> kControllerToDisplay = {
    0,  1,  2,  5,  6,  3,  7,  8,  9,  10, 11, 4,  12, 13, 14, 15, 16, 17, 18, 19,
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 46, 45, 44, 42, 43, 41, 40, 47, 38,
    37, 36, 39, 34, 33, 35, 31, 32, 48, 67, 68, 74, 78, 84, 85, 91, 100, 149,
};

constexpr std::array<std::uint8_t, 49> kFirstDisplayIds = {
    0,  1,  2,  5,  11, 3,  4,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 46, 47, 44, 43, 45, 41, 40, 39, 42, 37, 36, 34, 35, 33, 32, 31, 38, 48,
};

struct LaterId {
    std::uint8_t displayId;
    std::uint8_t controllerCode;
};
constexpr LaterId kLaterDisplayIds[] = {
    {66, 48}, {67, 49}, {68, 50}, {74, 51}, {78, 52}, {84, 53}, {85, 54}, {91, 55}, {100, 56}, {149, 57},
};

constexpr std::array<std::uint8_t, DISPLAY_IDS> BuildDisplayToController()
{
    // The empty braces zero the table, so ids in neither list yield 0: display 49 gives 0, while
    // 66 gives 48.
    std::array<std::uint8_t, DISPLAY_IDS> table{};
    for (std::size_t i = 0; i < kFirstDisplayIds.size(); ++i)
        table[i] = kFirstDisplayIds[i];
    for (const LaterId& later : kLaterDisplayIds)
        table[later.displayId] = later.controllerCode;
    return table;
}

constexpr std::array<std::uint8_t, DISPLAY_IDS> kDisplayToController = BuildDisplayToController();

} // namespace

std::optional<std::uint16_t> ControllerToDisplay(std::uint16_t controllerCode)
{
    if (controllerCode >= kControllerToDisplay.size())
        return std::nullopt;
    return kControllerToDisplay[controllerCode];
}

std::uint16_t DisplayToController(std::uint16_t displayId)
{
    // A result of 0 is ambiguous, as display id 0 also maps to 0.
    return displayId < kDisplayToController.size() ? kDisplayToController[displayId] : 0;
}

} // namespace HarvestCropCodes
