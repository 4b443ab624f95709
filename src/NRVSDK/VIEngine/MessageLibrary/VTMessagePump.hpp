#pragma once

#include "MessageLibrary/VTMessage.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// Carries messages from any number of producer threads to one consumer
// without allocating on the way: every message is built by Initialize and
// cycles free queue -> producer -> inbox -> consumer -> free queue. The OS
// queues ("<name>sq", "<name>lq", "<name>q") carry message pointers and do all
// the locking. The consumer releases every message it received exactly once.
//
// Waits are unlimited: the owner stops its consumer (by a message it posts)
// before it closes the pump. A producer may still be posting then (a bus
// receiver that has not yet seen its callback go): the close refuses posts
// from then on and waits for those already inside before the messages go.
class VTMessagePump {
public:
    static constexpr std::uint32_t kSmallLimit = VTSmallMessage::kCapacity;

    VTMessagePump() = default;
    // Leaves the queues to Close.
    virtual ~VTMessagePump() = default;
    VTMessagePump(const VTMessagePump&) = delete;
    VTMessagePump& operator=(const VTMessagePump&) = delete;

    // Deletes the queues that exist and the messages, once the posts already
    // under way have ended. No consumer may wait in the pump or hold one of
    // its messages any more.
    virtual void Close();
    // Posts a copy of a message; null when no copy could be made.
    virtual VTMessage* PostCopy(const VTMessage* message);
    // Posts a message built from bytes; null when none could be had or the
    // bytes could not be stored (the message then goes back unposted).
    virtual VTMessage* Post(std::uint32_t source, const void* bytes, std::uint32_t length, std::int32_t kind);
    // As Post, but never waits: null when no message is free or the inbox
    // is full. For a wake-up, which a pump that full does not need, and whose
    // consumer may already have stopped receiving.
    VTMessage* TryPost(std::uint32_t source, const void* bytes, std::uint32_t length, std::int32_t kind);

    // A second call keeps the first queues and answers true.
    bool Initialize(const char* name, std::uint32_t smallCount, std::uint32_t largeCount);
    bool IsInitialized() const { return m_initialized.load(); }
    // A large message above 40 bytes, else a small one, as released (waits
    // until one is free).
    VTMessage* NewMessage(std::uint32_t length);
    VTMessage* Receive();
    bool ReleaseMessage(VTMessage* message);

private:
    bool Send(std::uint32_t queue, VTMessage* message);
    // A post counts itself while the pump is open; false when it is not.
    bool EnterPost();
    void LeavePost();
    // Hands what lies in the inbox back to the free queues: with the
    // consumer gone, a post waiting for a free message or for room in the
    // inbox gets it only from the close.
    void ReturnInbox();
    // Back to its free queue, cleared, whether or not the pump is open.
    bool GiveBack(VTMessage* message);

    std::unique_ptr<VTSmallMessage[]> m_small;
    std::unique_ptr<VTLargeMessage[]> m_large;
    std::atomic<std::uint32_t> m_smallFree{0};
    std::atomic<std::uint32_t> m_largeFree{0};
    std::atomic<std::uint32_t> m_inbox{0};
    std::uint32_t m_smallCount = 0;
    std::uint32_t m_largeCount = 0;
    std::atomic<bool> m_initialized{false};
    std::mutex m_postLock;
    std::condition_variable m_postLeft;
    std::uint32_t m_posting = 0;  // guarded by m_postLock
};
