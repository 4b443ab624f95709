#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldTestSupport.hpp"
#include "RecordedTerminal.hpp"
#include "TestSupport/HistoryText.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UIAllocateObjectId.hpp"
#include "UISupport/UIArchedBarGraph.hpp"
#include "UISupport/UIItemPool.hpp"
#include "UISupport/UIMeter.hpp"
#include "UISupport/UIStringField.hpp"
#include "UISupport/UIStringInputField.hpp"
#include "UISupport/UIStringVariable.hpp"

// Each test's fresh terminal starts the id counter again at 30001
// and empties the pools.

namespace {

using namespace uisupport_test;

template <class T> Bytes Record(std::uint16_t id)
{
    const std::uint8_t* record = nullptr;
    std::uint32_t size = 0;
    T::GetObjectRecord(id, record, size);
    return Bytes(record, record + size);
}

TEST(RunTimeRecords, EachClassWritesItsObjectAsTheTerminalParsesIt)
{
    const Bytes spaces(20, ' ');
    Bytes variable = {0x31, 0x75, 22, 20, 0};
    variable.insert(variable.end(), spaces.begin(), spaces.end());
    Bytes output = {0x32, 0x75, 11, 0xE0, 0x01, 40, 0, 1, 0x88, 0x0F, 0, 0xFF, 0xFF, 0, 20, 0};
    output.insert(output.end(), spaces.begin(), spaces.end());
    output.push_back(0);
    Bytes input = {0x33, 0x75, 8, 0xE0, 0x01, 40, 0, 1, 0x88, 0x0F, 0x10, 0x10, 0, 0xFF, 0xFF, 0, 20};
    input.insert(input.end(), spaces.begin(), spaces.end());
    input.push_back(1);
    input.push_back(0);

    EXPECT_EQ(Record<UIStringVariable>(30001), variable);
    EXPECT_EQ(variable.size(), 25u);
    EXPECT_EQ(Record<UIStringField>(30002), output);
    EXPECT_EQ(output.size(), 37u);
    EXPECT_EQ(Record<UIStringInputField>(30003), input);
    EXPECT_EQ(input.size(), 39u);
    // The buffer is patched, not rebuilt: only the id changes.
    const Bytes again = Record<UIStringField>(39999);
    EXPECT_EQ(Bytes(again.begin() + 2, again.end()), Bytes(output.begin() + 2, output.end()));
    EXPECT_EQ(again[0], 0x3F);
    EXPECT_EQ(again[1], 0x9C);
}

class ItemPools : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(terminal.Ready()); }
    RecordedTerminal terminal;
};

TEST_F(ItemPools, TheFirstRequestCreatesABatchInOneTransfer)
{
    EXPECT_EQ(UIOutputStringPool::GetNextObject(), 30001);
    const std::vector<Bytes> sent = terminal.Sent();
    std::size_t announced = 0;
    const Bytes transfer = Reassemble(sent, announced);
    ASSERT_EQ(transfer.size(), 37001u);
    EXPECT_EQ(announced, 37001u);
    EXPECT_EQ(Bytes(transfer.begin() + 1, transfer.begin() + 38), Record<UIStringField>(30001));
    EXPECT_EQ(Bytes(transfer.end() - 37, transfer.end()), Record<UIStringField>(31000));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (Bytes{0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    // The batch serves the next requests without another transfer; the other
    // pools take the ids after it.
    EXPECT_EQ(UIOutputStringPool::GetNextObject(), 30002);
    EXPECT_TRUE(terminal.Sent().empty());
    EXPECT_EQ(UIStringVariablePool::GetNextObject(), 31001);
    const Bytes variables = Reassemble(terminal.Sent(), announced);
    EXPECT_EQ(variables.size(), 1u + 100u * 25u);
}

TEST_F(ItemPools, ReturnedIdsComeBackFirstInFirstOut)
{
    std::vector<std::uint16_t> taken;
    for (int i = 0; i < 100; ++i)
        taken.push_back(UIInputStringPool::GetNextObject());
    EXPECT_EQ(taken.front(), 30001);
    EXPECT_EQ(taken.back(), 30100);
    UIInputStringPool::ReturnObject(30050);
    UIInputStringPool::ReturnObject(0xFFFF);
    UIInputStringPool::ReturnObject(30007);
    EXPECT_EQ(UIInputStringPool::GetNextObject(), 30050);
    EXPECT_EQ(UIInputStringPool::GetNextObject(), 30007);
    terminal.Sent();
    // Empty again: the next batch follows on.
    EXPECT_EQ(UIInputStringPool::GetNextObject(), 30101);
    std::size_t announced = 0;
    EXPECT_EQ(Reassemble(terminal.Sent(), announced).size(), 1u + 100u * 39u);
}

TEST_F(ItemPools, WhenTheIdsAreUsedUpEveryRequestFailsAndIsLogged)
{
    int handedOut = 0;
    while (UIAllocateObjectId() != 0xFFFF)
        ++handedOut;
    EXPECT_EQ(handedOut, 9999);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(UIStringVariablePool::GetNextObject(), 0xFFFF);
    EXPECT_TRUE(terminal.Sent().empty());
    const std::string history = testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_NE(history.find("UIItemPool:  GetNextObject failed!"), std::string::npos);
    // A returned id is still handed out.
    UIStringVariablePool::ReturnObject(30010);
    EXPECT_EQ(UIStringVariablePool::GetNextObject(), 30010);
}

TEST(ObjectIdCounter, StaysUsedUpAfterTheCounterWraps)
{
    UIObjectIdCounter counter;
    EXPECT_EQ(counter.Allocate(), 30001);
    for (int i = 2; i < 9999; ++i)
        counter.Allocate();
    EXPECT_EQ(counter.Allocate(), 39999);
    // Far more requests than the 16-bit counter has values: it must never
    // come round to 30001 again.
    for (int i = 0; i < 70000; ++i)
        ASSERT_EQ(counter.Allocate(), 0xFFFF) << i;
}

TEST_F(ItemPools, MetersAndBarGraphsSendTheirLimitsFirstAndKeepValuesInThem)
{
    UIHandlerRouter router;
    UIMeter meter(router, 5000, 100, 0, 150, 4);
    meter.SetValue(150);  // not limited: the meter pins the needle itself
    meter.SetValue(150);
    meter.SetNeedleColour(4);
    meter.SetNeedleColour(9);
    EXPECT_EQ(meter.GetValue(), 150);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(5000, 9, 0), Attribute(5000, 10, 100),
                                                   Numeric(5000, 50), Attribute(5000, 2, 4), Numeric(5000, 150),
                                                   Attribute(5000, 2, 9)}));

    UIArchedBarGraph graph(router, 5001, 0, 100, 20, 300);
    graph.SetValue(150);
    graph.SetValue(150);  // differs from the stored 100: sent again
    graph.SetValue(100);
    graph.SetTargetValue(0);
    graph.SetTargetValue(0);
    EXPECT_EQ(graph.GetValue(), 100);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(5001, 9, 0), Attribute(5001, 10, 100),
                                                   Numeric(5001, 20), Attribute(5001, 13, 50), Numeric(5001, 100),
                                                   Numeric(5001, 100), Attribute(5001, 13, 0)}));
}

} // namespace
