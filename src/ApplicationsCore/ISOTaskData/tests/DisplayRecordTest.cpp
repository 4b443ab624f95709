#include <gtest/gtest.h>

#include "ISOTaskData/TaskDataDisplayRecord.hpp"

namespace {

TEST(TaskDataDisplayRecord, ANewRecordShowsNoUnitWithTwoDecimals)
{
    const TaskDataDisplayRecord record;
    EXPECT_EQ("-----", record.label);
    EXPECT_EQ(2, record.decimals);
    EXPECT_EQ(0.0, record.value);
    EXPECT_EQ(0, record.flag);
    EXPECT_EQ(0, record.representationTag);
    EXPECT_EQ(nullptr, record.unitId);
    EXPECT_EQ(0.0, record.scale);
    EXPECT_EQ(0u, record.lastWord);
    TaskDataDisplayRecord copy;
    TaskDataDisplayRecord shown;
    shown.label = "l/ha";
    shown.decimals = 1;
    shown.value = 12.5;
    shown.lastWord = 1;
    copy = shown;
    shown.label[0] = 'm';
    EXPECT_EQ("l/ha", copy.label);
    EXPECT_EQ(12.5, copy.value);
    EXPECT_EQ(1u, copy.lastWord);
}

// The totals the documentation records, as the reports number them 1 to 12.
TEST(TaskDataDisplayRecord, TotalsWithoutPresentationGetTheirDefaultScaleAndDecimals)
{
    struct Case {
        std::uint16_t ddi;
        double scale;
        std::uint8_t decimals;
    };
    const Case cases[] = {
        {80, 1.0, 2},       {81, 1.0, 0},       {82, 1.0, 0},       {89, 1.0, 2},       {90, 1.0, 0},
        {91, 1.0, 0},       {116, 0.0001, 2},   {117, 0.000001, 2}, {118, 0.000001, 2}, {119, 0.000278, 2},
        {120, 0.000278, 2}, {148, 1.0, 2},      {0, 0.0, 0},        {115, 0.0, 0},      {300, 0.0, 0},
        {116 + 256, 0.0, 0}, {0xFFFF, 0.0, 0},
    };
    for (const Case& c : cases) {
        const TaskDataDdiPresentation presentation = GetDefaultDdiPresentation(c.ddi);
        EXPECT_EQ(c.scale, presentation.scale) << c.ddi;
        EXPECT_EQ(0, presentation.offset) << c.ddi;
        EXPECT_EQ(c.decimals, presentation.decimals) << c.ddi;
    }
}

}  // namespace
