#include "TestSupport/UITestLoop.hpp"

#include <chrono>
#include <cstring>

#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace testsupport {

namespace {

constexpr std::uint32_t kDepth = 300;
constexpr std::uint32_t kWidth = 64;
// Types of the loop's own messages: none of the program's.
constexpr std::uint32_t kRunWork = 0x05FF0001;
constexpr std::uint32_t kWakeOnly = 0x05FF0002;

void SendOwn(std::uint32_t queue, std::uint32_t type)
{
    std::uint32_t record[6] = {type, sizeof record, 0, 0, 0, 0};
    MsgQSend(queue, record, sizeof record, MSGQ_WAIT_FOREVER);
}

}  // namespace

UITestLoop::UITestLoop(UIHandlerRouter& router) : m_router(router)
{
    m_queue = MsgQCreate(kDepth, kWidth);
    if (m_queue != 0)
        m_router.SetQueue(m_queue);
}

UITestLoop::~UITestLoop()
{
    Stop();
    CommandRouterClearSubscribers();
    if (m_queue != 0)
        MsgQDelete(m_queue);
}

bool UITestLoop::Dispatch(const std::uint8_t* bytes, int length)
{
    std::uint32_t type = 0;
    std::memcpy(&type, bytes, sizeof type);
    if (type == kRunWork) {
        std::function<void()> work;
        {
            std::lock_guard guard(m_lock);
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
        std::lock_guard guard(m_lock);
        ++m_ran;
        m_done.notify_all();
        return true;
    }
    if (type != kWakeOnly)
        m_router.ProcessMessage(IPCMessage(bytes, static_cast<std::size_t>(length)));
    return true;
}

void UITestLoop::Pump()
{
    std::uint8_t buffer[kWidth];
    int n;
    while ((n = MsgQReceive(m_queue, buffer, sizeof buffer, 0)) >= 4)
        Dispatch(buffer, n);
}

void UITestLoop::Start()
{
    if (m_thread.joinable() || m_queue == 0)
        return;
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
}

void UITestLoop::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    SendOwn(m_queue, kWakeOnly);
    m_thread.join();
}

void UITestLoop::Serve()
{
    std::uint8_t buffer[kWidth];
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
        }
        const int n = MsgQReceive(m_queue, buffer, sizeof buffer, MSGQ_WAIT_FOREVER);
        if (n >= 4)
            Dispatch(buffer, n);
    }
}

bool UITestLoop::Run(const std::function<void()>& work)
{
    std::unique_lock guard(m_lock);
    m_work.push_back(work);
    const std::uint64_t target = m_ran + m_work.size();
    guard.unlock();
    SendOwn(m_queue, kRunWork);
    guard.lock();
    return m_done.wait_for(guard, kWaitBound, [&] { return m_ran >= target; });
}

} // namespace testsupport
