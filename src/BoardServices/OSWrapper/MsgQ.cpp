#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/MsgQBatch.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/SyncObjectList.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <pthread.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#define NRV_MSGQ_STREAMING_STORES 1
#endif

// The region and partition list locks live with the shared-memory layer.
void SharedMemoryListsCreate();
void SharedMemoryListsDelete();

namespace {

// A batched write fills lines of the reader's ring that the reader's core
// read last. Ordinary stores would first fetch each such line back only to
// overwrite it, and the receive path writes hundreds of them per burst for
// every client; a long run is written around the cache instead, and the
// write ends with a fence before its lock is given back, so a reader that
// takes the lock next sees every byte of it.
constexpr std::size_t STREAMED_RUN_BYTES = 512;
constexpr std::uint32_t STREAMED_RUN_LENGTHS = 16;

void CopyToReader(unsigned char* to, const unsigned char* from, std::size_t n)
{
#if NRV_MSGQ_STREAMING_STORES
    if (n >= STREAMED_RUN_BYTES && (reinterpret_cast<std::uintptr_t>(to) & 7) == 0) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            long long word;
            std::memcpy(&word, from + i, 8);
            _mm_stream_si64(reinterpret_cast<long long*>(to + i), word);
        }
        std::memcpy(to + i, from + i, n - i);
        return;
    }
#endif
    std::memcpy(to, from, n);
}

// The lengths of such a run, into the ring of lengths from slot on.
void CopyLengthsToReader(std::uint32_t* ring, std::uint32_t depth, std::uint32_t slot, const std::uint32_t* lengths,
                         std::uint32_t n)
{
    while (n != 0) {
        const std::uint32_t k = std::min(n, depth - slot);
#if NRV_MSGQ_STREAMING_STORES
        if (k >= STREAMED_RUN_LENGTHS) {
            for (std::uint32_t i = 0; i < k; ++i)
                _mm_stream_si32(reinterpret_cast<int*>(ring + slot + i), int(lengths[i]));
        } else
#endif
            std::memcpy(ring + slot, lengths, k * sizeof *lengths);
        lengths += k;
        n -= k;
        slot = 0;
    }
}

// Makes what the streamed copies wrote visible before the lock is released.
void EndStreamedWrites()
{
#if NRV_MSGQ_STREAMING_STORES
    _mm_sfence();
#endif
}

