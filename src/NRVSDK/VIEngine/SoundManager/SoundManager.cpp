#include "SoundManager/SoundManager.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <map>

#include "DebugHistory/DebugHistory.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "NRVUtilities/ISONameRef.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SoundManager/SoundManagerState.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kSoundTaskGroup = TASKDB_GROUP_PLATFORM;
constexpr std::uint32_t kSoundTaskId = 5200;
constexpr std::uint32_t kNameTableWaitMs = 100;
// Nodes above this address are seen on the buses; below it are the display's
// own, whose volumes survive a wake-up.
constexpr std::uint32_t kLastOwnNode = 14;
// A play is watched in steps of at most this long, so that a cancel or a
// pre-emption silences it at once.
constexpr std::uint32_t kWatchStepMs = 10;

constexpr std::uint8_t kStartupBeepCount = 1;
constexpr std::uint32_t kStartupBeepHz = 800;
constexpr std::uint16_t kStartupBeepMs = 500;
constexpr std::uint8_t kStartupBeepVolume = 60;

// Node volumes by bus and NAME, in the order Part of the key type gives:
// bus, then NAME, then the 16-bit value; the marker takes no part.
struct NameOrder {
    bool operator()(const ISONameRef& a, const ISONameRef& b) const
    {
        if (a.GetBus() != b.GetBus())
            return a.GetBus() < b.GetBus();
        const int byName = ISONameRef::CompareNAME(a.GetNAME(), b.GetNAME());
        if (byName != 0)
            return byName < 0;
        return a.GetNodeHandle() < b.GetNodeHandle();
    }
};
struct NodeVolume {
    ISONameRef key;
    std::uint8_t volume;
};

struct SoundManagerState {
    std::list<std::unique_ptr<SoundRequest>> queue;
    std::map<ISONameRef, NodeVolume, NameOrder> nodeVolumes;
    std::unique_ptr<BinarySemaphore> nameTableLock;  // "smNameTableMutex"
    std::unique_ptr<BinarySemaphore> sync;           // "smSync"
    std::int32_t lastSerial = 0;
    std::atomic<bool> running{false};
    ThreadHandle task = nullptr;
};

SoundManagerState& State()
{
    static SoundManagerState state;
    return state;
}

// The key the stack knows the node by. A node the stack has no entry for
// keeps its number in the key, so that two unknown nodes never share a volume.
ISONameRef NodeKey(std::uint32_t node)
{
    const bool marked = node > kLastOwnNode;
    ISO_NAME name{};
    if (node <= 0xFF) {
        ISONodeEntry entry{};
        if (ISOGetNodeEntry(std::uint8_t(node), &entry) == 0 && entry.inUse != 0 &&
            ISOGetNodeNAME(std::uint8_t(node), &name) == 0)
            return ISONameRef(entry.bus, reinterpret_cast<const std::uint8_t*>(&name), marked);
    }
    std::uint8_t none[8];
    std::memset(none, 0xFF, sizeof none);
    return ISONameRef(ISONameRef::kNoBus, none, marked, std::uint16_t(node));
}

bool IsStopped(const SoundRequest& request)
{
    return (request.state.load() & (SM_STATE_CANCELLED | SM_STATE_PREEMPTED)) != 0;
}

// Under "smMutex" the new request finds its place: after every request of
// higher priority, before the first of lower. Returns the serial number or
// -2 when another node's request of equal priority is queued.
std::int32_t Enqueue(std::unique_ptr<SoundRequest> request)
{
    SoundManagerState& state = State();
    SoundManagerTables& tables = SMTables();
    if (!tables.lock || !state.running)
        return -2;
    std::int32_t serial;
    {
        SemaphoreGuard guard(*tables.lock);
        serial = ++state.lastSerial;
        request->serial = serial;
        auto place = state.queue.end();
        for (auto it = state.queue.begin(); it != state.queue.end(); ++it) {
            SoundRequest& queued = **it;
            const std::uint8_t queuedState = queued.state.load();
            if ((queuedState & SM_STATE_PLAYING) != 0 && queued.priority < request->priority)
                queued.state |= queued.node == request->node ? SM_STATE_CANCELLED : SM_STATE_PREEMPTED;
            // A cancelled request only waits to be removed: it refuses nothing.
            if (queued.priority == request->priority && (queuedState & SM_STATE_CANCELLED) == 0) {
                if (queued.node != request->node)
                    return -2;
                queued.state |= SM_STATE_CANCELLED;
                continue;
            }
            if (queued.priority < request->priority) {
                place = it;
                break;
            }
        }
        state.queue.insert(place, std::move(request));
    }
    state.sync->Give();
    return serial;
}

