#pragma once

class SteppedClock;

namespace gdrbltest {
// The timer service's clock of the test program.
SteppedClock& Clock();
}  // namespace gdrbltest
