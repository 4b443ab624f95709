#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cabshell/KeyMonitor.hpp"

namespace {

struct RecordingActions : KeyMonitorActions {
    std::vector<std::string> log;
    void Reboot() override { log.push_back("reboot"); }
    void DebugDump() override { log.push_back("dump"); }
    void ScreenSnapshot() override { log.push_back("snapshot"); }
    void EnterDimMode() override { log.push_back("dim"); }
    void MenuKeyHeld(int seconds) override { log.push_back("menu" + std::to_string(seconds)); }
};

// One step of a scenario: a key at a time, or a tick at a time (code -1).
struct Step {
    int code;
    std::uint32_t at;
    std::uint32_t delivered;  // expected result of a key event
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> actions;
};

constexpr int TICK = -1;

}  // namespace

TEST(KeyMonitor, ServiceCombinations)
{
    const Scenario scenarios[] = {
        {"home enter escape reboots",
         {{5, 0, 5}, {4, 10, 0}, {3, 20, 0}, {6, 30, 0}, {6, 40, 6}, {6, 50, 6}},
         {"reboot"}},
        {"home escape enter reboots",
         {{5, 0, 5}, {3, 10, 0}, {4, 20, 0}},
         {"reboot"}},
        {"home menu released then home released: one snapshot at the next tick",
         {{5, 0, 5}, {45, 10, 0}, {6, 20, 0}, {6, 100, 6}, {TICK, 200, 0}, {TICK, 400, 0}},
         {"snapshot"}},
        {"second menu press within 600 ms: full dump and no snapshot",
         {{5, 0, 5}, {45, 10, 0}, {6, 20, 0}, {45, 300, 0}, {TICK, 400, 0}, {TICK, 1000, 0}},
         {"dump"}},
        {"menu released and nothing more: snapshot after 600 ms, back to home held",
         {{5, 0, 5}, {45, 10, 0}, {6, 20, 0}, {TICK, 600, 0}, {TICK, 620, 0}},
         {"snapshot"}},
        {"home held 4 s dims once",
         {{5, 0, 5}, {TICK, 3999, 0}, {TICK, 4000, 0}, {TICK, 9000, 0}, {6, 9100, 0}, {4, 9200, 4}},
         {"dim"}},
        {"menu held alone 5 s",
         {{45, 0, 45}, {TICK, 4999, 0}, {TICK, 5000, 0}, {TICK, 6000, 0}, {6, 6100, 6}},
         {"menu60"}},
        {"other keys pass through every state",
         {{1, 0, 1}, {5, 10, 5}, {2, 20, 2}, {4, 30, 4}},
         {}},
    };

    for (const auto& s : scenarios) {
        RecordingActions actions;
        KeyMonitor monitor(actions);
        for (const auto& step : s.steps) {
            if (step.code == TICK)
                monitor.Tick(step.at);
            else
                EXPECT_EQ(monitor.Event(static_cast<std::uint32_t>(step.code), step.at), step.delivered)
                    << s.name << " at " << step.at;
        }
        EXPECT_EQ(actions.log, s.actions) << s.name;
    }
}

namespace {
std::uint32_t g_now = 0;
std::uint32_t Now() { return g_now; }
}  // namespace

// Keys that do not come through the window meet the same monitor once it is
// installed, and pass unchanged while none is.
TEST(KeyMonitor, InstalledMonitorSeesKeysFromOutsideTheWindow)
{
    EXPECT_EQ(KeyMonitorEvent(5), 5u);
    EXPECT_EQ(KeyMonitorEvent(4), 4u);
    RecordingActions actions;
    KeyMonitor monitor(actions);
    KeyMonitorInstall(&monitor, &Now);
    EXPECT_EQ(KeyMonitorEvent(5), 5u);
    EXPECT_EQ(KeyMonitorEvent(4), 0u) << "home held: enter belongs to a combination";
    EXPECT_EQ(KeyMonitorEvent(3), 0u);
    EXPECT_EQ(actions.log, std::vector<std::string>{"reboot"});
    KeyMonitorInstall(nullptr, nullptr);
    EXPECT_EQ(KeyMonitorEvent(4), 4u);
}
