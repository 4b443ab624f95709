#pragma once

#include <cstdint>

#include "Board/BoardDevice.hpp"

// The implement (work) switch wired to the display's digital input. The
// performance data task initialises it, polls it every 160 ms and publishes
// its state when it changes; the diagnostic node reads it.
class ImplementSwitchBase {
public:
    // isAdvanced tells whether the display runs its advanced personality, on
    // which the input is not used.
    explicit ImplementSwitchBase(bool (*isAdvanced)());
    virtual ~ImplementSwitchBase() = default;
    ImplementSwitchBase(const ImplementSwitchBase&) = delete;
    ImplementSwitchBase& operator=(const ImplementSwitchBase&) = delete;

    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // The input into state (1 for any non-zero word); false when it cannot
    // be read.
    virtual bool ReadState(std::uint8_t& state) = 0;

    // 1 when the input is ready (or not used), 0 when it failed or was
    // initialised already.
    std::uint32_t Initialize();
    std::uint32_t Shutdown();
    // 1 when the state changed since the last poll.
    std::uint32_t Poll();
    std::uint8_t GetState() const { return m_state; }
    bool IsInitialized() const { return m_initialized; }

private:
    bool (*m_isAdvanced)();
    bool m_initialized = false;
    std::uint8_t m_state = 0;
};

// The switch on the board's "PIO1:".
class ImplementSwitchKX3WinCE final : public ImplementSwitchBase {
public:
    ImplementSwitchKX3WinCE();
    explicit ImplementSwitchKX3WinCE(bool (*isAdvanced)()) : ImplementSwitchBase(isAdvanced) {}

    bool Open() override;
    bool Close() override;
    bool ReadState(std::uint8_t& state) override;

private:
    BoardDevice m_device;
};

// The program's one switch.
ImplementSwitchBase& TheImplementSwitch();

// For the diagnostic node: the state of the program's switch.
std::uint8_t PerfDataGetImplementSwitchState();
