#include "GPSDecodeTestSupport.hpp"

namespace {

// One for the whole test program: every test runs on its hand-stepped clock.
gpstest::Environment* const g_env = [] {
    auto* env = new gpstest::Environment;
    ::testing::AddGlobalTestEnvironment(env);
    return env;
}();

// A repeated run sets the environments up only once unless asked otherwise;
// each further round then starts on a fresh platform, as the environment's
// tear-down and set-up would give it.
class FreshPlatformEachRound : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest&, int iteration) override
    {
        if (iteration == 0 || GTEST_FLAG_GET(recreate_environments_when_repeating))
            return;
        g_env->TearDown();
        g_env->SetUp();
    }
};

const bool g_eachRound = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPlatformEachRound);
    return true;
}();

}  // namespace
