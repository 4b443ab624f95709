#pragma once

#include "IPC/IPCTaskBase.hpp"

#include <cstdint>

namespace testsupport {

// Stands in for the system manager: owns its queue under the system manager's
// name and broadcasts the task commands (start, stop, quit) to the tasks that
// subscribe. Run it on a thread of the test's own; End() lets it quit once
// every task has unregistered.
class SystemManagerStandIn : public IPCTaskBase {
public:
    SystemManagerStandIn();
    std::uint32_t InitializeTask() override;
    void End();
};

} // namespace testsupport
