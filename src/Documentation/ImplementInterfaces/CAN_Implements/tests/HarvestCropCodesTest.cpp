#include "CAN_Implements/HarvestCropCodes.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace HarvestCropCodes;

TEST(HarvestCropCodes, EachControllerCodeComesBackFromItsDisplayCrop)
{
    // The two directions are separate tables: each must undo the other.
    std::set<std::uint16_t> displayIds;
    for (std::uint16_t code = 0; code < CONTROLLER_CODES; ++code) {
        SCOPED_TRACE(code);
        const std::optional<std::uint16_t> display = ControllerToDisplay(code);
        ASSERT_TRUE(display.has_value());
        EXPECT_LT(*display, DISPLAY_IDS);
        EXPECT_EQ(DisplayToController(*display), code);
        displayIds.insert(*display);
    }
    EXPECT_EQ(displayIds.size(), CONTROLLER_CODES) << "no two controller codes share a display crop";

    // Display ids that no controller code names go out as "none", except the
    // forage harvester's other name for crop 48.
    for (std::uint16_t id = 0; id < DISPLAY_IDS; ++id) {
        if (displayIds.count(id) == 0 && id != 66) {
            EXPECT_EQ(DisplayToController(id), 0) << id;
        }
    }
    EXPECT_EQ(DisplayToController(66), 48);
}

TEST(HarvestCropCodes, ValuesBeyondTheTablesHaveNoCrop)
{
    struct Case {
        std::uint16_t controllerCode;
        std::optional<std::uint16_t> display;
    };
    const Case controller[] = {{0, 0}, {3, 5}, {11, 4}, {48, 48}, {57, 149}, {58, {}}, {63, {}}, {0xFFFF, {}}};
    for (const Case& c : controller)
        EXPECT_EQ(ControllerToDisplay(c.controllerCode), c.display) << c.controllerCode;

    const std::uint16_t beyond[] = {150, 255, 0xFFFF};
    for (std::uint16_t id : beyond)
        EXPECT_EQ(DisplayToController(id), 0) << id;
    EXPECT_EQ(DisplayToController(149), 57);
}

} // namespace
