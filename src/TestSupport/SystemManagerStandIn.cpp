#include "TestSupport/SystemManagerStandIn.hpp"

#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace testsupport {

SystemManagerStandIn::SystemManagerStandIn()
    : IPCTaskBase(COMP_SYSTEM_MANAGER, 250, 0, IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID), -1, 64)
{
}

std::uint32_t SystemManagerStandIn::InitializeTask()
{
    const std::uint32_t status = Initialize(0);
    const std::uint32_t commands[] = {MT_TASK_START_COMMAND, MT_TASK_STOP_COMMAND, MT_TASK_QUIT_COMMAND,
                                      MT_SYS_MGR_APPSDATA_AVAILABILITY};
    AddSimpleDataMessageTypes(commands, 4);
    return status;
}

void SystemManagerStandIn::End()
{
    IPCMessageHeader quit{MT_TASK_QUIT_COMMAND, 20, 0, 0, 0};
    MsgQSend(GetQueueId(), &quit, 20, MSGQ_WAIT_FOREVER);
}

void SystemManagerStandIn::SendAppsDataAvailability(std::uint32_t state, std::uint32_t reason)
{
    auto message = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
    message.State = state;
    message.Reason = reason;
    PublishSimpleData(&message, MSGQ_WAIT_FOREVER, 0);
}

} // namespace testsupport
