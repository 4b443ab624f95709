#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class UIHandlerRouter;

namespace testsupport {

// Stands in for the user interface task until it exists: a queue subscribed
// at the command router and a handler router serving it. Either the test's
// thread pumps it (Pump), or Start runs it on a thread of its own, where Run
// executes work as the user interface task would (pages are built and touched
// there only).
class UITestLoop {
public:
    explicit UITestLoop(UIHandlerRouter& router);
    // Stops the thread, unsubscribes and deletes the queue.
    ~UITestLoop();
    UITestLoop(const UITestLoop&) = delete;
    UITestLoop& operator=(const UITestLoop&) = delete;

    bool Ready() const { return m_queue != 0; }
    std::uint32_t Queue() const { return m_queue; }
    UIHandlerRouter& Router() { return m_router; }

    // On the test's thread: everything waiting goes through the router.
    void Pump();

    void Start();
    void Stop();
    // Runs work on the loop's thread after everything queued before it and
    // waits until it ran; false when the loop did not run it within seconds.
    bool Run(const std::function<void()>& work);

private:
    void Serve();
    bool Dispatch(const std::uint8_t* bytes, int length);

    UIHandlerRouter& m_router;
    std::uint32_t m_queue = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_work;
    std::uint64_t m_ran = 0;
    bool m_stop = false;
};

} // namespace testsupport