// Waits out one play on the time base, watching for a cancel, a pre-emption
// or shut-down. True when the play was cut short.
bool WatchPlay(const SoundRequest& request, std::uint32_t start, std::uint64_t waitMs)
{
    SoundManagerState& state = State();
    for (;;) {
        const std::int64_t elapsed = TimestampDiff(TimerServiceGetTimestamp(), start);
        const std::int64_t remaining = std::int64_t(waitMs) - elapsed;
        if (remaining <= 1)
            return false;
        if (IsStopped(request) || !state.running) {
            StopPlayback();
            DebugHistoryLog(SoundManagerLog(), "Cancel sound %d (prior=%d,node=%d,id=%d)", request.serial,
                            request.priority, request.node, int(request.soundId));
            return true;
        }
        // A new request gives the semaphore: it wakes this wait at once. The
        // task drains the queue after each play, so nothing is lost.
        state.sync->Take(std::uint32_t(std::min<std::int64_t>(remaining - 1, kWatchStepMs)));
    }
}

void Play(SoundRequest& request)
{
    SoundManagerState& state = State();
    if (request.buffer == nullptr || request.size == 0 || IsStopped(request))
        return;
    request.state |= SM_STATE_PLAYING;
    const std::uint64_t waitMs = std::max<std::uint64_t>(request.DurationMs(), request.interval);
    // Each play starts where the one before was meant to end its wait, so
    // that a late wake of this task moves no sound on the device's stream.
    std::uint32_t start = TimerServiceGetTimestamp();
    while (request.count != 0 && state.running) {
        const std::uint8_t current = request.state.load();
        if ((current & (SM_STATE_CANCELLED | SM_STATE_PREEMPTED)) != 0)
            break;
        DebugHistoryLog(SoundManagerLog(), "Play: cnt=%d pri=%d vol=%d hdl=%d stat=%d", int(request.count),
                        request.priority, int(request.volume), request.node, int(current));
        SendSoundMessage(request, start);
        const bool cut = WatchPlay(request, start, waitMs);
        StopPlayback();
        if (request.count != SM_COUNT_FOREVER)
            --request.count;
        start = cut ? TimerServiceGetTimestamp() : start + std::uint32_t(waitMs);
    }
    request.state &= std::uint8_t(~SM_STATE_PLAYING);
}

// Removes a finished request, or leaves a pre-empted one with plays to come.
void Finish(SoundRequest* request)
{
    SoundManagerState& state = State();
    SemaphoreGuard guard(*SMTables().lock);
    if ((request->state.load() & SM_STATE_PREEMPTED) != 0 && request->count != 0 && state.running) {
        request->state &= std::uint8_t(~SM_STATE_PREEMPTED);
        return;
    }
    if (!state.queue.empty() && state.queue.front().get() == request)
        state.queue.pop_front();
    else
        request->state |= SM_STATE_CANCELLED;
}

void SMTask(void*)
{
    SoundManagerState& state = State();
    while (state.running) {
        state.sync->Take(SEMAPHORE_WAIT_FOREVER);
        while (state.running) {
            SoundRequest* head = nullptr;
            {
                SemaphoreGuard guard(*SMTables().lock);
                if (state.queue.empty())
                    break;
                head = state.queue.front().get();
            }
            Play(*head);
            Finish(head);
        }
    }
    StopPlayback();
    WaveOut::ReleaseThread();
}

std::unique_ptr<SoundRequest> ToneRequest(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs,
                                          std::uint16_t offTimeMs)
{
    auto request = std::make_unique<SoundRequest>();
    const WaveOut::ToneEntry tone{frequency, onTimeMs};
    request->ownBuffer.resize(sizeof tone);
    std::memcpy(request->ownBuffer.data(), &tone, sizeof tone);
    request->buffer = request->ownBuffer.data();
    request->size = sizeof tone;
    request->bufferType = SM_BUFFER_SEQUENCE;
    request->resident = false;
    request->durationSeconds = onTimeMs / 1000;
    request->durationNanoseconds = std::uint32_t(onTimeMs % 1000) * 1000000u;
    request->interval = std::uint32_t(onTimeMs) + offTimeMs;
    request->count = count;
    return request;
}

}  // namespace

SoundManagerTables& SMTables()
{
    static SoundManagerTables tables;
    return tables;
}

