/*
 * Checks the arithmetic of CSDRBusinessLogic between row counts and distances, its rounding, and
 * the switch of the cut width increment between a length and rows. The static conversions take
 * their inputs, a fallback value and the domain tag of the result, so they run without any
 * storage. ConvertCutWidthIncrement() works on stored items instead, and CreateDataItems() has to
 * fill the storage before it is called.
 */
#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDRTestSupport.hpp"
#include "RepresentationSystem/Representation.hpp"

#include <gtest/gtest.h>

using namespace csdrtest;

namespace {

// NIST SP 811, appendix B: exact definitions of the inch and the foot.
constexpr double kMetresPerInch = 0.0254;
constexpr double kMetresPerFoot = 0.3048;

// The representation pointer is used unchecked, so callers first assert that the number is valid
// or was read successfully.
std::uint32_t TagOf(const VariableNumber& number) { return number.GetRepresentation()->GetDomainTag(); }

} // namespace

TEST(CSDRConversions, RowsTimesRowWidthIsADistanceInFeet)
{
    const VariableNumber distance = CSDRBusinessLogic::ConvertRowsToDistance(
        Number(97, "row", 12.0), Number(88, "in", 30.0), VariableNumber(), 20);
    ASSERT_TRUE(distance.IsValid());
    EXPECT_EQ(TagOf(distance), 20u);
    // 12 rows of 30 in are 360 in, that is 30 ft or 9.144 m.
    EXPECT_NEAR(In(distance, "ft"), 12 * 30 * kMetresPerInch / kMetresPerFoot, 1e-9);
    EXPECT_NEAR(In(distance, "m"), 12 * 30 * kMetresPerInch, 1e-9);
}

TEST(CSDRConversions, DistanceOverRowWidthIsRoundedHalfAwayFromZero)
{
    struct Case {
        double distance;
        const char* unit;
        double rowWidth;
        const char* rowUnit;
        double rows;
    };
    // The -2.5 case pins the rounding rule: half-to-even, or adding 0.5 and taking the floor,
    // would give -2. Pairs such as 30 ft over 30 in need a common unit before the division, or the
    // quotient would be 1 and not 12.
    const Case cases[] = {
        {9.144, "m", 0.75, "m", 12.0},  // 12.192
        {9.144, "m", 75.0, "cm", 12.0},
        {30.0, "ft", 30.0, "in", 12.0},
        {9.5, "m", 1.0, "m", 10.0},
        {-2.5, "m", 1.0, "m", -3.0},
        {2.4, "m", 1.0, "m", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const VariableNumber rows = CSDRBusinessLogic::ConvertDistanceToRows(
            Number(20, c.unit, c.distance), Number(88, c.rowUnit, c.rowWidth), VariableNumber(), 97);
        ASSERT_TRUE(rows.IsValid());
        EXPECT_EQ(TagOf(rows), 97u);
        EXPECT_DOUBLE_EQ(In(rows, "row"), c.rows);
    }
}

TEST(CSDRConversions, InvalidInputsAndAZeroRowWidthKeepTheDestination)
{
    const VariableNumber seven = Number(97, "row", 7.0);
    // The third argument is the fallback result: 7 rows come back in place of an infinite
    // quotient.
    const VariableNumber zeroWidth =
        CSDRBusinessLogic::ConvertDistanceToRows(Number(20, "m", 9.0), Number(88, "cm", 0.0), seven, 97);
    EXPECT_DOUBLE_EQ(In(zeroWidth, "row"), 7.0);
    const VariableNumber noRows =
        CSDRBusinessLogic::ConvertRowsToDistance(VariableNumber(), Number(88, "in", 30.0), Number(20, "ft", 3.0), 20);
    EXPECT_DOUBLE_EQ(In(noRows, "ft"), 3.0);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("CSDR::UI - ConvertRowsToDistance() - Invalid VN passed"), std::string::npos);
}

TEST(CSDRConversions, CutWidthIncrementGoesToRowsAndBack)
{
    CSDRDataStorage storage;
    CSDRBusinessLogic logic(storage);
    logic.CreateDataItems();  // 30 in increment, 30 in row width

    logic.ConvertCutWidthIncrement(true);
    VariableNumber increment;
    ASSERT_TRUE(storage.GetValue(TARGET_CUT_WIDTH_INCREMENT, increment));
    EXPECT_EQ(TagOf(increment), 152u);
    EXPECT_DOUBLE_EQ(In(increment, "row"), 1.0);
    // A conversion that writes the item also leaves owner 4 on it; the checks for owner 0 rely on
    // this to detect a write.
    EXPECT_EQ(storage.GetOwner(TARGET_CUT_WIDTH_INCREMENT), 4u);

    // Already rows: nothing changes, not even the owner.
    ASSERT_TRUE(storage.RelinquishDataOwner(TARGET_CUT_WIDTH_INCREMENT, 4));
    logic.ConvertCutWidthIncrement(true);
    EXPECT_EQ(storage.GetOwner(TARGET_CUT_WIDTH_INCREMENT), 0u);

    // The way back multiplies by the stored row width: 1 row of 30 in gives 30 in again.
    logic.ConvertCutWidthIncrement(false);
    ASSERT_TRUE(storage.GetValue(TARGET_CUT_WIDTH_INCREMENT, increment));
    EXPECT_EQ(TagOf(increment), 151u);
    EXPECT_DOUBLE_EQ(In(increment, "in"), 30.0);
}

TEST(CSDRConversions, CutWidthIncrementStaysWithAZeroRowWidth)
{
    CSDRDataStorage storage;
    CSDRBusinessLogic logic(storage);
    logic.CreateDataItems();
    ASSERT_TRUE(storage.SetValue(TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, Number(88, "in", 0.0), 4));
    // The text is dropped so that the search below is not met by messages from the setup.
    TakeLog();
    logic.ConvertCutWidthIncrement(true);
    VariableNumber increment;
    ASSERT_TRUE(storage.GetValue(TARGET_CUT_WIDTH_INCREMENT, increment));
    EXPECT_EQ(TagOf(increment), 151u);
    // Owner 0 shows that the item was not written at all, not merely rewritten with its old value.
    EXPECT_EQ(storage.GetOwner(TARGET_CUT_WIDTH_INCREMENT), 0u);
    EXPECT_NE(TakeLog().find("ConvertCutWidthIncrement() - ERROR: Row width was 0 - cannot divide by 0."),
              std::string::npos);
}

TEST(CSDRConversions, RoundsToTheRepresentationsDecimals)
{
    struct Case {
        std::uint32_t tag;  // 20: two decimals, 97: none
        const char* unit;
        double value;
        double rounded;
    };
    const Case cases[] = {
        {20, "m", 12.192, 12.19}, {20, "m", 2.125, 2.13}, {20, "m", -2.125, -2.13}, {97, "row", 11.5, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        VariableNumber number = Number(c.tag, c.unit, c.value);
        // Rounds its argument in place. With two decimals 12.192 becomes 12.19, and 2.125, which a
        // double holds exactly, is a true tie that goes away from zero to 2.13.
        CSDRBusinessLogic::RoundVariableNumberToMaxPrecision(number);
        EXPECT_NEAR(number.GetSourceValue(), c.rounded, 1e-9);
    }
    // Too large for the 32-bit rounding: left as it is.
    VariableNumber huge = Number(20, "m", 3.0e8);
    CSDRBusinessLogic::RoundVariableNumberToMaxPrecision(huge);
    EXPECT_DOUBLE_EQ(huge.GetSourceValue(), 3.0e8);
    EXPECT_NE(TakeLog().find("too large to round"), std::string::npos);
}
