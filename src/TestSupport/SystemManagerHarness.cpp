#include "TestSupport/SystemManagerHarness.hpp"

#include <chrono>
#include <thread>

#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/TimerService.hpp"

namespace testsupport {

SystemManagerHarness::SystemManagerHarness(SysMgrPlatform& platform, std::chrono::microseconds stepPause)
    : m_stepPause(stepPause)
{
    m_previousSink = SetDebugOutputSink([this](std::string_view text) {
        std::lock_guard<std::mutex> guard(m_outputLock);
        m_output.append(text);
    });
    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    TimerServiceSetClock(&m_clock);
    TimerServiceInit();
    SysMgrSetPlatform(&platform);
}

SystemManagerHarness::~SystemManagerHarness()
{
    if (SysMgrIsRunning()) {
        SysMgrSendQuit();
        DriveUntil([] { return !SysMgrIsRunning(); }, 600000);
    }
    SysMgrDelete();
    SysMgrSetPlatform(nullptr);
    DeleteSyncComponent();
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
    OSWrapperRelease();
    SetDebugOutputSink(m_previousSink);
}

bool SystemManagerHarness::DriveUntil(const std::function<bool()>& done, std::uint32_t limitMs,
                                      const std::function<void()>& eachStep)
{
    for (std::uint32_t t = 0; t < limitMs; t += 20) {
        if (eachStep)
            eachStep();
        if (done())
            return true;
        m_clock.Advance(20);
        if (const SystemManager* sm = SysMgrInstance(); sm != nullptr && sm->GetQueueId() != 0) {
            const std::uint32_t queue = sm->GetQueueId();
            WaitFor([queue] { return MsgQGetCount(queue) <= 0; }, std::chrono::milliseconds(100));
        }
        if (m_stepPause.count() > 0)
            std::this_thread::sleep_for(m_stepPause);
    }
    return done();
}

bool SystemManagerHarness::Printed(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_output.find(text) != std::string::npos;
}

std::string SystemManagerHarness::Output()
{
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_output;
}

}  // namespace testsupport
