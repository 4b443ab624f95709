#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

std::vector<std::uint8_t> Bytes(const FDSRConfigChangeCode& code)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < FDSRConfigChangeCode::BYTE_COUNT; ++i)
        bytes.push_back(code.GetByte(i));
    return bytes;
}

const std::string kRule(58, '/');

TEST(FDSRConfigChangeCode, SettingACodeSetsItsMinorBitAndItsGroup)
{
    struct Case {
        std::uint32_t code;
        std::uint8_t major;
        std::uint32_t minorByte;  // index among the nine bytes
        std::uint8_t minorBit;
    };
    const Case cases[] = {
        {0, 0x01, 1, 0x01},  {7, 0x01, 1, 0x80},  {10, 0x01, 2, 0x04}, {11, 0x02, 2, 0x08},
        {13, 0x02, 2, 0x20}, {14, 0x02, 2, 0x40}, {15, 0x04, 2, 0x80}, {58, 0x04, 8, 0x04},
    };
    for (const Case& c : cases) {
        FDSRConfigChangeCode code;
        code.SetMinorCode(c.code);
        std::vector<std::uint8_t> expected(9, 0);
        expected[0] = c.major;
        expected[c.minorByte] = c.minorBit;
        EXPECT_EQ(Bytes(code), expected) << "code " << c.code;
        EXPECT_TRUE(code.IsMinorSet(c.code));
        EXPECT_TRUE(code.IsAnyMinorSet());
    }
}

TEST(FDSRConfigChangeCode, TextsOfSectionWidth)
{
    FDSRConfigChangeCode code;
    code.SetMinorCode(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH);
    EXPECT_EQ(code.GetByte(0), 0x02);
    EXPECT_EQ(code.GetByte(2), 0x20);
    EXPECT_EQ(code.GetMajorText(), "0x02");
    EXPECT_EQ(code.GetMinorText(), "0x0000000000002000");

    FDSRConfigChangeCode client;
    client.SetMinorCode(FDSR_MINOR_CHANGE_SETUP_CLIENT);
    EXPECT_EQ(client.GetMinorText(), "0x0000000000000001");
    FDSRConfigChangeCode last;
    last.SetMinorCode(57);
    EXPECT_EQ(last.GetMinorText(), "0x0200000000000000");
}

TEST(FDSRConfigChangeCode, ClearingKeepsTheGroupWhileAnotherCodeOfItRemains)
{
    FDSRConfigChangeCode code;
    code.SetMinorCode(12);
    code.SetMinorCode(13);
    code.SetMinorCode(16);
    code.ClearMinorCode(13);
    EXPECT_TRUE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_EQUIPMENT));
    EXPECT_TRUE(code.IsMinorSet(12));
    EXPECT_FALSE(code.IsMinorSet(13));
    code.ClearMinorCode(12);
    EXPECT_FALSE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_EQUIPMENT));
    EXPECT_TRUE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_OPERATION));
    EXPECT_EQ(code.GetByte(0), 0x04);
}

TEST(FDSRConfigChangeCode, MergeIsTheUnionOfAllNineBytes)
{
    FDSRConfigChangeCode setup;
    setup.SetMinorCode(FDSR_MINOR_CHANGE_SETUP_FIELD);
    FDSRConfigChangeCode operation;
    operation.SetMinorCode(FDSR_MINOR_CHANGE_CODE_RX_ID);
    setup.Merge(operation);
    EXPECT_EQ(setup.GetMajorText(), "0x05");
    EXPECT_TRUE(setup.IsMinorSet(FDSR_MINOR_CHANGE_SETUP_FIELD));
    EXPECT_TRUE(setup.IsMinorSet(FDSR_MINOR_CHANGE_CODE_RX_ID));
}

TEST(FDSRConfigChangeCode, AMajorBitAloneIsNoMinorCode)
{
    FDSRConfigChangeCode code;
    const std::uint8_t majorOnly[9] = {0x07, 0, 0, 0, 0, 0, 0, 0, 0};
    code.SetBytes(majorOnly);
    EXPECT_TRUE(code.IsMajorSet(FDSR_MAJOR_CHANGE_CODE_OPERATION));
    EXPECT_FALSE(code.IsAnyMinorSet());
    const std::uint8_t lastMinor[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0x80};
    code.SetBytes(lastMinor);
    EXPECT_TRUE(code.IsAnyMinorSet());
    EXPECT_TRUE(code.IsMinorSet(63));
}

TEST(FDSRConfigChangeCode, CodesOutsideTheGroupsAreReported)
{
    testsupport::AssertionRecorder recorder;
    FDSRConfigChangeCode code;
    code.SetMinorCode(60);
    EXPECT_TRUE(recorder.Saw("false"));
    EXPECT_TRUE(code.IsMinorSet(60));
    EXPECT_EQ(code.GetByte(0), 0);
    code.SetMinorCode(64);
    EXPECT_EQ(code.GetMinorText(), "0x1000000000000000");
    EXPECT_FALSE(code.IsMinorSet(64));
}

TEST(FDSRConfigChangeCode, NamesOfGroupsAndCodes)
{
    EXPECT_STREQ(FDSRConfigChangeCode::GetMajorName(1), "FDSR_MAJOR_CHANGE_CODE_EQUIPMENT");
    EXPECT_STREQ(FDSRConfigChangeCode::GetMajorName(3), "UNKNOWN!!!!!");
    struct Case {
        std::uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0, "FDSR_MINOR_CHANGE_SETUP_CLIENT"},
        {8, "UNKNOWN!!!!!"},
        {11, "FDSR_MINOR_CHANGE_SETUP_END"},
        {14, "UNKNOWN!!!!!"},
        {38, "FDSR_MINOR_CHANGE_MODULE_ID"},
        {57, "FDSR_MINOR_CHANGE_CODE_IMPLEMENT_UOFM"},
        {58, "UNKNOWN!!!!!"},
        {59, "FDSR_MINOR_CHANGE_OPERATION_END"},
        {60, "FDSR_MINOR_CHANGE_CODE_MAX_NUM_BITS"},
        {61, "UNKNOWN!!!!!"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FDSRConfigChangeCode::GetMinorName(c.code), c.name) << c.code;
}

TEST(FDSRConfigChangeCode, DumpListsSetNamesBetweenTheRules)
{
    {
        testsupport::OutputCapture output;
        FDSRConfigChangeCode().Dump();
        EXPECT_EQ(output.Text(),
                  "\n\n" + kRule + "\n*** MAJOR CODES ***\n\n\n*** MINOR CODES ***\n\n" + kRule + "\n\n");
    }
    testsupport::OutputCapture output;
    FDSRConfigChangeCode code;
    code.SetMinorCode(FDSR_MINOR_CHANGE_CODE_SEED_TYPE);
    code.SetMinorCode(FDSR_MINOR_CHANGE_SETUP_TASK);
    code.Dump();
    EXPECT_EQ(output.Text(),
              "\n\n" + kRule +
                  "\n*** MAJOR CODES ***\n\nFDSR_MAJOR_CHANGE_CODE_SETUP\nFDSR_MAJOR_CHANGE_CODE_OPERATION"
                  "\n\n*** MINOR CODES ***\n\nFDSR_MINOR_CHANGE_SETUP_TASK\nFDSR_MINOR_CHANGE_CODE_SEED_TYPE\n" +
                  kRule + "\n\n");
}

}  // namespace
