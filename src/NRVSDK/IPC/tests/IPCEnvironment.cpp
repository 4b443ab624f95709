#include <gtest/gtest.h>

#include "OSWrapper/MsgQ.hpp"

namespace {

class OSWrapperEnvironment : public ::testing::Environment {
public:
    void SetUp() override { OSWrapperInit(); }
    void TearDown() override { OSWrapperRelease(); }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new OSWrapperEnvironment);

}  // namespace
