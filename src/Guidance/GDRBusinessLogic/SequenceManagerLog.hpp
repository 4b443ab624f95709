#pragma once

#include <cstdint>

class DebugHistory;

// The sequence manager's debug history "SequenceManager" (thread-safe,
// 1024 entries), registered on first use.
DebugHistory& SequenceManagerLog();

// Exit codes 192, 253, 254 and 255 report no fault.
bool SequenceExitCodeIsFault(std::uint32_t exitCode);

// A tag id's four words, for "0x%x%x%x%x".
#define SEQUENCE_ID_WORDS(id) (id).GetWord(0), (id).GetWord(1), (id).GetWord(2), (id).GetWord(3)
