#pragma once

#include "IPC/IPCTaskBase.hpp"

#include <cstdint>

namespace testsupport {

// Stands in for the system manager: owns its queue under the system manager's
// name and broadcasts the task commands (start, stop, quit) and the apps-data
// availability to the tasks that subscribe. Run it on a thread of the test's own; End() lets it quit once
// every task has unregistered.
class SystemManagerStandIn : public IPCTaskBase {
public:
    SystemManagerStandIn();
    std::uint32_t InitializeTask() override;
    void End();
    // MT_SYS_MGR_APPSDATA_AVAILABILITY to its subscribers (state 0 loading,
    // 1 loaded, 2 unloading, 3 nothing loaded).
    void SendAppsDataAvailability(std::uint32_t state, std::uint32_t reason = 0);
};

} // namespace testsupport
