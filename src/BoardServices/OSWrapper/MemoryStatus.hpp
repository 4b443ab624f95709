#pragma once

#include <cstdint>

// The machine's physical memory: total and what is still available to
// programs. False when the host does not tell.
bool OSGetPhysicalMemory(std::uint64_t* total, std::uint64_t* available);

// Prints the global memory summary (the memShow debug command); the argument
// is not used.
void MemShow(int unused);