// A writer and the reader hold a queue's lock only while they copy: one
// that finds it taken spins a moment before it sleeps. Otherwise a sender
// of frame after frame sleeps whenever the reader takes a batch, and the
// reader pays a wake-up for it, and both wait on the scheduler to go on.
void SpinBeforeSleeping(std::mutex& mutex)
{
#if defined(__GLIBC__) && defined(PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP)
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return;
    if (pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP) == 0) {
        pthread_mutex_t* handle = mutex.native_handle();
        pthread_mutex_destroy(handle);
        pthread_mutex_init(handle, &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
#else
    (void)mutex;
#endif
}

// The in-process stand-in for one platform message queue: up to depth
// messages of up to width bytes, in storage allocated once so that send and
// receive allocate nothing. Messages lie one after another in a byte ring;
// by default the ring holds depth messages of the full width, a packed queue
// only the bytes it was given. One mutex guards it; writers wait for room,
// the reader for data.
class PlatformQueue {
public:
    PlatformQueue(std::uint32_t depth, std::uint32_t width, std::size_t bytes)
        : m_depth(depth), m_width(width), m_capacity(std::max(bytes, Align(width))),
          m_storage(new (std::nothrow) unsigned char[m_capacity]),
          m_lengths(new (std::nothrow) std::uint32_t[depth])
    {
        SpinBeforeSleeping(m_mutex);
    }

    // A ring place is kept in 32 bits.
    bool Valid() const { return m_storage && m_lengths && m_capacity <= UINT32_MAX; }

    int Write(const void* data, std::uint32_t length, std::uint32_t timeoutMs, bool wake = true)
    {
        if (length > m_width || (data == nullptr && length != 0)) {
            SetLastErrorCE(ERROR_CE_INSUFFICIENT_BUFFER);
            return -1;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        std::size_t offset = 0;
        std::size_t skip = 0;
        if (!Wait(lock, m_notFull, timeoutMs, [&] { return m_closed || Room(length, &offset, &skip); }))
            return -1;
        if (length != 0)
            std::memcpy(&m_storage[offset], data, length);
        m_lengths[Tail()] = length;
        Advance(offset, skip, Align(length));
        ++m_count;
        lock.unlock();
        if (wake)
            m_notEmpty.notify_one();
        return 0;
    }

    // Writes messages laid out as ReadMany lays them (each at the next
    // multiple of 8 bytes) under one lock, in order, without waiting or
    // waking the reader; stops at the first that does not fit. The caller's
    // layout is the ring's, so each run that fits before the ring's end is
    // copied at once, and the places of its messages are worked out on
    // locals: the receive path hands every client its events this way.
    std::uint32_t WriteMany(const unsigned char* data, const std::uint32_t* lengths, std::uint32_t count,
                            std::uint32_t* room)
    {
        std::uint32_t written = 0;
        std::size_t at = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return 0;
        std::uint32_t* const lengthOf = m_lengths.get();
        unsigned char* const storage = m_storage.get();
        std::uint32_t slot = Tail();
        while (written < count) {
            std::size_t offset = 0;
            std::size_t skip = 0;
            if (lengths[written] > m_width || !Room(lengths[written], &offset, &skip))
                break;
            m_writePos += skip;
            // The run: this message and those after it that still fit in
            // the ring, before its end and before the reader's place.
            const std::size_t runStart = at;
            std::uint64_t writePos = m_writePos;
            std::size_t place = offset;
            std::uint32_t inRun = 0;
            std::size_t copy = 0;  // to the last message's end, not its padding
            const std::uint32_t slotsFree = m_depth - m_count;
            const std::uint32_t firstSlot = slot;
            while (written + inRun < count && inRun < slotsFree) {
                const std::uint32_t length = lengths[written + inRun];
                const std::size_t need = Align(length);
                if (length > m_width || place + need > m_capacity || (inRun > 0 && place == m_capacity) ||
                    writePos + need - m_readPos > m_capacity)
                    break;
                writePos += need;
                slot = slot + 1 == m_depth ? 0 : slot + 1;
                copy = at - runStart + length;
                place += need;
                at += need;
                ++inRun;
            }
            if (copy != 0)
                CopyToReader(&storage[offset], data + runStart, copy);
            CopyLengthsToReader(lengthOf, m_depth, firstSlot, lengths + written, inRun);
            m_writePos = writePos;
            m_writeAt = place == m_capacity ? 0 : place;
            m_count += inRun;
            written += inRun;
        }
        EndStreamedWrites();
        if (room)
            *room = m_depth - m_count;
        return written;
    }

    void Wake() { m_notEmpty.notify_one(); }

    int WaitForRoom(std::uint32_t free, std::uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_roomWaiters;
        bool ok = Wait(lock, m_notFull, timeoutMs, [&] { return m_closed || m_depth - m_count >= free; });
        --m_roomWaiters;
        return ok ? 0 : -1;
    }

    int Read(void* buffer, std::uint32_t bufferSize, std::uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!Wait(lock, m_notEmpty, timeoutMs, [this] { return m_closed || m_count > 0; }))
            return -1;
        const std::uint32_t length = m_lengths[m_head];
        // The message stays queued so that nothing is lost; the caller learns
        // that its buffer is too small.
        if (buffer == nullptr || bufferSize < length) {
            SetLastErrorCE(ERROR_CE_INSUFFICIENT_BUFFER);
            return -1;
        }
        const std::size_t offset = Pass(m_readAt, m_readPos, length);
        if (length != 0)
            std::memcpy(buffer, &m_storage[offset], length);
        m_head = m_head + 1 == m_depth ? 0 : m_head + 1;
        // An empty ring starts again at its front, so any message up to
        // the whole ring fits into it.
        if (--m_count == 0)
            Restart();
        // A writer and a waiter for room may wait at once: wake both kinds.
        const bool all = m_roomWaiters != 0;
        lock.unlock();
        if (all)
            m_notFull.notify_all();
        else
            m_notFull.notify_one();
        return static_cast<int>(length);
    }

    int ReadMany(unsigned char* buffer, std::uint32_t bufferSize, std::uint32_t* lengths, std::uint32_t maxCount,
                 std::uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!Wait(lock, m_notEmpty, timeoutMs, [this] { return m_closed || m_count > 0; }))
            return -1;
        if (buffer == nullptr || lengths == nullptr || maxCount == 0 || bufferSize < m_lengths[m_head]) {
            SetLastErrorCE(ERROR_CE_INSUFFICIENT_BUFFER);
            return -1;
        }
        // Messages that lie back to back in the ring lie so in the buffer
        // too: each such run is copied at once, as a receiver of a burst
        // takes hundreds of small events with one read.
        const std::uint32_t* const lengthOf = m_lengths.get();
        const unsigned char* const storage = m_storage.get();
        std::uint32_t n = 0;
        std::size_t used = 0;
        std::size_t runFrom = 0;   // ring offset of the run's first message
        std::size_t runAt = 0;     // its place in the buffer
        std::size_t runBytes = 0;  // to the end of the run's last message
        std::size_t next = 0;      // where a message continuing the run lies
        std::uint32_t head = m_head;
        std::uint32_t count = m_count;
        std::uint64_t readPos = m_readPos;
        std::size_t readAt = m_readAt;
        while (count > 0 && n < maxCount && used + lengthOf[head] <= bufferSize) {
            const std::uint32_t length = lengthOf[head];
            const std::size_t offset = Pass(readAt, readPos, length);
            if (runBytes == 0 || offset != next) {
                if (runBytes != 0)
                    std::memcpy(buffer + runAt, storage + runFrom, runBytes);
                runFrom = offset;
                runAt = used;
            }
            runBytes = used - runAt + length;
            next = offset + Align(length);
            lengths[n++] = length;
            used += Align(length);
            head = head + 1 == m_depth ? 0 : head + 1;
            --count;
        }
        if (runBytes != 0)
            std::memcpy(buffer + runAt, storage + runFrom, runBytes);
        m_head = head;
        m_count = count;
        m_readPos = readPos;
        m_readAt = readAt;
        if (m_count == 0)
            Restart();
        lock.unlock();
        m_notFull.notify_all();
        return static_cast<int>(n);
    }

    int Count()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return static_cast<int>(m_count);
    }

    // Wakes every waiter; later reads and writes fail.
    void Close()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_closed = true;
        }
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

