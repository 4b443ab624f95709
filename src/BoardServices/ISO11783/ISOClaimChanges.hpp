#pragma once

#include <cstdint>

// Every claim result the stack reports to a node (claimed, lost, failed)
// counts as a change, so that whoever waits for another task's node to
// finish its claim wakes on the change rather than polling for it.
std::uint64_t ISOClaimChangeCount();
// Returns once the count differs from `seen`, or after boundMs of host time.
void ISOWaitForClaimChange(std::uint64_t seen, std::uint32_t boundMs);
// Counts as a change without one: every waiter looks again (a stop of the
// waiting side ends waits the claims alone would not).
void ISOWakeClaimWaiters();
