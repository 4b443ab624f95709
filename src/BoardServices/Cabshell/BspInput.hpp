#pragma once

#include <cstddef>
#include <cstdint>

#include "Cabshell/KeyMonitor.hpp"

// One touch or key event on "BspUserInputQ" (30 messages of 268 bytes).
struct BspInputMessage {
    std::uint32_t kind;    // 1 pointer, 0 key
    std::uint8_t state;    // 1 pressed, 0xFF released
    std::uint8_t pad1[3];
    union {
        struct {
            std::uint16_t x;  // client pixels
            std::uint16_t y;
        } pointer;
        std::uint32_t keyCode;
    } u;
    std::uint8_t keyDown;  // key messages: 1 pressed, 0 released
    std::uint8_t unused[255];
};
static_assert(sizeof(BspInputMessage) == 268);
static_assert(offsetof(BspInputMessage, state) == 4);
static_assert(offsetof(BspInputMessage, u) == 8);
static_assert(offsetof(BspInputMessage, keyDown) == 12);

constexpr const char* kBspUserInputQueueName = "BspUserInputQ";
constexpr std::uint32_t kBspUserInputQueueDepth = 30;
constexpr std::uint8_t BSP_INPUT_PRESSED = 1;
constexpr std::uint8_t BSP_INPUT_RELEASED = 0xFF;

BspInputMessage MakePointerMessage(bool pressed, std::uint16_t x, std::uint16_t y);
BspInputMessage MakeKeyMessage(bool pressed, std::uint32_t code);

// Virtual key numbers of the keys the window knows (the device's key codes).
enum VirtualKey : std::uint32_t {
    VK_ENTER = 13,
    VK_ESCAPE = 27,
    VK_HOME = 36,
    VK_UP = 38,
    VK_DOWN = 40,
    VK_A = 65,
    VK_Z = 90,
    VK_MENU_F9 = 120,
};

// Turns window input into input messages, as the window procedure does:
// keys through the key monitor, the right and middle buttons as escape and
// enter, the wheel as up and down. Every message goes to the sink; the sink
// must not block (a full queue drops the input).
class BspInputTranslator {
public:
    using Sink = void (*)(const BspInputMessage&, void* context);
    using Clock = std::uint32_t (*)();

    BspInputTranslator(KeyMonitor* monitor, Sink sink, void* context, Clock clock)
        : m_monitor(monitor), m_sink(sink), m_context(context), m_clock(clock)
    {
    }

    void KeyDown(std::uint32_t virtualKey, bool repeat);
    void KeyUp(std::uint32_t virtualKey);
    void LeftButton(bool pressed, int x, int y);
    void RightButton(bool pressed);
    void MiddleButton(bool pressed);
    void Wheel(int delta);

private:
    std::uint32_t Monitor(std::uint32_t code);
    void SendKey(bool pressed, std::uint32_t code);

    KeyMonitor* m_monitor;
    Sink m_sink;
    void* m_context;
    Clock m_clock;
};
