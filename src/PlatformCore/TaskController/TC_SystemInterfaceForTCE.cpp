#include "TaskController/TC_SystemInterfaceForTCE.hpp"

#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TaskController/TCE_ProcessDataMessageBase.hpp"
#include "TimerService/TimerService.hpp"

#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kOneShot = 1;
constexpr std::uint32_t kPeriodic = 2;

} // namespace

void TC_SystemInterfaceForTCE::SetTask(TC_SystemInterfaceTask* task, TCE_Interface* engine)
{
    m_task = task;
    m_engine = engine;
}

std::uint8_t TC_SystemInterfaceForTCE::FindNodeByName(const TCE_NameFields& name, std::uint8_t nodeIndex)
{
    ISO_NAME wanted;
    TCE_EncodeNameFields(name, wanted.bytes);
    // Every field at its maximum: all of them are compared.
    ISO_NAME mask;
    ISOBuildNAME(1, 7, 15, 127, 255, 31, 7, 2047, 0x1FFFFF, &mask);
    return ISOFindNodeByNAME(&wanted, &mask, ISOGetNodeBus(nodeIndex), 0);
}

void TC_SystemInterfaceForTCE::SendMessage(TCE_ProcessDataMessageBase* message)
{
    if (m_task == nullptr || message == nullptr)
        return;
    const std::uint8_t destination = message->GetDestination();
    if (destination == TCE_NODE_NONE)
        return;
    ISOProcessDataMessage record;
    record.priority = message->GetPriority();
    record.pgn = message->GetParameterGroup();
    record.destination = destination;
    const int length = message->GetDataLength();
    if (length <= 0 || record.SetDataLength(static_cast<std::uint32_t>(length)) == 0) {
        DebugPrintf("TaskController: Not enough memory available to send CAN message.\n");
        return;
    }
    if (message->Build(record.GetData()) != 0) {
        DebugPrintf("TaskController: Error occurred during CAN message preparation\n");
        return;
    }
    m_task->SendToBus(record);
}

bool TC_SystemInterfaceForTCE::ControlTimer(bool start, std::uint8_t timerId, std::uint16_t durationMs, bool periodic)
{
    if (m_task == nullptr)
        return false;
    if (timerId == kStatusTimerId) {
        // The status task runs the status tick with its own period.
        const auto msg = IPCMakeMessage<IPCBasicMessage>(start ? MT_TC_STATUS_TIMER_START : MT_TC_STATUS_TIMER_STOP);
        m_statusTask.SendMessage(&msg, -1, 0);
        return true;
    }
    const auto found = m_timers.find(timerId);
    if (!start) {
        if (found == m_timers.end())
            return false;
        found->second->Stop();
        m_timers.erase(found);
        return true;
    }
    NRVTimer* timer = found != m_timers.end() ? found->second.get() : nullptr;
    if (timer == nullptr) {
        auto created = std::unique_ptr<NRVTimer>(new (std::nothrow) NRVTimer(m_task->TimerQueueId()));
        if (created == nullptr)
            return false;
        timer = created.get();
        m_timers.emplace(timerId, std::move(created));
    }
    timer->Start(periodic ? kPeriodic : kOneShot, durationMs, timerId);
    return true;
}

bool TC_SystemInterfaceForTCE::WakeEngine(std::uint8_t id)
{
    if (m_task == nullptr)
        return false;
    struct Expiry {
        IPCBasicMessage BasicMessage;
        std::uint32_t TimerId;
        std::uint32_t Time;
    };
    auto expiry = IPCMakeMessage<Expiry>(MT_TIMER_EXPIRED);
    expiry.TimerId = id;
    expiry.Time = TimerServiceGetTimestamp();
    return MsgQSend(m_task->TimerQueueId(), &expiry, sizeof expiry, 0) == 0;
}

void TC_SystemInterfaceForTCE::StopAllTimers()
{
    for (auto& [id, timer] : m_timers)
        timer->Stop();
    m_timers.clear();
}

void TC_SystemInterfaceForTCE::PublishEngine()
{
    if (m_task == nullptr)
        return;
    TCPointerMessage msg = TCMakePointerMessage(MT_TC_ENGINE_AVAILABLE, m_engine);
    m_task->PublishToConsumers(&msg);
}

void TC_SystemInterfaceForTCE::ReportDebugCode(int code, void*)
{
    DebugPrintf("Task Controller Engine Debug Code: %i: Description: %s\n", code, TCE_DebugCodeDescription(code));
}

void TC_SystemInterfaceForTCE::GetNameFields(std::uint8_t nodeIndex, TCE_NameFields* name)
{
    if (name == nullptr)
        return;
    ISO_NAME bytes;
    if (ISOGetNodeNAME(nodeIndex, &bytes) != 0)
        std::memset(bytes.bytes, 0xFF, sizeof bytes.bytes);
    *name = TCE_DecodeNameFields(bytes.bytes);
}

std::uint8_t TC_SystemInterfaceForTCE::GetAddress(std::uint8_t nodeIndex) { return ISOGetNodeAddress(nodeIndex); }

void TC_SystemInterfaceForTCE::ReportActivationFailure(std::uint8_t nodeIndex, std::uint32_t objectPoolError,
                                                       std::uint16_t parentObjectId, std::uint16_t faultingObjectId)
{
    if (m_task == nullptr)
        return;
    TCE_NameFields name;
    GetNameFields(nodeIndex, &name);
    auto msg = IPCMakeMessage<TCPoolActivationFailedMessage>(MT_TC_POOL_ACTIVATION_FAILED);
    msg.IndustryGroup = name.industryGroup;
    msg.ManufacturerCode = name.manufacturerCode;
    msg.IdentityNumber = name.identityNumber;
    msg.DeviceClass = name.deviceClass;
    msg.ObjectPoolError = objectPoolError;
    msg.ParentObjectId = parentObjectId;
    msg.FaultingObjectId = faultingObjectId;
    m_task->PublishToConsumers(&msg);
}
