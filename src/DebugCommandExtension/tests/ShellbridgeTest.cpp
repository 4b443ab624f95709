#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "CopyDataChannel/CopyDataChannel.hpp"
#include "DebugCommandExtension/Shellbridge.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

std::wstring g_output;

int CaptureOutput(const wchar_t* format, ...)
{
    wchar_t buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(buffer, 1024, format, args);
    va_end(args);
    if (n > 0)
        g_output.append(buffer, static_cast<std::size_t>(n));
    return n;
}

// Every test gets a private run folder, so no real display program is reached.
struct ShellbridgeFixture : ::testing::Test {
    testsupport::TempDir dir{"shellbridge"};
    void SetUp() override
    {
        ::setenv("KX3_RUN_DIR", (dir.Str() + "/run").c_str(), 1);
        g_output.clear();
    }
    void TearDown() override { ::unsetenv("KX3_RUN_DIR"); }
};

std::wstring ExpectedHelp()
{
    std::wstring rule(76, L'=');
    std::wstring text = rule + L"\nKX3 Debug Commands:\n" + rule + L"\n";
    std::size_t count = 0;
    const ShellbridgeCommand* commands = ShellbridgeCommands(&count);
    for (std::size_t i = 1; i < count; ++i)
        text += std::wstring(L"   ") + commands[i].name + L"\n      " + commands[i].help + L"\n";
    return text;
}

}  // namespace

TEST(ShellbridgeTable, IdsInHelpOrderAreTheWindowsCommandIds)
{
    std::size_t count = 0;
    const ShellbridgeCommand* commands = ShellbridgeCommands(&count);
    const std::uint32_t ids[] = {0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 13, 15, 16, 17, 18,
                                 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35,
                                 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    ASSERT_EQ(count, sizeof ids / sizeof ids[0]);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(commands[i].id, ids[i]) << i;
    EXPECT_STREQ(commands[21].name, L"i");
    EXPECT_STREQ(commands[31].name, L"QUIT");
}

TEST_F(ShellbridgeFixture, HelpInAnyCaseListsEveryCommand)
{
    for (const wchar_t* name : {L"KX3Help", L"kx3help", L"KX3HELP"}) {
        g_output.clear();
        EXPECT_EQ(ParseCommand(name, nullptr, &CaptureOutput), 1);
        EXPECT_EQ(g_output, ExpectedHelp());
    }
}

TEST_F(ShellbridgeFixture, NamesOfOtherLengthsMatchNothing)
{
    for (const wchar_t* name : {L"KX3Hel", L"KX3Helpp", L"QUI", L"ii", L""}) {
        EXPECT_EQ(ParseCommand(name, L"", &CaptureOutput), 0);
        EXPECT_TRUE(g_output.empty());
    }
}

TEST_F(ShellbridgeFixture, WithoutTheProgramEveryCommandSaysSo)
{
    EXPECT_EQ(ParseCommand(L"quit", nullptr, &CaptureOutput), 0);
    EXPECT_EQ(g_output, L"Could not find KX3 window.\n");
}

TEST_F(ShellbridgeFixture, ForwardsIdAndArgumentAndReturnsTheResult)
{
    CopyDataServer server;
    ASSERT_TRUE(server.Open());
    struct Case {
        const wchar_t* name;
        const wchar_t* argument;
        std::uint32_t id;
        bool hasData;
        std::u16string received;
    } cases[] = {
        {L"whoiscomp", L"0x00008000 00000000", 46, true, u"0x00008000 00000000"},
        {L"i", L"", 24, false, u""},
        {L"MfgInfoRepair", L"WQ613097 HVNM27B123456 1 0", 32, true, u"WQ613097 HVNM27B123456 1 0"},
    };
    for (const auto& c : cases) {
        CopyDataCommand got;
        std::thread serving([&] {
            server.ServeOne(
                [&](const CopyDataCommand& cmd) {
                    got = cmd;
                    return 42;
                },
                5000);
        });
        EXPECT_EQ(ParseCommand(c.name, c.argument, &CaptureOutput), 42);
        serving.join();
        EXPECT_EQ(got.id, c.id);
        EXPECT_EQ(got.hasData, c.hasData);
        EXPECT_EQ(got.argument, c.received);
    }
    EXPECT_TRUE(g_output.empty());
}

TEST_F(ShellbridgeFixture, ShellProgramLoadsTheLibraryAndPrintsHelp)
{
    std::string command = std::string("'") + SHELLBRIDGE_PROGRAM + "' KX3Help";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_NE(out.find("KX3 Debug Commands:\n"), std::string::npos);
    EXPECT_NE(out.find("   WVSETBUFSZ\n      Sets file size for CeLog logging\n1\n"), std::string::npos);
}
