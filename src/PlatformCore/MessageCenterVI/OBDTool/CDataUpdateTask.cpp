/*
 * Polls a small ring of address numbers on a worker thread and posts an event for each selection
 * that succeeds, until it is given an empty request, a selection fails or it is told to quit.
 * Callers leave a request under m_dataLock; the worker copies it between selections, so a new set
 * of rows takes effect without a restart. Waking, idling and ending go through flags under m_lock
 * and the condition variable m_changed. Neither lock is taken while the other is held. Start must
 * succeed before SetAddresses can wake the worker, and Pause must return before the caller uses
 * the manager itself.
 */
#include "OBDTool/CDataUpdateTask.hpp"

#include <algorithm>

#include "OBDTool/CDiagnosticManager.hpp"
#include "OBDTool/CUseful/CQueue.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/SyncObjectList.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// An idle worker looks at its quit flag at least this often, though Stop
// wakes it at once.
constexpr std::uint32_t kIdleWaitMs = 60000;

constexpr const char* kResumeName = "OBDTDUResumeEv";
constexpr const char* kStateChangedName = "OBDTDUStateChangedEv";
constexpr const char* kDataName = "OBDTDUDataMut";

}  // namespace

// Joins the worker before the members it uses are destroyed.
CDataUpdateTask::~CDataUpdateTask() { Stop(); }

bool CDataUpdateTask::Running() const
{
    std::lock_guard lock(m_lock);
    return m_task != nullptr;
}

// Returns 0 at once if a task is already held. The flags are reset before the spawn because the
// new thread reads them immediately; it then idles until SetAddresses wakes it.
std::uint32_t CDataUpdateTask::Start()
{
    {
        std::lock_guard lock(m_lock);
        if (m_task != nullptr)
            return 0;
        m_resume = false;
        m_working = false;
        m_ended = false;
    }
    m_quit = false;
    m_paused = true;
    if (!m_registered) {
        SyncObjectListAdd(SyncObjectHandleOf(&m_resume), kResumeName);
        SyncObjectListAdd(SyncObjectHandleOf(&m_changed), kStateChangedName);
        SyncObjectListAdd(SyncObjectHandleOf(&m_dataLock), kDataName);
        m_registered = true;
    }
    ThreadHandle task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, OBD_UPDATE_TASK_ID, TASKDB_NO_INDEX, &TaskBody, 1, this);
    if (task == nullptr) {
        // Read before Unregister, whose calls could overwrite the last error. A zero code becomes
        // 1 so that the caller still sees a failure.
        const std::uint32_t error = GetLastErrorCE();
        Unregister();
        return error != 0 ? error : 1;
    }
    std::lock_guard lock(m_lock);
    m_task = task;
    return 0;
}

void CDataUpdateTask::Unregister()
{
    if (!m_registered)
        return;
    SyncObjectListRemove(SyncObjectHandleOf(&m_dataLock));
    SyncObjectListRemove(SyncObjectHandleOf(&m_changed));
    SyncObjectListRemove(SyncObjectHandleOf(&m_resume));
    m_registered = false;
}

void CDataUpdateTask::Replace(const CNode* node, const std::uint8_t* addresses, std::uint32_t count,
                              std::uint32_t start)
{
    std::lock_guard data(m_dataLock);
    m_newRequest = true;
    if (node != nullptr && addresses != nullptr && count != 0) {
        // The count is cut first, then start is checked against it: count 12 with start 10 becomes
        // count 9 with start 0. Run relies on start being below count when it indexes the array.
        count = std::min(count, kMaxAddresses);
        m_request.start = start < count ? start : 0;
        m_request.node = *node;
        m_request.count = count;
        m_request.addresses.fill(0);
        std::copy(addresses, addresses + count, m_request.addresses.begin());
    } else {
        m_request.start = 0;
        m_request.count = 0;
        m_request.addresses.fill(0);
    }
}

void CDataUpdateTask::SetAddresses(const CNode* node, const std::uint8_t* addresses, std::uint32_t count,
                                   std::uint32_t start)
{
    Replace(node, addresses, count, start);
    // A worker that is not paused finds the request through m_newRequest. m_paused is written only
    // on the caller's side, so it stays false when a failed selection idles the worker; Pause has
    // to come before the next SetAddresses can wake it.
    if (!m_paused)
        return;
    std::unique_lock lock(m_lock);
    if (m_task == nullptr || m_ended)
        return;
    // Comparing the period count catches even a period that begins and ends before this thread
    // looks again, which m_working alone would miss.
    const std::uint64_t before = m_periods;
    m_resume = true;
    lock.unlock();
    m_changed.notify_all();
    lock.lock();
    // A worker still in a period (a pause that gave up on it) takes the new
    // request at its next step: that is acknowledgement enough.
    if (!TimeBaseWaitUntil(m_changed, lock, kAcknowledgeBoundMs, TimerServiceGetTimestamp(),
                           [&] { return m_periods != before || m_working || m_ended; }))
        DebugPrintf("OBD Tool: ERROR - data updater did not resume within %u ms\n", unsigned(kAcknowledgeBoundMs));
    m_paused = false;
}

