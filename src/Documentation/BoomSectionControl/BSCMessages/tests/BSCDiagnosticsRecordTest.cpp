#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "BSCMessages/BSCMessages.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

namespace {

BSCDiagnosticsRecord Sample()
{
    BSCDiagnosticsRecord record;
    record.valid = 1;
    record.slots[0] = {3, 7, 5, 1, 0};
    record.slots[1] = {4, 0, 2, 0, 0};
    record.boundaryCount = 2;
    record.distance.SetValueWithUnitId(78, "in", 1234.5);
    record.taskState = 7;
    record.coveredPercent = 42;
    for (std::uint8_t i = 0; i < 5; ++i)
        record.status[0][i] = std::uint8_t(i + 1);
    record.status[1][0] = 4;
    record.status[1][1] = 5;
    return record;
}

std::uint32_t Word(const std::uint8_t* at)
{
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// The message as the user interface receives it, byte by byte: each field in
// its own width, no padding, the slots' fields in their serialized order.
TEST(BSCDiagnosticsRecord, TheMessageCarriesEachFieldInItsPlace)
{
    std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
    ASSERT_EQ(BSCBuildDiagnosticsMessage(Sample(), message), SC_SUCCESS);
    EXPECT_EQ(Word(&message[0]), 0x02020035u);
    EXPECT_EQ(Word(&message[4]), 228u);
    const std::vector<std::uint8_t> slots(message.begin() + 20, message.begin() + 32);
    // valid; type, sub-type, capable, reserved, count per slot; boundaries
    EXPECT_EQ(slots, (std::vector<std::uint8_t>{1, 3, 7, 1, 0, 5, 4, 0, 0, 0, 2, 2}));
    const std::size_t distance = 32;
    EXPECT_EQ(Word(&message[distance]), 1u) << "a valid distance";
    double inches = 0.0;
    std::memcpy(&inches, &message[distance + 4], 8);
    EXPECT_EQ(inches, 1234.5);
    const std::size_t state = distance + VariableNumberIPCHelper::kPointerFormSize;
    EXPECT_EQ(Word(&message[state]), 7u);
    EXPECT_EQ(message[state + 4], 42);
    const std::vector<std::uint8_t> status(message.begin() + state + 5, message.begin() + state + 12);
    EXPECT_EQ(status, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 4, 5}));
    EXPECT_TRUE(std::all_of(message.begin() + state + 12, message.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(BSCDiagnosticsRecord, TheReaderGetsBackEveryField)
{
    std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
    const BSCDiagnosticsRecord sent = Sample();
    ASSERT_EQ(BSCBuildDiagnosticsMessage(sent, message), SC_SUCCESS);
    BSCDiagnosticsRecord read;
    read.status[0].fill(0xEE);
    ASSERT_EQ(BSCReadDiagnosticsMessage(message.data(), message.size(), read), SC_SUCCESS);
    EXPECT_EQ(read.valid, 1);
    for (std::size_t s = 0; s < BSC_IMPLEMENT_SLOTS; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(read.slots[s].equipmentType, sent.slots[s].equipmentType);
        EXPECT_EQ(read.slots[s].subType, sent.slots[s].subType);
        EXPECT_EQ(read.slots[s].sectionCount, sent.slots[s].sectionCount);
        EXPECT_EQ(read.slots[s].capable, sent.slots[s].capable);
        EXPECT_EQ(read.slots[s].reserved, 0);
        EXPECT_EQ(read.status[s], sent.status[s]) << "past the count the reader leaves zeros";
    }
    EXPECT_EQ(read.boundaryCount, 2);
    double inches = 0.0;
    ASSERT_EQ(read.distance.GetValueInUnit(&inches, "in"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(inches, 1234.5);
    EXPECT_EQ(read.taskState, 7u);
    EXPECT_EQ(read.coveredPercent, 42);
}

// A count beyond what a slot holds would read or write past its 64 status
// bytes; both sides stop at 64.
TEST(BSCDiagnosticsRecord, ASlotCountAbove64CarriesOnly64StatusBytes)
{
    BSCDiagnosticsRecord record = Sample();
    record.slots[0].sectionCount = 200;
    record.slots[1].sectionCount = 0;
    record.status[0].fill(9);
    std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
    ASSERT_EQ(BSCBuildDiagnosticsMessage(record, message), SC_SUCCESS);
    const std::size_t status = 32 + VariableNumberIPCHelper::kPointerFormSize + 5;
    EXPECT_EQ(message[status + 63], 9);
    EXPECT_EQ(message[status + 64], 0);
    BSCDiagnosticsRecord read;
    ASSERT_EQ(BSCReadDiagnosticsMessage(message.data(), message.size(), read), SC_SUCCESS);
    EXPECT_EQ(read.slots[0].sectionCount, 200);
    EXPECT_EQ(read.status[0][63], 9);
}

TEST(BSCDiagnosticsRecord, AShortOrForeignMessageIsNotRead)
{
    std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
    ASSERT_EQ(BSCBuildDiagnosticsMessage(Sample(), message), SC_SUCCESS);
    BSCDiagnosticsRecord read;
    EXPECT_EQ(BSCReadDiagnosticsMessage(message.data(), 227, read), SC_FAIL);
    EXPECT_EQ(BSCReadDiagnosticsMessage(nullptr, 228, read), SC_FAIL);
    message[0] = 0x36;
    EXPECT_EQ(BSCReadDiagnosticsMessage(message.data(), message.size(), read), SC_FAIL);
}

} // namespace
