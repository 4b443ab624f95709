// Key off and key on again in the running program: the working sets load
// their pools once more, each object of theirs made once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include "OnScreenProgram.hpp"

namespace {

using namespace std::chrono_literals;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(WarmBoot, KeyOffAndOnReloadsEveryPoolWithoutReplacingAnObject)
{
    testsupport::TempDir dir("warmboot");
    onscreen::ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    // Every working set is on the terminal before the key goes off.
    const auto transfers = [&] { return Occurrences(program.Output(), "pool transfer completed"); };
    ASSERT_TRUE(testsupport::WaitFor([&] { return transfers() > 0; }, 120s)) << program.Output();
    const std::size_t firstTransfers = transfers();

    EXPECT_EQ(onscreen::RunShellbridge(dir, "--board ignition off").out, "Board: ignition switched off\n");
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return program.Output().find("SystemState: proceed to sleep") != std::string::npos; }, 120s))
        << program.Output();
    EXPECT_EQ(onscreen::RunShellbridge(dir, "--board ignition on").status, 0);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return program.Output().find("(warm boot count = 1)") != std::string::npos; }, 180s))
        << program.Output();
    // The pools again, as many as at the first start.
    ASSERT_TRUE(testsupport::WaitFor([&] { return transfers() >= 2 * firstTransfers; }, 120s)) << program.Output();

    const std::string log = program.Output();
    EXPECT_EQ(log.find("WARNING: Replacing existing object id"), std::string::npos) << log;
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

} // namespace
