#pragma once

#include <cstdint>
#include <mutex>

// Bezel key codes as they travel in input messages.
enum BspKeyCode : std::uint32_t {
    BSP_KEY_SWALLOWED = 0,
    BSP_KEY_UP = 1,
    BSP_KEY_DOWN = 2,
    BSP_KEY_ESCAPE = 3,
    BSP_KEY_ENTER = 4,
    BSP_KEY_HOME = 5,
    BSP_KEY_RELEASED = 6,
    BSP_KEY_A = 7,  // ... BSP_KEY_A + 25 is Z
    BSP_KEY_Z = 32,
    BSP_KEY_MENU = 45,
};

// What the service key combinations do; the window supplies the real actions.
class KeyMonitorActions {
public:
    virtual ~KeyMonitorActions() = default;
    virtual void Reboot() = 0;
    virtual void DebugDump() = 0;
    virtual void ScreenSnapshot() = 0;
    virtual void EnterDimMode() = 0;
    virtual void MenuKeyHeld(int seconds) = 0;
};

// Recognises the service key combinations among the bezel keys: home+enter+
// escape reboots, home+menu takes a snapshot (or with a second menu press the
// full debug dump), home held dims the screen, menu held alone opens the menu.
// Keys that belong to a combination are swallowed (code 0).
class KeyMonitor {
public:
    explicit KeyMonitor(KeyMonitorActions& actions) : m_actions(actions) {}

    std::uint32_t Event(std::uint32_t code, std::uint32_t nowMs);
    // The window timer's 200 ms tick.
    void Tick(std::uint32_t nowMs);
    int State() const { return m_state; }

private:
    KeyMonitorActions& m_actions;
    std::mutex m_lock;  // "semKeyMon": the window and the terminal's input thread both feed keys
    int m_state = 0;
    std::uint32_t m_stamp = 0;
};

// The program's key monitor, for keys that reach the display other than
// through its window (an external input module's). Without one installed
// every code passes unchanged. Null uninstalls; clock gives the time base.
void KeyMonitorInstall(KeyMonitor* monitor, std::uint32_t (*clock)());
// Passes one key code through the installed monitor: the code to deliver,
// 0 when the monitor swallowed it.
std::uint32_t KeyMonitorEvent(std::uint32_t code);
