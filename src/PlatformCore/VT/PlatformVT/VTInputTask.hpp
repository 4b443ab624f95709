#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Task VTInput: the records the display window puts on "BspUserInputQ"
// become the terminal's key and pointing events; a key or touch that keeps
// repeating for too long is reported once as stuck.

// Records as the window writes them (268 bytes, little-endian).
enum VTInputKind : std::uint32_t {
    VT_INPUT_KEY = 0,
    VT_INPUT_POINTER = 1,
    VT_INPUT_LOAD_POOL_FILE = 2,
    VT_INPUT_REPLAY_RECORDING = 3,
};
constexpr std::size_t kVTInputRecordSize = 268;
constexpr std::size_t kVTInputPathOffset = 8;

// Repeat reports after which a key or the touch screen counts as stuck
// ([StuckCounts] of VTData.sdm).
struct VTStuckLimits {
    std::uint32_t bezel = 100000;
    std::uint32_t touchscreen = 100000;
};
VTStuckLimits VTReadStuckLimits();

// Turns input records into events; keeps the repeat counts between them.
class VTInputHandler {
public:
    explicit VTInputHandler(const VTStuckLimits& limits) : m_limits(limits) {}
    void Handle(const std::uint8_t* record, std::size_t length);

private:
    void OnKey(std::int8_t event, std::uint32_t keyCode, std::uint8_t keyState);
    void OnPointer(std::int8_t event, std::uint16_t x, std::uint16_t y);

    VTStuckLimits m_limits;
    std::uint32_t m_keyRepeats = 0;
    std::uint32_t m_touchRepeats = 0;
};

// The task's body while running is set: it reads nothing before the
// terminal's first render and drops what comes while the unit goes to sleep.
void VTInputTask(const std::atomic<bool>& running);