private:
    static std::size_t Align(std::size_t n) { return (n + 7) & ~std::size_t(7); }

    // The slot after the last message (no division: queues are written per
    // event on the CAN receive path).
    std::uint32_t Tail() const
    {
        const std::uint32_t slot = m_head + m_count;
        return slot >= m_depth ? slot - m_depth : slot;
    }

    std::size_t NextAt(std::size_t offset, std::size_t need) const
    {
        return offset + need == m_capacity ? 0 : offset + need;
    }

    void Advance(std::size_t offset, std::size_t skip, std::size_t need)
    {
        m_writePos += skip + need;
        m_writeAt = NextAt(offset, need);
    }

    void Restart() { m_readPos = m_writePos = m_writeAt = m_readAt = 0; }

    // A message takes one piece of the ring; one that does not fit before
    // the ring's end starts again at its front, and the bytes skipped count
    // as used until the reader passes them. The reader follows the same
    // rule from its own place, so a message's record is its length alone.
    void Locate(std::size_t at, std::uint32_t length, std::size_t* offset, std::size_t* skip) const
    {
        const std::size_t need = Align(length);
        *skip = at + need > m_capacity ? m_capacity - at : 0;
        *offset = *skip ? 0 : at;
    }

    // The reader passes the message of this length at its place: where it
    // lies in the ring, with the reader's place moved on beyond it.
    std::size_t Pass(std::size_t& at, std::uint64_t& pos, std::uint32_t length) const
    {
        std::size_t offset = 0;
        std::size_t skip = 0;
        Locate(at, length, &offset, &skip);
        pos += skip + Align(length);
        at = NextAt(offset, Align(length));
        return offset;
    }

    bool Room(std::uint32_t length, std::size_t* offset, std::size_t* skip) const
    {
        if (m_count >= m_depth)
            return false;
        Locate(m_writeAt, length, offset, skip);
        return m_writePos + *skip + Align(length) - m_readPos <= m_capacity;
    }

    template <typename Ready>
    bool Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint32_t timeoutMs,
              Ready ready)
    {
        bool ok = true;
        if (timeoutMs == 0)
            ok = ready();
        else if (timeoutMs == MSGQ_WAIT_FOREVER)
            cv.wait(lock, ready);
        else
            ok = cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        if (!ok) {
            SetLastErrorCE(SC_IPC_TIMEOUT_STATUS);
            return false;
        }
        if (m_closed) {
            SetLastErrorCE(ERROR_CE_PIPE_NOT_CONNECTED);
            return false;
        }
        return true;
    }

    const std::uint32_t m_depth;
    const std::uint32_t m_width;
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::unique_ptr<unsigned char[]> m_storage;
    // The length of each queued message, side by side: the receive path
    // writes and reads hundreds of them per burst, and every cache line of
    // them it fills is one the reader's core held last.
    std::unique_ptr<std::uint32_t[]> m_lengths;
    std::uint64_t m_writePos = 0;  // bytes ever written (skips included)
    std::uint64_t m_readPos = 0;   // bytes ever freed
    std::size_t m_writeAt = 0;     // m_writePos within the ring
    std::size_t m_readAt = 0;      // m_readPos within the ring
    std::uint32_t m_roomWaiters = 0;
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
    bool m_closed = false;
};

