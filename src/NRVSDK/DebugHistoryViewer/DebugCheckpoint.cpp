#include "DebugHistoryViewer/DebugCheckpoint.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::size_t kMaxCheckpoints = 64;
constexpr std::uint32_t kLogEntries = 8192;
constexpr const char* kFormatSuffix = ":  Difference was %u.%03u seconds";

struct Checkpoint {
    std::string name;
    // The history's entries point at this text, so it lives as long as the log.
    std::string format;
    std::uint32_t lastPass = 0;
};

struct CheckpointState {
    MutualExclusionSemaphore lock{"DebugCheckpointLock"};
    // Everything below is guarded by lock.
    bool live = true;
    std::unique_ptr<DebugHistory> log;
    std::vector<Checkpoint> table;  // reserved once: formats never move
};

std::mutex g_stateMutex;  // guards g_state (the pointer, not the state)
std::shared_ptr<CheckpointState> g_state;

std::shared_ptr<CheckpointState> State()
{
    std::lock_guard<std::mutex> guard(g_stateMutex);
    return g_state;
}

// The name becomes part of a format: a '%' in it must print as itself rather
// than take an argument word at dump time.
std::string FormatOf(const char* name)
{
    std::string format;
    for (const char* c = name; *c != '\0'; ++c) {
        format += *c;
        if (*c == '%')
            format += '%';
    }
    return format + kFormatSuffix;
}

}  // namespace

void DebugCheckpointInit()
{
    std::lock_guard<std::mutex> guard(g_stateMutex);
    if (!g_state)
        g_state = std::make_shared<CheckpointState>();
}

void DebugCheckpointShutdown()
{
    std::shared_ptr<CheckpointState> state;
    {
        std::lock_guard<std::mutex> guard(g_stateMutex);
        state.swap(g_state);
    }
    if (!state)
        return;
    SemaphoreGuard guard(state->lock);
    state->live = false;
    state->log.reset();
    state->table.clear();
    state->table.shrink_to_fit();
}

void DebugCheckpoint(const char* name, std::uint32_t minimumMs, std::uint32_t maximumMs)
{
    std::shared_ptr<CheckpointState> state = State();
    if (!state) {
        DebugPrintf("ERROR - DebugCheckpointInit() needs to be called before using DebugCheckpoint.\n");
        return;
    }
    if (name == nullptr) {
        DebugPrintf("ERROR - DebugCheckpoint was given a NULL name.\n");
        return;
    }
    const std::uint32_t now = TimerServiceGetTimestamp();
    SemaphoreGuard guard(state->lock);
    if (!state->live) {
        // Shut down while this call waited for the lock.
        DebugPrintf("ERROR - DebugCheckpointInit() needs to be called before using DebugCheckpoint.\n");
        return;
    }
    if (!state->log) {
        state->log = std::make_unique<DebugHistory>("Checkpoint Log", kLogEntries, false, true);
        DebugHistoryRegister(state->log.get());
        state->table.reserve(kMaxCheckpoints);
    }

    Checkpoint* found = nullptr;
    for (auto& checkpoint : state->table) {
        if (checkpoint.name == name) {
            found = &checkpoint;
            break;
        }
    }
    std::uint32_t elapsed = 0;
    bool isNew = false;
    if (found != nullptr) {
        const std::int32_t diff = TimestampDiff(now, found->lastPass);
        elapsed = diff > 0 ? static_cast<std::uint32_t>(diff) : 0;
        found->lastPass = now;
    } else if (state->table.size() < kMaxCheckpoints) {
        state->table.push_back({name, FormatOf(name), now});
        found = &state->table.back();
        isNew = true;
    } else {
        DebugPrintf("ERROR - DebugCheckpoint has too many distinct entries.\n");
        return;
    }
    if (isNew || (minimumMs <= elapsed && elapsed <= maximumMs))
        DebugHistoryLog(state->log.get(), found->format.c_str(), elapsed / 1000, elapsed % 1000);
}

DebugHistory* DebugCheckpointLog()
{
    std::shared_ptr<CheckpointState> state = State();
    if (!state)
        return nullptr;
    SemaphoreGuard guard(state->lock);
    return state->log.get();
}
