#pragma once

#include <cstdint>

class DebugHistory;

// Checkpoints measure the time between two passes of the same point in the
// code and log it into the "Checkpoint Log" history (created on the first
// pass, 8192 entries). At most 64 distinct names.
//
//     DebugCheckpoint("GPS fix", 190, 210);   // logs passes 190..210 ms apart

// Creates the lock "DebugCheckpointLock". Called once by the cold boot right
// after DebugHistoryInit; later calls do nothing.
void DebugCheckpointInit();
// Deletes the "Checkpoint Log", the table and the lock. Called with
// DebugHistoryShutdown.
void DebugCheckpointShutdown();

// Logs the first pass of a name and every later pass whose distance to the
// previous one lies within minimumMs..maximumMs (both included).
void DebugCheckpoint(const char* name, std::uint32_t minimumMs, std::uint32_t maximumMs);

// The "Checkpoint Log", null before the first checkpoint.
DebugHistory* DebugCheckpointLog();