struct MessageQueueEntry {
    MessageQueueEntry(std::uint32_t id, std::uint32_t d, std::uint32_t w, std::size_t bytes)
        : queueId(id), depth(d), width(w), queue(d, w, bytes)
    {
    }
    const std::uint32_t queueId;
    std::atomic<bool> inUse{true};
    const std::uint32_t depth;
    const std::uint32_t width;
    std::string name; // guarded by the set lock
    std::vector<std::string> aliases; // guarded by the set lock
    PlatformQueue queue;
};

// Slots are filled in creation order and never move, so a lookup by id reads
// its slot without the lock. Released records are closed but kept until the
// process ends: a task may still be inside a send or receive on one.
struct MessageQueueSet {
    std::array<std::atomic<MessageQueueEntry*>, MAX_WIN32_MESSAGE_QUEUES> slots{};
    std::atomic<std::uint32_t> count{0};
    std::atomic<MutualExclusionSemaphore*> lock{nullptr};
    std::vector<std::unique_ptr<MessageQueueEntry>> owned; // guarded by lock
    std::vector<std::unique_ptr<MessageQueueEntry>> retired;
};

MessageQueueSet& Set()
{
    static auto* set = [] {
        auto* created = new MessageQueueSet;
        created->owned.reserve(MAX_WIN32_MESSAGE_QUEUES);
        return created;
    }();
    return *set;
}

MessageQueueEntry* Lookup(std::uint32_t queueId)
{
    auto& set = Set();
    std::uint32_t index = queueId - MSGQ_FIRST_QUEUE_ID;
    if (index >= MAX_WIN32_MESSAGE_QUEUES)
        return nullptr;
    std::uint32_t count = set.count.load(std::memory_order_acquire);
    if (index >= count) {
        DebugPrintf("MessageQueueSet.size() = %d qndx = %d and is out of range!\n", static_cast<int>(count),
                    static_cast<int>(index));
        return nullptr;
    }
    return set.slots[index].load(std::memory_order_acquire);
}

} // namespace

