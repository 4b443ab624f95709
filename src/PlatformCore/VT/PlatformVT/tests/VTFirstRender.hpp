#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PlatformVT/VT.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"

// The terminal's first render pass (an initialised TheVT), stepping the
// clock through its settle time; input is taken only after it.
inline void RenderFirstPass(SteppedClock& clock)
{
    VTSetRenderEnabled(true);
    std::atomic<bool> done{false};
    std::thread render([&] {
        TheVT().Render();
        done = true;
    });
    const bool rendered = testsupport::WaitFor([&] {
        clock.Advance(2);
        return done.load();
    });
    render.join();
    ASSERT_TRUE(rendered);
    ASSERT_TRUE(TheVT().IsFirstRenderDone());
}
