#pragma once

#include <cstdint>

// The program-wide list of synchronisation objects (mutexes, semaphores,
// events, critical sections) by handle and name, kept so that a debug command
// can list them. On this host a handle is the address of the object.
using SyncObjectHandle = std::uintptr_t;

constexpr SyncObjectHandle SYNC_OBJECT_NOT_FOUND = ~SyncObjectHandle{0};
constexpr std::uint32_t SYNC_OBJECT_NAME_LENGTH = 49;

inline SyncObjectHandle SyncObjectHandleOf(const void* object)
{
    return reinterpret_cast<SyncObjectHandle>(object);
}

void SyncObjectListCreate();
void SyncObjectListDestroy();
// A null handle is ignored; a null or empty name is listed as "Unnamed0x%x".
void SyncObjectListAdd(SyncObjectHandle handle, const char* name);
// Non-zero when removed; 0 (with a message) when not found.
int SyncObjectListRemove(SyncObjectHandle handle);
// SYNC_OBJECT_NOT_FOUND when the name is not listed.
SyncObjectHandle SyncObjectListFind(const char* name);
void SyncObjectListShow();
