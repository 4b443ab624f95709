#pragma once

#include <cstdint>

// Counts the times the user interface started on a fresh terminal: one that
// holds the pool as it was loaded and none of the run-time objects. What
// keeps ids of run-time objects or values last sent to the terminal drops
// them once the count moved, so nothing is skipped as already there.
std::uint32_t UITerminalEpoch();
// Used by a test that gives the user interface a new terminal.
void UIStartFreshTerminal();

// A value kept about the terminal, back to T{} on a fresh terminal.
// User interface task only.
template <class T>
class UITerminalKept {
public:
    T& Get()
    {
        if (m_epoch != UITerminalEpoch()) {
            m_value = T{};
            m_epoch = UITerminalEpoch();
        }
        return m_value;
    }

private:
    T m_value{};
    std::uint32_t m_epoch = UITerminalEpoch();
};