DebugHistory* SoundManagerLog()
{
    // Many tasks ask for sounds, so the history takes entries from any task.
    static DebugHistory history("SoundManager Debug Log", 512, true, true);
    return &history;
}

SemaphoreBase* SoundManagerNameTableLock() { return State().nameTableLock.get(); }

std::int32_t PlaySimpleTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs,
                            std::uint16_t offTimeMs, std::int32_t priority, std::uint8_t volume, std::int32_t node)
{
    DebugHistoryLog(SoundManagerLog(), "PlayTone: cnt=%d frq=%d onT=%d ofT=%d pri=%d hdl=%d", int(count),
                    int(frequency), int(onTimeMs), int(offTimeMs), priority, node);
    if (count == 0) {
        SoundManagerState& state = State();
        if (!SMTables().lock)
            return -1;
        bool cancelled = false;
        {
            SemaphoreGuard guard(*SMTables().lock);
            for (auto& queued : state.queue) {
                if (queued->node == node && queued->priority <= priority &&
                    (queued->state.load() & SM_STATE_CANCELLED) == 0) {
                    queued->state |= SM_STATE_CANCELLED;
                    cancelled = true;
                }
            }
        }
        if (cancelled)
            state.sync->Give();
        return cancelled ? 0 : -1;
    }
    std::unique_ptr<SoundRequest> request = ToneRequest(count, frequency, onTimeMs, offTimeMs);
    request->priority = priority;
    request->node = node;
    request->volume = volume;
    return Enqueue(std::move(request));
}

std::int32_t PlaySingleSound(std::uint16_t soundId, std::uint16_t count, std::uint16_t intervalMs,
                             std::int32_t priority, std::int32_t volumeLevel, std::int32_t node)
{
    SoundManagerTables& tables = SMTables();
    const std::uint8_t volume = GetVolumeLevel(volumeLevel);
    DebugHistoryLog(SoundManagerLog(), "PlaySound: sId=%d cnt=%d invl=%d pri=%d vol=%d hdl=%d", int(soundId),
                    int(count), int(intervalMs), priority, int(volume), node);
    if (volumeLevel < 0 || volumeLevel >= SM_LEVEL_COUNT)
        return -2;
    if (!IsSoundResident(soundId)) {
        DebugPrintf("PlaySingleSound: sID=%d is not resident\n", int(soundId));
        return -1;
    }
    auto request = std::make_unique<SoundRequest>();
    {
        SemaphoreGuard guard(*tables.lock);
        const SoundRequest& resident = *tables.resident[tables.residentIds[soundId] & ~SM_RESIDENT_BIT];
        request->buffer = resident.buffer;
        request->size = resident.size;
        request->bufferType = resident.bufferType;
        request->durationSeconds = resident.durationSeconds;
        request->durationNanoseconds = resident.durationNanoseconds;
        std::memcpy(request->name, resident.name, sizeof request->name);
    }
    request->resident = true;
    request->soundId = soundId;
    request->interval = intervalMs;
    request->count = count < 0xFFFE ? std::uint16_t(count + 1) : count;
    request->volumeLevel = volumeLevel;
    request->volume = volume;
    request->priority = priority;
    request->node = node;
    return Enqueue(std::move(request));
}

std::int32_t StopSound(std::int32_t serial)
{
    DebugHistoryLog(SoundManagerLog(), "StopSound: sNum = %d", serial);
    if (serial == -1 || !SMTables().lock)
        return 0;
    SoundManagerState& state = State();
    {
        SemaphoreGuard guard(*SMTables().lock);
        auto it = std::find_if(state.queue.begin(), state.queue.end(),
                               [&](const auto& queued) { return queued->serial == serial; });
        if (it == state.queue.end())
            return 0;
        (*it)->state |= SM_STATE_CANCELLED;
    }
    state.sync->Give();
    return 1;
}

std::int32_t IsSoundPlaying(std::int32_t serial)
{
    if (!SMTables().lock)
        return 0;
    SoundManagerState& state = State();
    SemaphoreGuard guard(*SMTables().lock);
    for (const auto& queued : state.queue)
        if (queued->serial == serial)
            return queued->state.load() & SM_STATE_PLAYING;
    return 0;
}

