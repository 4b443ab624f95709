#include <gtest/gtest.h>

#include <cstdint>

#include "OSWrapper/EventLog.hpp"
#include "OSWrapper/HostFile.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

TEST(EventLog, CommandsAnswerThatEventLoggingIsNotAvailable)
{
    testsupport::OutputCapture output;
    EXPECT_EQ(WVOn(), 1);
    EXPECT_EQ(WVOn(), 1);
    EXPECT_EQ(WVSetBufferSize(4096), 1);
    WVSetZones(0x10);
    WVLogEvent(1234);
    EXPECT_EQ(WVOff(), 1);
    EXPECT_EQ(output.Text(), "WVON: event logging is not available on this platform.\r\n"
                             "WVON: event logging is not available on this platform.\r\n"
                             "WVSETBUFSZ: event logging is not available on this platform.\r\n"
                             "WVOFF: event logging is not available on this platform.\r\n");
}

TEST(HostFreeSpace, TellsForAFolderAndNotForAMissingOne)
{
    testsupport::TempDir dir;
    std::uint64_t bytes = 0, total = 0;
    EXPECT_TRUE(HostFreeSpace(dir.Str().c_str(), &bytes, &total));
    EXPECT_GT(bytes, 0u);
    EXPECT_GE(total, bytes);
    EXPECT_FALSE(HostFreeSpace((dir.Path() / "missing").string().c_str(), &bytes));
    EXPECT_FALSE(HostFreeSpace(nullptr, &bytes));
}
