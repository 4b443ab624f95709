#include <gtest/gtest.h>

#include "OBDTool/OBDToolWidgetRules.hpp"

namespace {

TEST(OBDToolWidgets, OnlyAHoldOfMoreThan3000MsIsALongPress)
{
    struct Case {
        std::uint32_t pressed, released;
        bool longPress;
    } const cases[] = {
        {1000, 4000, false},
        {1000, 4001, true},
        {1000, 1000, false},
        // Across the wrap of the millisecond time base.
        {0xFFFFFF00u, 3000, true},
        {0xFFFFFF00u, 100, false},
    };
    for (const Case& c : cases) {
        OBDLongPress press;
        press.Pressed(c.pressed);
        EXPECT_EQ(press.Released(c.released), c.longPress) << c.pressed << " " << c.released;
        EXPECT_FALSE(press.Released(c.released + 5000)) << "a second release has no press";
    }
    OBDLongPress unpressed;
    EXPECT_FALSE(unpressed.Released(100000));
}

TEST(OBDToolWidgets, OnceTheOperatorChangedTheNumberInputTheProgramLeavesItAloneUntilCleared)
{
    OBDNumberInputState input;
    EXPECT_TRUE(input.SetFromProgram(0, -99));
    EXPECT_FALSE(input.EnteredByOperator(0)) << "the stored value is no change";
    EXPECT_FALSE(input.OperatorChanged());
    EXPECT_TRUE(input.EnteredByOperator(150));
    EXPECT_TRUE(input.OperatorChanged());
    EXPECT_FALSE(input.SetFromProgram(40, -9));
    EXPECT_EQ(input.Value(), 150u);
    EXPECT_EQ(input.Offset(), -99);
    input.ClearOperatorChanged();
    EXPECT_TRUE(input.SetFromProgram(40, -9));
    EXPECT_EQ(input.Value(), 40u);
    EXPECT_EQ(input.Offset(), -9);
}

}  // namespace
