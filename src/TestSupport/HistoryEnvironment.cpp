#include "TestSupport/HistoryEnvironment.hpp"

#include "DebugHistory/DebugHistory.hpp"

namespace testsupport {

void HistoryEnvironment::SetUp() { DebugHistoryInit(); }

} // namespace testsupport
