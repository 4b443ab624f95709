#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PlatformVI/CToolTask.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

struct Call {
    std::uint32_t tool;
    std::uint32_t command;
    std::intptr_t a;
    std::intptr_t b;
    bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << "{tool " << c.tool << ", command " << c.command << ", " << c.a << ", " << c.b << "}";
}

// Two recording tools; each answers what the test sets.
std::vector<Call> g_calls;
std::uint32_t g_answers[2] = {1, 1};
template <std::uint32_t Tool> std::uint32_t RecordingEntry(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    g_calls.push_back({Tool, command, a, b});
    return g_answers[Tool - 1];
}

class CToolTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_answers[0] = g_answers[1] = 1;
        CToolTaskSetCommandEntry(TOOL_ID_OBD, &RecordingEntry<1>);
        CToolTaskSetCommandEntry(TOOL_ID_NETWORK_INFO, &RecordingEntry<2>);
    }
    void TearDown() override
    {
        CToolTaskSetCommandEntry(TOOL_ID_OBD, nullptr);
        CToolTaskSetCommandEntry(TOOL_ID_NETWORK_INFO, nullptr);
    }
};

}  // namespace

TEST_F(CToolTaskTest, AnInvalidToolIdIsOneDesignErrorAndEveryCallAnswersZero)
{
    for (std::uint32_t id : {0u, 3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        testsupport::OutputCapture console;
        const CToolTask tool(id);
        EXPECT_EQ(tool.GetToolId(), 0u);
        for (std::uint32_t command = TOOL_CMD_INITIALIZE; command <= TOOL_CMD_CLOSE; ++command)
            EXPECT_EQ(tool.Call(command, 1, 2), 0u) << "command " << command;
        const CToolTask copy = tool;
        EXPECT_EQ(copy.Call(TOOL_CMD_RELEASE_SCREEN, 0, 0), 0u) << "asked to leave the screen it refuses";
        EXPECT_EQ(console.Count("Platform VI: DESIGN ERROR - invalid toolId in CToolTask constructor.\n"), 1u)
            << console.Text();
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CToolTaskTest, ACallReachesItsToolWithPointerWideArgumentsAndReturnsItsAnswer)
{
    int applicationObject = 0;
    const auto pointer = reinterpret_cast<std::intptr_t>(&applicationObject);
    g_answers[1] = 7;
    const CToolTask obd(TOOL_ID_OBD);
    const CToolTask networkInfo = CToolTask(TOOL_ID_NETWORK_INFO);  // a copy keeps the binding
    EXPECT_EQ(obd.Call(TOOL_CMD_SET_ATTRIBUTE, TOOL_ATTR_VI_OBJECT, pointer), 1u);
    EXPECT_EQ(networkInfo.Call(TOOL_CMD_VT_STATUS, 0x26, -1), 7u);
    EXPECT_EQ(g_calls, (std::vector<Call>{{1, TOOL_CMD_SET_ATTRIBUTE, TOOL_ATTR_VI_OBJECT, pointer},
                                          {2, TOOL_CMD_VT_STATUS, 0x26, -1}}));

    // Both tools, tool 1 first; a tool without an entry answers 0.
    g_calls.clear();
    ToolTasksCall(TOOL_CMD_SUSPEND, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<Call>{{1, TOOL_CMD_SUSPEND, 0, 0}, {2, TOOL_CMD_SUSPEND, 0, 0}}));
    CToolTaskSetCommandEntry(TOOL_ID_OBD, nullptr);
    EXPECT_EQ(ToolTaskOBD().Call(TOOL_CMD_CLOSE, 0, 0), 0u);
    EXPECT_EQ(ToolTaskOBD().GetToolId(), TOOL_ID_OBD);
}

TEST_F(CToolTaskTest, ToolTwoIsAskedToLeaveTheScreenOnlyAfterToolOneAgreed)
{
    struct Case {
        std::uint32_t obdAnswer, networkInfoAnswer;
        bool askOBD, askNetworkInfo;
        std::vector<std::uint32_t> asked;  // tool ids, in order
        bool released;
    };
    const Case cases[] = {
        {1, 1, true, true, {1, 2}, true},
        {0, 1, true, true, {1}, false},  // tool 1 busy: tool 2 never hears of it
        {2, 1, true, true, {1}, false},  // only 1 means agreed
        {1, 0, true, true, {1, 2}, false},
        {0, 1, false, true, {2}, true},
        {1, 0, true, false, {1}, true},
        {0, 0, false, false, {}, true},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        g_answers[0] = c.obdAnswer;
        g_answers[1] = c.networkInfoAnswer;
        EXPECT_EQ(ToolTasksReleaseScreen(c.askOBD, c.askNetworkInfo), c.released)
            << c.obdAnswer << " " << c.networkInfoAnswer;
        std::vector<std::uint32_t> asked;
        for (const Call& call : g_calls) {
            EXPECT_EQ(call.command, TOOL_CMD_RELEASE_SCREEN);
            asked.push_back(call.tool);
        }
        EXPECT_EQ(asked, c.asked) << c.obdAnswer << " " << c.networkInfoAnswer;
    }
}

namespace {

// Each tool's end wait records itself among the calls as command 100 with
// its bound and answers what the test sets.
bool g_ended[2] = {true, true};
template <std::uint32_t Tool> bool RecordingEndWait(std::uint32_t timeoutMs)
{
    g_calls.push_back({Tool, 100, timeoutMs, 0});
    return g_ended[Tool - 1];
}

}  // namespace

// Close tells both tools first, then waits for each in turn: a tool that does
// not end is reported and does not keep the other from being waited for.
TEST_F(CToolTaskTest, CloseTellsBothToolsThenWaitsForEachTask)
{
    CToolTaskSetEndWait(TOOL_ID_OBD, &RecordingEndWait<1>);
    CToolTaskSetEndWait(TOOL_ID_NETWORK_INFO, &RecordingEndWait<2>);
    struct Case {
        bool obdEnds;
        bool networkInfoEnds;
        const char* report;
    } cases[] = {{true, true, nullptr},
                 {false, true, "Platform VI: ERROR - tool 1 task did not end.\n"},
                 {true, false, "Platform VI: ERROR - tool 2 task did not end.\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report != nullptr ? c.report : "both end");
        g_calls.clear();
        g_ended[0] = c.obdEnds;
        g_ended[1] = c.networkInfoEnds;
        testsupport::OutputCapture console;
        EXPECT_EQ(ToolTasksClose(250), c.obdEnds && c.networkInfoEnds);
        EXPECT_EQ(g_calls, (std::vector<Call>{{1, TOOL_CMD_CLOSE, 0, 0},
                                              {2, TOOL_CMD_CLOSE, 0, 0},
                                              {1, 100, 250, 0},
                                              {2, 100, 250, 0}}));
        if (c.report != nullptr)
            EXPECT_EQ(console.Count(c.report), 1u) << console.Text();
        else
            EXPECT_FALSE(console.Contains("did not end")) << console.Text();
    }
    // Without an end wait a tool has no task to wait for.
    CToolTaskSetEndWait(TOOL_ID_OBD, nullptr);
    CToolTaskSetEndWait(TOOL_ID_NETWORK_INFO, nullptr);
    EXPECT_TRUE(ToolTasksClose(250));
    testsupport::OutputCapture console;
    EXPECT_TRUE(CToolTask(3).WaitForEnd(0)) << "an invalid binding has no task";
}