void CDataUpdateTask::Pause()
{
    if (m_paused)
        return;
    {
        std::lock_guard lock(m_lock);
        m_resume = false;
    }
    // The empty request makes a polling worker leave its loop after the current selection. With
    // m_resume already cleared, it then stays idle.
    Replace(nullptr, nullptr, 0, 0);
    std::unique_lock lock(m_lock);
    if (!TimeBaseWaitUntil(m_changed, lock, kAcknowledgeBoundMs, TimerServiceGetTimestamp(),
                           [&] { return !m_working || m_ended; }))
        DebugPrintf("OBD Tool: ERROR - data updater still selecting after %u ms, paused regardless\n",
                    unsigned(kAcknowledgeBoundMs));
    m_paused = true;
}

void CDataUpdateTask::Stop()
{
    ThreadHandle task;
    {
        std::unique_lock lock(m_lock);
        task = m_task;
        if (task != nullptr) {
            m_quit = true;
            m_resume = true;
            lock.unlock();
            m_changed.notify_all();
            lock.lock();
            if (!TimeBaseWaitUntil(m_changed, lock, kAcknowledgeBoundMs, TimerServiceGetTimestamp(),
                                   [&] { return m_ended; }))
                DebugPrintf("OBD Tool: ERROR - data updater still selecting after %u ms, waiting for it to end\n",
                            unsigned(kAcknowledgeBoundMs));
        }
    }
    // The worker ends after its current selection: the manager's own
    // time-outs bound that.
    if (task != nullptr)
        WaitForThreadExit(task);
    {
        std::lock_guard lock(m_lock);
        m_task = nullptr;
    }
    m_paused = true;
    Unregister();
}

void CDataUpdateTask::TaskBody(void* self) { static_cast<CDataUpdateTask*>(self)->Run(); }

void CDataUpdateTask::SignalStateChange(bool working)
{
    {
        std::lock_guard lock(m_lock);
        m_working = working;
        if (working)
            ++m_periods;
    }
    m_changed.notify_all();
}

void CDataUpdateTask::Post(std::uint32_t code, std::uint32_t param1, std::uint32_t param2)
{
    if (m_queue != nullptr)
        m_queue->Post(OBDMakeEvent(OBD_SOURCE_DATA_UPDATER, code, param1, param2));
}

void CDataUpdateTask::Run()
{
    while (!m_quit) {
        {
            std::unique_lock lock(m_lock);
            while (!m_resume && !m_quit)
                TimeBaseWaitUntil(m_changed, lock, kIdleWaitMs, TimerServiceGetTimestamp(),
                                  [&] { return m_resume || m_quit.load(); });
            // Consumed here, so one wake-up starts one period.
            m_resume = false;
        }
        if (m_quit)
            break;
        SignalStateChange(true);
        std::uint32_t position = m_copy.start;
        for (;;) {
            if (m_quit)
                break;
            // Tested without the lock to keep each step cheap; copy and clearing share the lock,
            // so a request arriving meanwhile sets the flag again.
            if (m_newRequest) {
                std::lock_guard data(m_dataLock);
                m_copy = m_request;
                m_newRequest = false;
                position = m_copy.start;
            }
            if (m_copy.count == 0)
                break;
            const std::uint8_t number = m_copy.addresses[position];
            const std::uint32_t r =
                m_manager != nullptr ? m_manager->SelectAddress(CDiagAddress(number)) : OBD_ERR_NO_NODE;
            if (r != 0) {
                // A failure while stopping is nobody's to hear of.
                if (!m_quit) {
                    Post(OBD_UPDATE_FAILED, r, number);
                    {
                        std::lock_guard lock(m_lock);
                        m_resume = false;
                    }
                    Replace(nullptr, nullptr, 0, 0);
                }
                break;
            }
            // With count 3 and start 1, the posted positions run 1, 2, 0, 1 and so on.
            const std::uint32_t done = position++;
            if (done < m_copy.count)
                Post(OBD_UPDATE_SELECTED, done, number);
            if (position >= m_copy.count)
                position = 0;
        }
        SignalStateChange(false);
    }
    std::lock_guard lock(m_lock);
    m_working = false;
    m_ended = true;
    m_changed.notify_all();
}