void OSWrapperInit()
{
    SyncObjectListCreate();
    auto& set = Set();
    if (set.lock.load() == nullptr)
        set.lock.store(new MutualExclusionSemaphore("MessageQueueSetLock"));
    SharedMemoryListsCreate();
}

void OSWrapperRelease()
{
    SharedMemoryListsDelete();
    MsgQReleaseAll();
    SyncObjectListDestroy();
}

namespace {

std::uint32_t CreateQueue(std::uint32_t depth, std::uint32_t width, std::size_t bytes)
{
    auto& set = Set();
    MutualExclusionSemaphore* lock = set.lock.load();
    if (depth == 0 || width == 0 || lock == nullptr)
        return MSGQ_NULL_ID;
    SemaphoreGuard guard(*lock);
    std::uint32_t count = set.count.load(std::memory_order_relaxed);
    if (count >= MAX_WIN32_MESSAGE_QUEUES) {
        DebugPrintf("OSWrapper: Out of message queue space. Increase MAX_WIN32_MESSAGE_QUEUES.\n");
        return MSGQ_NULL_ID;
    }
    std::uint32_t id = MSGQ_FIRST_QUEUE_ID + count;
    // A queue too large for the heap is refused, not thrown about.
    std::unique_ptr<MessageQueueEntry> entry(new (std::nothrow) MessageQueueEntry(id, depth, width, bytes));
    if (!entry || !entry->queue.Valid())
        return MSGQ_NULL_ID;
    set.slots[count].store(entry.get(), std::memory_order_release);
    set.owned.push_back(std::move(entry));
    set.count.store(count + 1, std::memory_order_release);
    return id;
}

} // namespace

std::uint32_t MsgQCreate(std::uint32_t depth, std::uint32_t width, const char*, int)
{
    // One slot more than depth: a message that does not fit before the end
    // of the ring skips what is left there, and depth messages of any
    // lengths must still fit.
    const std::size_t slot = (static_cast<std::size_t>(width) + 7) & ~std::size_t(7);
    return CreateQueue(depth, width, (static_cast<std::size_t>(depth) + 1) * slot);
}

std::uint32_t MsgQCreatePacked(std::uint32_t depth, std::uint32_t width, std::size_t bytes)
{
    return CreateQueue(depth, width, bytes);
}

int MsgQDelete(std::uint32_t queueId, const char*, int)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr)
        return -1;
    entry->inUse.store(false);
    return 0;
}

int MsgQSend(std::uint32_t queueId, const void* data, std::uint32_t length, std::uint32_t timeoutMs,
             std::uint32_t)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return entry->queue.Write(data, length, timeoutMs);
}

int MsgQSendQuiet(std::uint32_t queueId, const void* data, std::uint32_t length)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return entry->queue.Write(data, length, 0, false);
}

int MsgQSendQuietMany(std::uint32_t queueId, const void* data, const std::uint32_t* lengths, std::uint32_t count,
                      std::uint32_t* room)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr || (data == nullptr && count != 0) || (lengths == nullptr && count != 0)) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return static_cast<int>(entry->queue.WriteMany(static_cast<const unsigned char*>(data), lengths, count, room));
}

void MsgQWake(std::uint32_t queueId)
{
    if (MessageQueueEntry* entry = Lookup(queueId))
        entry->queue.Wake();
}

int MsgQWaitForRoom(std::uint32_t queueId, std::uint32_t free, std::uint32_t timeoutMs)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return entry->queue.WaitForRoom(free, timeoutMs);
}

int MsgQReceive(std::uint32_t queueId, void* buffer, std::uint32_t bufferSize, std::uint32_t timeoutMs)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return entry->queue.Read(buffer, bufferSize, timeoutMs);
}

int MsgQReceiveMany(std::uint32_t queueId, void* buffer, std::uint32_t bufferSize, std::uint32_t* lengths,
                    std::uint32_t maxCount, std::uint32_t timeoutMs)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return entry->queue.ReadMany(static_cast<unsigned char*>(buffer), bufferSize, lengths, maxCount, timeoutMs);
}

