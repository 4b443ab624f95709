#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OSWrapper/DebugPrint.hpp"

namespace {

std::uint64_t g_nowMs = 0;
std::uint64_t SteppedNow() { return g_nowMs; }

// The console as lines, on a clock the test moves.
class DebugPrintRateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowMs = 1000;
        previousClock = SetDebugClock(&SteppedNow);
        previousSink = SetDebugOutputSink([this](std::string_view text) { output += text; });
    }
    void TearDown() override
    {
        SetDebugOutputSink(std::move(previousSink));
        SetDebugClock(previousClock == &SteppedNow ? nullptr : previousClock);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(output.substr(at, end - at));
        return lines;
    }
    std::size_t Count(const std::string& part) const
    {
        std::size_t n = 0;
        for (const std::string& line : Lines())
            n += line.find(part) != std::string::npos;
        return n;
    }

    std::string output;
    DebugClock previousClock = nullptr;
    DebugOutputSink previousSink;
};

// A flood of one kind over ten seconds: fewer than 100 lines of it in the
// minute, another kind still gets through, and the first line after the
// minute counts the rest.
TEST_F(DebugPrintRateTest, AFloodOfOneKindIsCutAndCounted)
{
    for (int n = 0; n < 100000; ++n) {
        if (n % 10000 == 0)
            g_nowMs += 1000;
        DebugPrintf("VT: WARNING - pool %d holds too many messages; message %d dropped\n", 7, n);
    }
    DebugPrintf("TC: ERROR - Unable to forward the received CAN Message to TCE Core.\n");
    const std::size_t flood = Count("holds too many messages");
    EXPECT_LT(flood, 100u);
    EXPECT_EQ(flood, kDebugLinesPerKind);
    EXPECT_EQ(Count("Unable to forward"), 1u);
    EXPECT_EQ(Count("left out"), 0u);

    g_nowMs += kDebugRateWindowMs;
    DebugPrintf("VT: WARNING - pool %d holds too many messages; message %d dropped\n", 7, 100000);
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              "DEBUG: " + std::to_string(100000 - kDebugLinesPerKind) +
                  " more lines like \"VT: WARNING - pool %d holds too many messages; message %d dropped\" left out in "
                  "the last minute");
    EXPECT_EQ(lines.back(), "VT: WARNING - pool 7 holds too many messages; message 100000 dropped");
    EXPECT_EQ(Count("left out"), 1u);
}

// What is one kind: the format, or for a format of conversions alone the
// text; lines through DebugPrintfLine count as their format's.
TEST_F(DebugPrintRateTest, KindsAreFormatsOrTheTextOfBareConversions)
{
    struct Case {
        const char* what;
        void (*print)(int n);
        std::size_t printed;  // of 200 lines
    };
    const Case cases[] = {
        {"one format, numbers changing", [](int n) { DebugPrintf("RPG: retry %d\n", n); }, kDebugLinesPerKind},
        {"the same through the line form", [](int n) { DebugPrintfLine("RPG: line %d", n); }, kDebugLinesPerKind},
        {"a bare conversion, texts changing",
         [](int n) { DebugPrintf("%s\n", ("setting " + std::to_string(n)).c_str()); }, 200},
        {"a bare conversion, one text", [](int) { DebugPrintf("%s\n", "same text"); }, kDebugLinesPerKind},
        {"automation output", [](int n) { DebugPrintfAutomation("AUTO %d\n", n); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_nowMs += kDebugRateWindowMs;
        output.clear();
        DebugPrintf("start\n");
        output.clear();
        for (int n = 0; n < 200; ++n)
            c.print(n);
        EXPECT_EQ(Lines().size(), c.printed);
    }
}

// A debug command's reply and a listing go out whole, however alike their
// lines.
TEST_F(DebugPrintRateTest, ADebugCommandsOutputIsNeverCut)
{
    std::string reply;
    {
        DebugOutputCopy copy(reply);
        for (int n = 0; n < 300; ++n)
            DebugPrintf("row %d\n", n);
    }
    EXPECT_EQ(Lines().size(), 300u);
    EXPECT_NE(reply.find("row 299\n"), std::string::npos);

    output.clear();
    {
        const DebugWholeOutput listing;
        for (int n = 0; n < 300; ++n)
            DebugPrintf("row %d\n", n);
    }
    EXPECT_EQ(Lines().size(), 300u);
    DebugPrintf("row %d\n", 300);  // the listing's rows counted for nothing
    EXPECT_EQ(Lines().size(), 301u);
}

} // namespace
