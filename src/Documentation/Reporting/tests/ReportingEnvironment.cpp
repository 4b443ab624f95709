#include <gtest/gtest.h>

#include "TestSupport/HistoryEnvironment.hpp"

namespace {

const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

}  // namespace
