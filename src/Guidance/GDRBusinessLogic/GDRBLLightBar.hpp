#pragma once

#include <cstdint>

// The business logic's side of the external lightbar, as far as the task's
// senders reach it so far: the error filter that a track change resets.
class GDRBLLightBar {
public:
    virtual ~GDRBLLightBar() = default;
    // The next error is taken unfiltered.
    void ResetFilter() { m_filterReset = 1; }
    bool IsFilterResetPending() const { return m_filterReset != 0; }

private:
    std::uint8_t m_filterReset = 0;
};
