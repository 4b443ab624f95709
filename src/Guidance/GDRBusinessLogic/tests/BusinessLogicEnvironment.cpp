#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/PlatformEnvironment.hpp"

namespace {

// The task registers its histories, which needs the history list.
class HistoryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { DebugHistoryInit(); }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new HistoryEnvironment);
}  // namespace
