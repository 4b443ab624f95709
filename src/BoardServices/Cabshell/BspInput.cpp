/*
 * Translates key, button and wheel events into fixed-size input messages and hands them to the
 * sink together with the caller's context. Key codes, including those made from the right and
 * middle buttons and the wheel, pass through the key monitor first, which may turn them into 0.
 * Left-button messages go straight to the sink with their coordinates.
 */
#include "Cabshell/BspInput.hpp"

#include <algorithm>
#include <cstring>

BspInputMessage MakePointerMessage(bool pressed, std::uint16_t x, std::uint16_t y)
{
    BspInputMessage m;
    // Clears the padding and the unused tail as well, so all 268 bytes have a defined value when
    // the message is copied.
    std::memset(&m, 0, sizeof m);
    m.kind = 1;
    m.state = pressed ? BSP_INPUT_PRESSED : BSP_INPUT_RELEASED;
    m.u.pointer.x = x;
    m.u.pointer.y = y;
    return m;
}

BspInputMessage MakeKeyMessage(bool pressed, std::uint32_t code)
{
    BspInputMessage m;
    std::memset(&m, 0, sizeof m);
    m.kind = 0;
    m.state = pressed ? BSP_INPUT_PRESSED : BSP_INPUT_RELEASED;
    m.u.keyCode = code;
    m.keyDown = pressed ? 1 : 0;
    return m;
}

// Without a monitor the code passes unchanged and the clock is not called; with one, the clock
// must be valid.
std::uint32_t BspInputTranslator::Monitor(std::uint32_t code)
{
    return m_monitor != nullptr ? m_monitor->Event(code, m_clock()) : code;
}

void BspInputTranslator::SendKey(bool pressed, std::uint32_t code)
{
    BspInputMessage m = MakeKeyMessage(pressed, code);
    m_sink(m, m_context);
}

// The arrows are tested before the repeat flag, which is what lets them through while held.
// Letters map by offset: key 67 (C) becomes 7 + (67 - 65) = 9. Unknown keys send nothing.
void BspInputTranslator::KeyDown(std::uint32_t virtualKey, bool repeat)
{
    std::uint32_t code = 0;
    // The arrows repeat while held; the other keys give one press.
    if (virtualKey == VK_UP)
        code = BSP_KEY_UP;
    else if (virtualKey == VK_DOWN)
        code = BSP_KEY_DOWN;
    else if (repeat)
        return;
    else if (virtualKey == VK_ENTER)
        code = BSP_KEY_ENTER;
    else if (virtualKey == VK_ESCAPE)
        code = BSP_KEY_ESCAPE;
    else if (virtualKey == VK_HOME)
        code = BSP_KEY_HOME;
    else if (virtualKey == VK_MENU_F9)
        code = BSP_KEY_MENU;
    else if (virtualKey >= VK_A && virtualKey <= VK_Z)
        code = BSP_KEY_A + (virtualKey - VK_A);
    else
        return;
    // A code the key monitor swallowed still goes out, as code 0.
    SendKey(true, Monitor(code));
}

// The reported keys share one release code, so a receiver cannot tell from it which key went up.
// The arrows send no release.
void BspInputTranslator::KeyUp(std::uint32_t virtualKey)
{
    bool reported = virtualKey == VK_ENTER || virtualKey == VK_ESCAPE || virtualKey == VK_HOME ||
                    virtualKey == VK_MENU_F9 || (virtualKey >= VK_A && virtualKey <= VK_Z);
    if (!reported)
        return;
    SendKey(false, Monitor(BSP_KEY_RELEASED));
}

void BspInputTranslator::LeftButton(bool pressed, int x, int y)
{
    // Clamping comes before the narrowing cast: x = -5 becomes 0, where a bare cast would give
    // 65531.
    BspInputMessage m = MakePointerMessage(pressed, static_cast<std::uint16_t>(std::clamp(x, 0, 0xFFFF)),
                                           static_cast<std::uint16_t>(std::clamp(y, 0, 0xFFFF)));
    m_sink(m, m_context);
}

void BspInputTranslator::RightButton(bool pressed)
{
    // Uses the same codes as the escape key, so this button also counts in the monitor's key
    // combinations.
    if (pressed)
        SendKey(true, Monitor(BSP_KEY_ESCAPE));
    else
        SendKey(false, Monitor(BSP_KEY_RELEASED));
}

void BspInputTranslator::MiddleButton(bool pressed)
{
    if (pressed)
        SendKey(true, Monitor(BSP_KEY_ENTER));
    else
        SendKey(false, Monitor(BSP_KEY_RELEASED));
}

// The sign alone matters: one call gives at most one press whatever the size of delta, and no
// release follows.
void BspInputTranslator::Wheel(int delta)
{
    if (delta > 0)
        SendKey(true, Monitor(BSP_KEY_UP));
    else if (delta < 0)
        SendKey(true, Monitor(BSP_KEY_DOWN));
}
