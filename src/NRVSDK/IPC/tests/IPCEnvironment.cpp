#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

class OSWrapperEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        OSWrapperInit();
        DebugHistoryInit();
    }
    void TearDown() override
    {
        DebugHistoryShutdown();
        OSWrapperRelease();
    }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new OSWrapperEnvironment);

}  // namespace