std::uint32_t PlayToneForNode(std::uint8_t count, std::uint16_t frequency, std::uint16_t onTimeMs,
                              std::uint16_t offTimeMs, std::uint32_t node)
{
    SemaphoreBase* lock = SoundManagerNameTableLock();
    if (lock == nullptr)
        return SOUND_DONE;
    std::uint8_t volume;
    {
        SemaphoreGuard guard(*lock, kNameTableWaitMs);
        if (!guard.Owns())
            return SOUND_DONE;
        volume = GetNodeVolume(node);
    }
    PlaySimpleTone(count, frequency, onTimeMs, offTimeMs, SM_TONE_PRIORITY,
                   std::uint8_t(std::uint32_t(volume) * GetVolumeLevel(SM_LEVEL_USER) / 100u), 0);
    return SOUND_DONE;
}

std::uint32_t SetNodeVolume(std::uint32_t volume, std::uint32_t node)
{
    if (volume > 100)
        return SOUND_DEVICE_BUSY;
    SemaphoreBase* lock = SoundManagerNameTableLock();
    if (lock == nullptr)
        return SOUND_DEVICE_BUSY;
    SemaphoreGuard guard(*lock, kNameTableWaitMs);
    if (!guard.Owns())
        return SOUND_DEVICE_BUSY;
    const ISONameRef key = NodeKey(node);
    State().nodeVolumes.insert_or_assign(key, NodeVolume{key, std::uint8_t(volume)});
    return SOUND_DONE;
}

std::uint8_t GetNodeVolume(std::uint32_t node)
{
    const ISONameRef key = NodeKey(node);
    auto& table = State().nodeVolumes;
    auto it = table.find(key);
    if (it == table.end())
        it = table.emplace(key, NodeVolume{key, 100}).first;
    return it->second.volume;
}

std::int32_t ResetBusNodeVolumes()
{
    SemaphoreBase* lock = SoundManagerNameTableLock();
    if (lock == nullptr)
        return 0;
    SemaphoreGuard guard(*lock, kNameTableWaitMs);
    if (!guard.Owns())
        return 0;
    for (auto& [key, entry] : State().nodeVolumes)
        if (entry.key.IsExternal())
            entry.volume = 100;
    return 1;
}

std::int32_t PlayStartupBeep()
{
    if (!MfgInfoIsAdvancedPersonality())
        return 0;
    return PlaySimpleTone(kStartupBeepCount, kStartupBeepHz, kStartupBeepMs, 0, SM_TONE_PRIORITY,
                          kStartupBeepVolume, 0);
}

std::int32_t SetVolumeLevel(std::int32_t index, std::uint8_t value)
{
    if (index < 0 || index >= SM_LEVEL_COUNT)
        return 0;
    SMTables().levels[std::size_t(index)] = value;
    return 1;
}

std::uint8_t GetVolumeLevel(std::int32_t index)
{
    if (index < 0 || index >= SM_LEVEL_COUNT)
        return 0;
    return SMTables().levels[std::size_t(index)];
}

void InitializeSoundManager()
{
    SoundManagerState& state = State();
    SoundManagerTables& tables = SMTables();
    if (state.running)
        return;
    tables.lock = std::make_unique<MutualExclusionSemaphore>("smMutex");
    state.nameTableLock = std::make_unique<BinarySemaphore>(true, "smNameTableMutex");
    for (auto& level : tables.levels)
        level = 0;
    state.lastSerial = 0;
    tables.resident.clear();
    tables.residentIds.clear();
    state.queue.clear();
    state.nodeVolumes.clear();
    LoadSoundSettings();
    tables.nextResidentId = SM_FIRST_RUNTIME_SOUND_ID;
    state.sync = std::make_unique<BinarySemaphore>(false, "smSync");
    state.running = true;
    state.task = TaskDBSpawnTask(kSoundTaskGroup, kSoundTaskId, TASKDB_NO_INDEX, &SMTask);
    if (state.task == nullptr) {
        DebugPrintf("SoundManager: ERROR - the sound task did not start; sounds are not played\n");
        state.running = false;
    }
    static const bool registered = (DebugHistoryRegister(SoundManagerLog()), true);
    (void)registered;
}

void ShutdownSoundManager()
{
    SoundManagerState& state = State();
    SoundManagerTables& tables = SMTables();
    if (!tables.lock)
        return;
    state.running = false;
    if (state.task != nullptr) {
        state.sync->Give();
        WaitForThreadExit(state.task);
        state.task = nullptr;
    }
    WaveOut::Close();
    {
        SemaphoreGuard guard(*tables.lock);
        state.queue.clear();
        tables.resident.clear();
        tables.residentIds.clear();
    }
    state.nodeVolumes.clear();
    state.sync.reset();
    state.nameTableLock.reset();
    tables.lock.reset();
}
