#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

void BringUp()
{
    OSWrapperInit();
    DebugHistoryInit();
}

void TearDown()
{
    DebugHistoryShutdown();
    OSWrapperRelease();
}

class OSWrapperEnvironment : public ::testing::Environment {
public:
    void SetUp() override { BringUp(); }
    void TearDown() override { ::TearDown(); }
};

// Queue ids are never reused, so a repeated run starts each iteration with a
// fresh queue set (no task runs between iterations).
class FreshQueuesEachIteration : public ::testing::EmptyTestEventListener {
public:
    void OnTestIterationStart(const ::testing::UnitTest&, int iteration) override
    {
        if (iteration == 0)
            return;
        ::TearDown();
        BringUp();
    }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new OSWrapperEnvironment);
const bool g_listener = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshQueuesEachIteration);
    return true;
}();

}  // namespace
