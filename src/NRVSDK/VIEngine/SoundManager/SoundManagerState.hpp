#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "SoundManager/SoundRequest.hpp"

// The tables the sound manager's queue side and data side share.
struct SoundManagerTables {
    // "smMutex": the queue, the resident tables and the request states.
    std::unique_ptr<MutualExclusionSemaphore> lock;
    std::vector<std::unique_ptr<SoundRequest>> resident;
    // Sound id to the resident index with bit 31 set.
    std::map<std::uint32_t, std::uint32_t> residentIds;
    std::uint32_t nextResidentId = 0;
    // Read by any task that plays, set from the settings pages.
    std::array<std::atomic<std::uint8_t>, 4> levels{};
};

SoundManagerTables& SMTables();

constexpr std::uint32_t SM_RESIDENT_BIT = 0x80000000u;
constexpr std::uint32_t SM_FIRST_RUNTIME_SOUND_ID = 256;
