#pragma once

#include <cstddef>
#include <cstdint>

#include "VTCommon/BEMRegion.hpp"

// The button event manager: turns presses of soft keys and buttons and touches
// of the screen into the activation and pointing messages a working set
// expects, from a thread of its own (BtnEvntMgr) driven only by commands on
// its queue "qBEM". Any thread may call the operations below; each posts one
// command and answers false when the manager is not running.

// A list has room for this many records; the last is never stored.
constexpr std::uint32_t BEM_MAX_REGIONS = 1024;
constexpr std::uint32_t BEM_HELD_PERIOD_MS = 200;

// Sends the message to the queue and wakes the manager; false when it is not
// running or the send failed.
bool BEM_PostCommand(const BEMRegion& message);

bool BEM_SetFocusedRegion(const BEMRegion& region);
bool BEM_BeginRegions();
bool BEM_EndRegions();
bool BEM_AddRegion(const BEMRegion& region);
bool BEM_PressFocused();
bool BEM_ReleaseKey();
bool BEM_PressSoftKey(std::uint8_t letter);
bool BEM_TouchDown(std::int32_t x, std::int32_t y);
bool BEM_TouchUp(std::int32_t x, std::int32_t y);
bool BEM_ReleaseHeldButton();
// Ends the manager without releasing a held button and returns once its queue
// is gone; false at once when it has no queue (not started, or ended).
bool BEM_Terminate();

// The thread body (task-table row 0/3700 "BtnEvntMgr").
void BEM_Task(void* unused);
