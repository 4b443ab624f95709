#include "MessageLibrary/VTMessagePump.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"

#include <chrono>
#include <new>
#include <string>

namespace {

constexpr std::uint32_t kEntrySize = sizeof(VTMessage*);

std::uint32_t CreateNamed(std::uint32_t depth, const std::string& name)
{
    const std::uint32_t queue = MsgQCreate(depth, kEntrySize, __FILE__, __LINE__);
    if (queue != MSGQ_NULL_ID && MsgQSetName(queue, name.c_str(), __FILE__, __LINE__) != 0) {
        MsgQDelete(queue, __FILE__, __LINE__);
        return MSGQ_NULL_ID;
    }
    return queue;
}

VTMessage* ReceiveFrom(std::uint32_t queue)
{
    VTMessage* message = nullptr;
    if (queue == MSGQ_NULL_ID || MsgQReceive(queue, &message, kEntrySize, MSGQ_WAIT_FOREVER) != int{kEntrySize})
        return nullptr;
    return message;
}

}  // namespace

bool VTMessagePump::Send(std::uint32_t queue, VTMessage* message)
{
    return queue != MSGQ_NULL_ID && MsgQSend(queue, &message, kEntrySize, MSGQ_WAIT_FOREVER) == 0;
}

bool VTMessagePump::Initialize(const char* name, std::uint32_t smallCount, std::uint32_t largeCount)
{
    if (m_initialized.load())
        return true;
    const std::string base = name != nullptr ? name : "";
    auto fail = [] {
        DebugPrintf("VTMessagePump::Initialize() Failed!!!\n");
        return false;
    };
    if (smallCount == 0 || largeCount == 0)
        return fail();
    m_smallCount = smallCount;
    m_largeCount = largeCount;

    m_smallFree = CreateNamed(smallCount, base + "sq");
    if (m_smallFree == MSGQ_NULL_ID)
        return fail();
    m_small.reset(new (std::nothrow) VTSmallMessage[smallCount]);
    if (!m_small)
        return fail();
    for (std::uint32_t i = 0; i < smallCount; ++i)
        if (!Send(m_smallFree, &m_small[i]))
            return fail();

    m_largeFree = CreateNamed(largeCount, base + "lq");
    if (m_largeFree == MSGQ_NULL_ID)
        return fail();
    m_large.reset(new (std::nothrow) VTLargeMessage[largeCount]);
    if (!m_large)
        return fail();
    for (std::uint32_t i = 0; i < largeCount; ++i)
        if (!Send(m_largeFree, &m_large[i]))
            return fail();

    // The inbox is as deep as the small set: more in flight than that makes
    // producers wait in the send.
    m_inbox = CreateNamed(smallCount, base + "q");
    if (m_inbox == MSGQ_NULL_ID)
        return fail();
    m_initialized = true;
    return true;
}

bool VTMessagePump::EnterPost()
{
    std::lock_guard lock(m_postLock);
    if (!m_initialized.load())
        return false;
    ++m_posting;
    return true;
}

void VTMessagePump::LeavePost()
{
    {
        std::lock_guard lock(m_postLock);
        --m_posting;
    }
    m_postLeft.notify_all();
}

void VTMessagePump::ReturnInbox()
{
    VTMessage* message = nullptr;
    while (MsgQReceive(m_inbox.load(), &message, kEntrySize, 0) == int{kEntrySize})
        if (message != nullptr)
            GiveBack(message);
}

void VTMessagePump::Close()
{
    {
        std::unique_lock lock(m_postLock);
        m_initialized = false;
        // Emptying the inbox once lets every post under way end (each holds
        // at most one message, far fewer than either set); the pause only
        // matters should one find the inbox full again.
        while (m_posting != 0) {
            lock.unlock();
            ReturnInbox();
            lock.lock();
            m_postLeft.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_posting == 0; });
        }
    }
    for (std::atomic<std::uint32_t>* queue : {&m_smallFree, &m_largeFree, &m_inbox}) {
        const std::uint32_t id = queue->exchange(MSGQ_NULL_ID);
        if (id != MSGQ_NULL_ID)
            MsgQDelete(id, __FILE__, __LINE__);
    }
    m_small.reset();
    m_large.reset();
}

VTMessage* VTMessagePump::NewMessage(std::uint32_t length)
{
    VTMessage* message = nullptr;
    if (m_initialized.load())
        message = ReceiveFrom(length > kSmallLimit ? m_largeFree.load() : m_smallFree.load());
    if (message == nullptr)
        DebugPrintf("VTMessagePump::NewMessage failed\n");
    return message;
}

VTMessage* VTMessagePump::Post(std::uint32_t source, const void* bytes, std::uint32_t length, std::int32_t kind)
{
    if (!EnterPost()) {
        DebugPrintf("VTMessagePump::NewMessage failed\n");
        return nullptr;
    }
    VTMessage* posted = nullptr;
    if (VTMessage* message = NewMessage(length)) {
        message->SetSource(source);
        // A message whose bytes could not be stored would reach the consumer
        // with the bytes of its previous use. One taken as the pump closes
        // goes back, since another post may be waiting for it.
        if (!m_initialized.load() || !message->SetData(bytes, length, VT_MSG_KIND_ECU_TO_VT)) {
            GiveBack(message);
        } else {
            message->SetKind(kind);
            posted = Send(m_inbox.load(), message) ? message : nullptr;
        }
    }
    LeavePost();
    return posted;
}

VTMessage* VTMessagePump::TryPost(std::uint32_t source, const void* bytes, std::uint32_t length, std::int32_t kind)
{
    if (!EnterPost())
        return nullptr;
    VTMessage* posted = nullptr;
    VTMessage* message = nullptr;
    const std::uint32_t free = length > kSmallLimit ? m_largeFree.load() : m_smallFree.load();
    if (MsgQReceive(free, &message, kEntrySize, 0) == int{kEntrySize} && message != nullptr) {
        message->SetSource(source);
        if (m_initialized.load() && message->SetData(bytes, length, VT_MSG_KIND_ECU_TO_VT)) {
            message->SetKind(kind);
            if (MsgQSend(m_inbox.load(), &message, kEntrySize, 0) == 0)
                posted = message;
        }
        // Its free queue has room for it: it was just taken from there.
        if (posted == nullptr)
            GiveBack(message);
    }
    LeavePost();
    return posted;
}

VTMessage* VTMessagePump::PostCopy(const VTMessage* original)
{
    if (original == nullptr || !EnterPost())
        return nullptr;
    VTMessage* posted = nullptr;
    if (VTMessage* message = NewMessage(original->GetMessageLength())) {
        if (!m_initialized.load() || !message->CopyFrom(*original))
            GiveBack(message);
        else
            posted = Send(m_inbox.load(), message) ? message : nullptr;
    }
    LeavePost();
    return posted;
}

VTMessage* VTMessagePump::Receive()
{
    if (!m_initialized.load())
        return nullptr;
    return ReceiveFrom(m_inbox.load());
}

bool VTMessagePump::ReleaseMessage(VTMessage* message)
{
    if (!m_initialized.load() || message == nullptr) {
        DebugPrintf("VTMessagePump::ReleaseMessage Tried to release a NULL message\n");
        return false;
    }
    return GiveBack(message);
}

bool VTMessagePump::GiveBack(VTMessage* message)
{
    message->Clear();
    return Send(message->IsSmall() ? m_smallFree.load() : m_largeFree.load(), message);
}
