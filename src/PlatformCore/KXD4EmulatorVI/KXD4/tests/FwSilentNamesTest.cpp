/*
 * Fills the lists of silent controllers, marks a pop-up as the shown one and checks which name
 * texts the draw functions post to the local command queue. Posted walks that queue and then
 * empties it, so each check sees only what was posted since the last one. A pop-up gets its names
 * once, and again when the redraw flag is set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCommands.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSilentNames.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

struct Placed {
    std::int16_t x, y;
    std::string text;
    bool operator==(const Placed&) const = default;
};

class FwSilentNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSWrapperInit();
        NRVReset();
        FwReset();
        RingsResetAll();
        CmdReset();
        SilentNamesReset();
    }
    static void Shown(std::uint8_t source, std::uint8_t code)
    {
        Rings().mcAlarms[0] = {source, code, 4};
        Rings().mcCount = 1;
    }
    // The texts of the posted list with the point each is moved to.
    static std::vector<Placed> Posted(std::uint8_t& popupCode)
    {
        std::vector<Placed> placed;
        const std::uint8_t* list = CmdLocalPeek();
        popupCode = 0;
        if (list == nullptr)
            return placed;
        std::int16_t x = 0;
        std::int16_t y = 0;
        // A record is two header bytes and r[1] bytes of data, so the next one starts r[1] + 2
        // further on, and a zero first byte ends the list.
        for (const std::uint8_t* r = list; r[0] != 0; r += r[1] + 2) {
            if (r[2] == 0x10 && r[3] == 7)
                popupCode = r[4];
            if (r[2] == 0x12)
                CmdUnpackXY(r + 3, x, y);
            // r[1] counts the command byte too, so the text has at most r[1] - 1 bytes. The bound
            // matters when the text fills its record and has no terminator.
            if (r[2] == 0x14)
                placed.push_back({x, y, std::string(reinterpret_cast<const char*>(r + 3), strnlen(reinterpret_cast<const char*>(r + 3), r[1] - 1))});
        }
        CmdLocalReset();
        return placed;
    }
    static void Name(char (*names)[20], int i, const char* name) { std::strncpy(names[i], name, 19); }
};

TEST_F(FwSilentNamesTest, ThePopUpsListTheirSilentControllers)
{
    for (int i = 0; i < 4; ++i)
        Name(gSilentNames200, i, ("Node " + std::to_string(i)).c_str());
    // The count of 6 is cut to the 4 names that fit, at y 92, 77, 62 and 47.
    gSilentCount200 = 6;  // more than the pop-up holds
    Shown(128, 200);
    ShareNamesDraw200();
    std::uint8_t code = 0;
    auto placed = Posted(code);
    EXPECT_EQ(code, 200);
    ASSERT_EQ(placed.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(placed[i], (Placed{40, static_cast<std::int16_t>(92 - 15 * i), "Node " + std::to_string(i)}));

    // Drawn once, and again on the redraw flag.
    ShareNamesDraw200();
    EXPECT_TRUE(Posted(code).empty());
    gSilentNamesRedraw = true;
    ShareNamesDraw200();
    EXPECT_EQ(Posted(code).size(), 4u);

    for (int i = 0; i < 5; ++i)
        Name(gSilentNames233, i, "Tractor");
    gSilentCount233 = 5;
    Shown(128, 233);
    // Called with pop-up 233 shown, this posts nothing, so the five texts below all come from the
    // second call.
    ShareNamesDraw200();
    ShareNamesDraw233();
    placed = Posted(code);
    EXPECT_EQ(code, 233);
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(placed[4], (Placed{40, 50, "Tractor"}));
}

TEST_F(FwSilentNamesTest, OnlyTheDisplaysOwnPopUpGetsTheNames)
{
    Name(gSilentNames200, 0, "Sprayer");
    gSilentCount200 = 1;
    std::uint8_t code = 0;
    // 127 is just below the display's own source 128, so a match on the code 200 alone is not
    // enough.
    for (const std::uint8_t source : {40, 127}) {
        Shown(source, 200);
        ShareNamesDraw200();
        EXPECT_TRUE(Posted(code).empty()) << int(source);
    }
    Rings().mcCount = 0;
    ShareNamesDraw200();
    EXPECT_TRUE(Posted(code).empty());
    // The shared list is left as it was.
    gCmdBuf[0] = 0x55;
    gCmdLen = 1;
    Shown(128, 200);
    ShareNamesDraw200();
    EXPECT_EQ(Posted(code).size(), 1u);
    EXPECT_EQ(gCmdBuf[0], 0x55);
    EXPECT_EQ(gCmdLen, 1);
}

} // namespace