bool MsgQIsTimeout(std::uint32_t errorCode)
{
    return errorCode == SC_IPC_TIMEOUT_STATUS;
}

int MsgQGetCount(std::uint32_t queueId)
{
    MessageQueueEntry* entry = Lookup(queueId);
    return entry == nullptr ? -1 : entry->queue.Count();
}

std::uint32_t MsgQFindByName(const char* name, const char*, int)
{
    auto& set = Set();
    MutualExclusionSemaphore* lock = set.lock.load();
    if (name == nullptr || name[0] == '\0' || lock == nullptr)
        return MSGQ_NULL_ID;
    SemaphoreGuard guard(*lock);
    for (const auto& entry : set.owned)
        if (entry->inUse.load() && entry->name == name)
            return entry->queueId;
    for (const auto& entry : set.owned)
        if (entry->inUse.load() && std::find(entry->aliases.begin(), entry->aliases.end(), name) != entry->aliases.end())
            return entry->queueId;
    return MSGQ_NULL_ID;
}

namespace {
std::atomic<std::uint64_t> g_nameCount{0};
std::atomic<void (*)()> g_nameObserver{nullptr};

void NoteNamed()
{
    g_nameCount.fetch_add(1);
    if (void (*observer)() = g_nameObserver.load())
        observer();
}
}  // namespace

std::uint64_t MsgQNameCount() { return g_nameCount.load(); }

void MsgQSetNameObserver(void (*observer)()) { g_nameObserver.store(observer); }

int MsgQAddName(std::uint32_t queueId, const char* name)
{
    auto& set = Set();
    MutualExclusionSemaphore* lock = set.lock.load();
    if (name == nullptr || name[0] == '\0' || lock == nullptr)
        return -1;
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr)
        return -1;
    {
        SemaphoreGuard guard(*lock);
        entry->aliases.emplace_back(name);
    }
    NoteNamed();
    return 0;
}

int MsgQSetName(std::uint32_t queueId, const char* name, const char*, int)
{
    auto& set = Set();
    MutualExclusionSemaphore* lock = set.lock.load();
    if (name == nullptr || lock == nullptr)
        return -1;
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr)
        return -1;
    {
        SemaphoreGuard guard(*lock);
        entry->name = name;
    }
    NoteNamed();
    return 0;
}

int MsgQGetName(std::uint32_t queueId, char* buffer, std::uint32_t size)
{
    auto& set = Set();
    MutualExclusionSemaphore* lock = set.lock.load();
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr || lock == nullptr)
        return -1;
    if (buffer == nullptr || size == 0)
        return 0;
    SemaphoreGuard guard(*lock);
    std::size_t n = entry->name.size() < size ? entry->name.size() : size;
    std::memcpy(buffer, entry->name.data(), n);
    if (n < size)
        buffer[n] = '\0';
    buffer[size - 1] = '\0';
    return 0;
}

void MsgQShowAll()
{
    auto& set = Set();
    MutualExclusionSemaphore* lock = set.lock.load();
    DebugPrintf("Message Queues: \n");
    if (lock == nullptr)
        return;
    SemaphoreGuard guard(*lock);
    for (const auto& entry : set.owned)
        DebugPrintf("  QueueId=0x%x(%u) (%s), depth=%u, width=%u\n", entry->queueId, entry->queueId,
                    entry->name.c_str(), entry->depth, entry->width);
}

void MsgQReleaseAll()
{
    auto& set = Set();
    MutualExclusionSemaphore* lock = set.lock.load();
    if (lock == nullptr)
        return;
    {
        SemaphoreGuard guard(*lock);
        set.count.store(0, std::memory_order_release);
        for (auto& slot : set.slots)
            slot.store(nullptr, std::memory_order_release);
        for (auto& entry : set.owned) {
            entry->inUse.store(false);
            entry->queue.Close();
            set.retired.push_back(std::move(entry));
        }
        set.owned.clear();
        set.owned.reserve(MAX_WIN32_MESSAGE_QUEUES);
    }
    set.lock.store(nullptr);
    delete lock;
}
