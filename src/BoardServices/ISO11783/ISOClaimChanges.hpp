#pragma once

#include <cstdint>

// Every claim result the stack reports to a node (claimed, lost, failed),
// and the stack becoming available (set up, woken), counts as a change, so that whoever waits for another task's node to
// finish its claim wakes on the change rather than polling for it.
std::uint64_t ISOClaimChangeCount();
constexpr std::uint32_t ISO_CLAIM_WAIT_FOREVER = 0xFFFFFFFFu;
// Returns once the count differs from `seen`, or after boundMs of host time
// (ISO_CLAIM_WAIT_FOREVER: only at the change).
void ISOWaitForClaimChange(std::uint64_t seen, std::uint32_t boundMs);
// Runs `observer` after each claim result and each time the stack becomes
// available, in the stack's thread (null: none); it must not wait.
void ISOSetClaimChangeObserver(void (*observer)());
// Counts as a change without one: every waiter looks again (a stop of the
// waiting side ends waits the claims alone would not).
void ISOWakeClaimWaiters();
// Returns true once the node's claim has succeeded, false once stop() holds
// (null: never), waking on each change. With remindMs not 0, remind() runs
// each time that much host time passed while the claim is still not done.
bool ISOWaitForClaimUnless(std::uint8_t node, bool (*stop)(), std::uint32_t remindMs = 0, void (*remind)() = nullptr);
