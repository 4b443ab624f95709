#pragma once

#include <cstddef>
#include <cstdint>

// A small store of named data items through which tasks leave each other
// values (the screen's "DimModeState", for one). Up to ten items of at most
// 4,096 bytes, each with its own lock so readers and writers of different
// items do not block one another; every wait is limited to 200 ms. The items
// live in the shared data region "NRVRuntimeRegistry". Results are true or
// false only; nothing is printed.

constexpr std::uint32_t RUNTIME_REGISTRY_ITEMS = 10;
constexpr std::uint32_t RUNTIME_REGISTRY_NAME_SIZE = 50;  // 49 characters and a terminator
constexpr std::uint32_t RUNTIME_REGISTRY_DATA_SIZE = 4096;

// The region's layout. The lock words hold the registry's own numbers for its
// locks (the locks themselves are objects of the process).
struct RuntimeRegistryItem {
    char Name[RUNTIME_REGISTRY_NAME_SIZE];  // empty = free slot
    std::uint8_t Data[RUNTIME_REGISTRY_DATA_SIZE];
    std::uint32_t DataLength;
    std::uint32_t MutexHandle;
};
struct RuntimeRegistryBlock {
    std::uint32_t ListMutexHandle;
    RuntimeRegistryItem Items[RUNTIME_REGISTRY_ITEMS];
};
static_assert(offsetof(RuntimeRegistryItem, Data) == 50);
static_assert(offsetof(RuntimeRegistryItem, DataLength) == 4148);
static_assert(offsetof(RuntimeRegistryItem, MutexHandle) == 4152);
static_assert(sizeof(RuntimeRegistryItem) == 4156);
static_assert(offsetof(RuntimeRegistryBlock, Items) == 4);
static_assert(sizeof(RuntimeRegistryBlock) == 41564);

bool RuntimeRegistryInit();
void RuntimeRegistryExit();
bool RuntimeRegistrySet(const char* name, const void* data, std::uint32_t length);
// Reports the stored length through length; copies (and answers true) only
// when the data fits into size bytes.
bool RuntimeRegistryGet(const char* name, void* buffer, std::uint32_t size, std::uint32_t* length);
