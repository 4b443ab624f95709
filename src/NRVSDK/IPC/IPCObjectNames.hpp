#pragma once

#include "IPC/IPCIds.hpp"

// The OS object name of a named IPC object (queue, region, partition, domain,
// semaphore set), or null when the registry has no entry for the id. The text
// lives for the whole program.
const char* IPCGetObjectName(IPCId_T id);
