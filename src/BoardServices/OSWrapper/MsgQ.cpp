#include "OSWrapper/MsgQ.hpp"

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

// The region and partition list locks live with the shared-memory layer.
void SharedMemoryListsCreate();
void SharedMemoryListsDelete();

namespace {

// The in-process stand-in for one platform message queue: up to depth
// messages of up to width bytes, in storage allocated once so that send and
// receive allocate nothing. Messages lie one after another in a byte ring;
// by default the ring holds depth messages of the full width, a packed queue
// only the bytes it was given. One mutex guards it; writers wait for room,
// the reader for data.
class PlatformQueue {
public:
    PlatformQueue(std::uint32_t depth, std::uint32_t width, std::size_t bytes)
        : depth_(depth), width_(width), capacity_(std::max(bytes, Align(width))),
          storage_(new (std::nothrow) unsigned char[capacity_]), lengths_(new (std::nothrow) std::uint32_t[depth]),
          flags_(new (std::nothrow) std::uint32_t[depth]), offsets_(new (std::nothrow) std::size_t[depth]),
          ends_(new (std::nothrow) std::uint64_t[depth])
    {
    }

    bool Valid() const { return storage_ && lengths_ && flags_ && offsets_ && ends_; }

    int Write(const void* data, std::uint32_t length, std::uint32_t timeoutMs, std::uint32_t flags,
              bool wake = true)
    {
        if (length > width_ || (data == nullptr && length != 0)) {
            SetLastErrorCE(ERROR_CE_INSUFFICIENT_BUFFER);
            return -1;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        std::size_t offset = 0;
        std::size_t skip = 0;
        if (!Wait(lock, notFull_, timeoutMs, [&] { return closed_ || Room(length, &offset, &skip); }))
            return -1;
        std::uint32_t slot = (head_ + count_) % depth_;
        if (length != 0)
            std::memcpy(&storage_[offset], data, length);
        lengths_[slot] = length;
        flags_[slot] = flags;
        offsets_[slot] = offset;
        writePos_ += skip + Align(length);
        ends_[slot] = writePos_;
        ++count_;
        lock.unlock();
        if (wake)
            notEmpty_.notify_one();
        return 0;
    }

    void Wake() { notEmpty_.notify_one(); }

    int WaitForRoom(std::uint32_t free, std::uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++roomWaiters_;
        bool ok = Wait(lock, notFull_, timeoutMs, [&] { return closed_ || depth_ - count_ >= free; });
        --roomWaiters_;
        return ok ? 0 : -1;
    }

    int Read(void* buffer, std::uint32_t bufferSize, std::uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!Wait(lock, notEmpty_, timeoutMs, [this] { return closed_ || count_ > 0; }))
            return -1;
        std::uint32_t length = lengths_[head_];
        // The message stays queued so that nothing is lost; the caller learns
        // that its buffer is too small.
        if (buffer == nullptr || bufferSize < length) {
            SetLastErrorCE(ERROR_CE_INSUFFICIENT_BUFFER);
            return -1;
        }
        if (length != 0)
            std::memcpy(buffer, &storage_[offsets_[head_]], length);
        readPos_ = ends_[head_];
        head_ = (head_ + 1) % depth_;
        // An empty ring starts again at its front, so any message up to
        // the whole ring fits into it.
        if (--count_ == 0)
            readPos_ = writePos_ = 0;
        // A writer and a waiter for room may wait at once: wake both kinds.
        const bool all = roomWaiters_ != 0;
        lock.unlock();
        if (all)
            notFull_.notify_all();
        else
            notFull_.notify_one();
        return static_cast<int>(length);
    }

    int ReadMany(unsigned char* buffer, std::uint32_t bufferSize, std::uint32_t* lengths, std::uint32_t maxCount,
                 std::uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!Wait(lock, notEmpty_, timeoutMs, [this] { return closed_ || count_ > 0; }))
            return -1;
        if (buffer == nullptr || lengths == nullptr || maxCount == 0 || bufferSize < lengths_[head_]) {
            SetLastErrorCE(ERROR_CE_INSUFFICIENT_BUFFER);
            return -1;
        }
        std::uint32_t n = 0;
        std::size_t used = 0;
        while (count_ > 0 && n < maxCount && used + lengths_[head_] <= bufferSize) {
            const std::uint32_t length = lengths_[head_];
            if (length != 0)
                std::memcpy(buffer + used, &storage_[offsets_[head_]], length);
            lengths[n++] = length;
            used += Align(length);
            readPos_ = ends_[head_];
            head_ = (head_ + 1) % depth_;
            if (--count_ == 0)
                readPos_ = writePos_ = 0;
        }
        lock.unlock();
        notFull_.notify_all();
        return static_cast<int>(n);
    }

    int Count()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<int>(count_);
    }

    // Wakes every waiter; later reads and writes fail.
    void Close()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            closed_ = true;
        }
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

private:
    static std::size_t Align(std::size_t n) { return (n + 7) & ~std::size_t(7); }

    // A message takes one piece of the ring; one that does not fit before
    // the ring's end starts again at its front, and the bytes skipped count
    // as used until the reader passes them.
    bool Room(std::uint32_t length, std::size_t* offset, std::size_t* skip) const
    {
        if (count_ >= depth_)
            return false;
        const std::size_t need = Align(length);
        const std::size_t at = std::size_t(writePos_ % capacity_);
        *skip = at + need > capacity_ ? capacity_ - at : 0;
        if (writePos_ + *skip + need - readPos_ > capacity_)
            return false;
        *offset = *skip ? 0 : at;
        return true;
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
        if (closed_) {
            SetLastErrorCE(ERROR_CE_PIPE_NOT_CONNECTED);
            return false;
        }
        return true;
    }

    const std::uint32_t depth_;
    const std::uint32_t width_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::unique_ptr<unsigned char[]> storage_;
    std::unique_ptr<std::uint32_t[]> lengths_;
    std::unique_ptr<std::uint32_t[]> flags_;
    std::unique_ptr<std::size_t[]> offsets_;
    std::unique_ptr<std::uint64_t[]> ends_;
    std::uint64_t writePos_ = 0;  // bytes ever written (skips included)
    std::uint64_t readPos_ = 0;   // bytes ever freed
    std::uint32_t roomWaiters_ = 0;
    std::uint32_t head_ = 0;
    std::uint32_t count_ = 0;
    bool closed_ = false;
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
             std::uint32_t flags)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return entry->queue.Write(data, length, timeoutMs, flags);
}

int MsgQSendQuiet(std::uint32_t queueId, const void* data, std::uint32_t length)
{
    MessageQueueEntry* entry = Lookup(queueId);
    if (entry == nullptr) {
        SetLastErrorCE(ERROR_CE_INVALID_HANDLE);
        return -1;
    }
    return entry->queue.Write(data, length, 0, 0, false);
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
    return MSGQ_NULL_ID;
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
    SemaphoreGuard guard(*lock);
    entry->name = name;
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
