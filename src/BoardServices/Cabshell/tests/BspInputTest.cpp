#include <gtest/gtest.h>

#include <vector>

#include "Cabshell/BspInput.hpp"

namespace {

struct NoActions : KeyMonitorActions {
    void Reboot() override {}
    void DebugDump() override {}
    void ScreenSnapshot() override {}
    void EnterDimMode() override {}
    void MenuKeyHeld(int) override {}
};

struct Collected {
    std::vector<BspInputMessage> messages;
};

void Collect(const BspInputMessage& m, void* context) { static_cast<Collected*>(context)->messages.push_back(m); }
std::uint32_t Zero() { return 0; }

struct Sent {
    std::uint32_t kind;
    std::uint8_t state;
    std::uint32_t code;
};

}  // namespace

TEST(BspInput, LayoutOfPointerAndKeyMessages)
{
    BspInputMessage p = MakePointerMessage(true, 799, 479);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[8] | b[9] << 8, 799);
    EXPECT_EQ(b[10] | b[11] << 8, 479);
    BspInputMessage k = MakeKeyMessage(false, BSP_KEY_RELEASED);
    b = reinterpret_cast<const std::uint8_t*>(&k);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[4], 0xFF);
    EXPECT_EQ(b[8], 6);
    EXPECT_EQ(b[12], 0);
    for (int i = 13; i < 268; ++i)
        ASSERT_EQ(b[i], 0);
}

TEST(BspInput, WindowInputBecomesMessages)
{
    NoActions actions;
    KeyMonitor monitor(actions);
    Collected out;
    BspInputTranslator input(&monitor, &Collect, &out, &Zero);

    input.KeyDown(VK_UP, false);
    input.KeyDown(VK_UP, true);        // arrows repeat
    input.KeyDown(VK_ENTER, false);
    input.KeyDown(VK_ENTER, true);     // enter does not
    input.KeyUp(VK_ENTER);
    input.KeyUp(VK_UP);                // arrow releases are not reported
    input.KeyDown(VK_A + 2, false);    // C
    input.KeyDown(112, false);         // an unmapped key
    input.Wheel(0);                    // no delta, nothing
    input.Wheel(-120);
    input.RightButton(true);
    input.RightButton(false);
    input.LeftButton(true, 10, 20);

    const Sent want[] = {
        {0, 1, BSP_KEY_UP}, {0, 1, BSP_KEY_UP},     {0, 1, BSP_KEY_ENTER},     {0, 0xFF, BSP_KEY_RELEASED},
        {0, 1, 9},          {0, 1, BSP_KEY_DOWN},   {0, 1, BSP_KEY_ESCAPE},    {0, 0xFF, BSP_KEY_RELEASED},
        {1, 1, 10 | 20u << 16},
    };
    ASSERT_EQ(out.messages.size(), sizeof want / sizeof want[0]);
    for (std::size_t i = 0; i < out.messages.size(); ++i) {
        EXPECT_EQ(out.messages[i].kind, want[i].kind) << i;
        EXPECT_EQ(out.messages[i].state, want[i].state) << i;
        EXPECT_EQ(out.messages[i].u.keyCode, want[i].code) << i;
    }
}

TEST(BspInput, SwallowedKeysStillSendCodeZero)
{
    NoActions actions;
    KeyMonitor monitor(actions);
    Collected out;
    BspInputTranslator input(&monitor, &Collect, &out, &Zero);
    input.KeyDown(VK_HOME, false);
    input.KeyDown(VK_ENTER, false);
    input.KeyDown(VK_ESCAPE, false);
    ASSERT_EQ(out.messages.size(), 3u);
    EXPECT_EQ(out.messages[0].u.keyCode, BSP_KEY_HOME);
    EXPECT_EQ(out.messages[1].u.keyCode, 0u);
    EXPECT_EQ(out.messages[2].u.keyCode, 0u);
}
