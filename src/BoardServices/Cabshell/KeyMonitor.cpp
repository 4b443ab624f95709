/*
 * Runs a state machine over bezel key codes: Event moves it on key presses and releases, Tick on
 * elapsed time. Both use m_state and m_stamp under m_lock, and the actions run with that lock
 * held, so an action must not call back into Event or Tick. The free functions route keys from
 * elsewhere to one installed monitor.
 */
#include "Cabshell/KeyMonitor.hpp"

#include "OSWrapper/DebugPrint.hpp"

namespace {
// Guards the installed monitor against its removal while a key passes.
std::mutex g_installLock;
KeyMonitor* g_installed = nullptr;
std::uint32_t (*g_clock)() = nullptr;

constexpr std::uint32_t kDimAfterMs = 3999;
constexpr std::uint32_t kSecondMenuWindowMs = 599;
constexpr std::uint32_t kMenuHeldMs = 5000;
}  // namespace

std::uint32_t KeyMonitor::Event(std::uint32_t code, std::uint32_t nowMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const bool home = code == BSP_KEY_HOME, enter = code == BSP_KEY_ENTER, escape = code == BSP_KEY_ESCAPE,
               menu = code == BSP_KEY_MENU, released = code == BSP_KEY_RELEASED;
    // Other keys pass through unchanged in the combination states, but in state 2 they end the
    // combination.
    const bool monitored = home || enter || escape || menu || released;

    // States: 0 idle, 1 snapshot due at the next tick, 2 home held, 3 and 4 home with enter or
    // escape, 5 home with menu, 6 waiting for a second menu press, 7 dump done, 8 dimmed, 9 menu
    // held, 10 long hold reported.
    switch (m_state) {
    case 0:
    case 1:
        if (home) {
            m_state = 2;
            m_stamp = nowMs;
        } else if (menu) {
            m_state = 9;
            m_stamp = nowMs;
        }
        return code;
    case 2:
        if (home)
            return code;
        if (enter) {
            m_state = 3;
            return BSP_KEY_SWALLOWED;
        }
        if (escape) {
            m_state = 4;
            return BSP_KEY_SWALLOWED;
        }
        if (menu) {
            m_state = 5;
            return BSP_KEY_SWALLOWED;
        }
        m_state = 0;
        return code;
    case 3:
    case 4:
        if (!monitored)
            return code;
        // Enter and escape may come in either order. A release is taken as that of the second key,
        // so home still counts as held and its time stamp is kept.
        if ((m_state == 3 && escape) || (m_state == 4 && enter))
            m_actions.Reboot();
        else if (released)
            m_state = 2;
        return BSP_KEY_SWALLOWED;
    case 5:
        if (!monitored)
            return code;
        if (released) {
            m_state = 6;
            // Restarts the time, so the window for the second menu press runs from this release.
            m_stamp = nowMs;
        }
        return BSP_KEY_SWALLOWED;
    case 6:
        if (!monitored)
            return code;
        if (menu) {
            m_actions.DebugDump();
            m_state = 7;
        } else if (released) {
            // A further release means home was let go too; the snapshot is left to the next Tick.
            m_state = 1;
            return code;
        }
        return BSP_KEY_SWALLOWED;
    case 7:
    case 8:
        if (!monitored)
            return code;
        // After a dump the release returns to home held; after dimming it ends the combination.
        if (released)
            m_state = m_state == 7 ? 2 : 0;
        return BSP_KEY_SWALLOWED;
    case 9:
    case 10:
        if (!monitored)
            return code;
        if (released) {
            m_state = 0;
            return code;
        }
        return BSP_KEY_SWALLOWED;
    default:
        m_state = 0;
        return code;
    }
}

void KeyMonitor::Tick(std::uint32_t nowMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Unsigned subtraction stays right when the clock wraps: a stamp of 0xFFFFFF00 and a time of
    // 0x100 give 512 ms.
    const std::uint32_t held = nowMs - m_stamp;
    switch (m_state) {
    case 1:
        m_actions.ScreenSnapshot();
        m_state = 0;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        if (held > kDimAfterMs) {
            m_actions.EnterDimMode();
            m_state = 8;
        }
        break;
    case 6:
        if (held > kSecondMenuWindowMs) {
            m_actions.ScreenSnapshot();
            m_state = 2;
        }
        break;
    case 9:
        if (held >= kMenuHeldMs) {
            DebugPrintf("<---- Menu held for 5 secs. ---->\n");
            m_actions.MenuKeyHeld(60);
            m_state = 10;
        }
        break;
    default:
        break;
    }
}

void KeyMonitorInstall(KeyMonitor* monitor, std::uint32_t (*clock)())
{
    std::lock_guard<std::mutex> guard(g_installLock);
    // A monitor without a clock counts as none, so KeyMonitorEvent never calls a null clock.
    g_installed = monitor != nullptr && clock != nullptr ? monitor : nullptr;
    g_clock = clock;
}

std::uint32_t KeyMonitorEvent(std::uint32_t code)
{
    // Held through the whole Event call: an uninstall waits for the key in progress, and no action
    // reached from here may call KeyMonitorInstall.
    std::lock_guard<std::mutex> guard(g_installLock);
    return g_installed != nullptr ? g_installed->Event(code, g_clock()) : code;
}
